#include "features/rivovur/screens/rivovur_gate.h"

#include "core/services/community_ws_pool.h"
#include "core/services/rivovur_server_store.h"
#include "core/services/rivovur_service.h"
#include "core/utils/spawn.h"
#include "features/rivovur/widgets/rivovur_welcome_landing.h"
#include "shared/widgets/child_host.h"

#include <QVBoxLayout>

namespace belmiq {

namespace {

// Back to core mode; the root gate follows the published mode and shows the core sign-in.
void leaveSelfHostedMode() {
    CommunityWsPool::instance().disconnectAll();
    spawn(RivovurService::exitToCore(), nullptr, QStringLiteral("leaving self-hosted mode"));
}

} // namespace

RivovurGate::RivovurGate(QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("rivovur_gate"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (RivovurServerStore::instance().lastSelectedUrl())
        layout->addWidget(makePlaceholderPage(QStringLiteral("rivovur_gate_page"), QStringLiteral("Belmiq")));
    else
        layout->addWidget(new RivovurWelcomeLanding({}, leaveSelfHostedMode));
}

} // namespace belmiq
