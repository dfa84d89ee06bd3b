/*
 * Puts the widget from signedInHome() into a layout without margins, so that the home screen fills
 * the whole gate.
 */
#include "features/rivovur/screens/rivovur_gate.h"

#include "features/home/screens/home_screen.h"

#include <QVBoxLayout>

namespace belmiq {

RivovurGate::RivovurGate(QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("rivovur_gate"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(signedInHome());
}

} // namespace belmiq
