#include "features/auth/screens/auth_gate.h"

#include "shared/widgets/child_host.h"

#include <QVBoxLayout>

namespace belmiq {

AuthGate::AuthGate(QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("auth_gate"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(makePlaceholderPage(QStringLiteral("auth_gate_page"), QStringLiteral("Belmiq")));
}

} // namespace belmiq
