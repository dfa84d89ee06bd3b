#include "features/rivovur/screens/rivovur_gate.h"

#include "shared/widgets/child_host.h"

#include <QVBoxLayout>

namespace belmiq {

RivovurGate::RivovurGate(QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("rivovur_gate"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(makePlaceholderPage(QStringLiteral("rivovur_gate_page"), QStringLiteral("Belmiq")));
}

} // namespace belmiq
