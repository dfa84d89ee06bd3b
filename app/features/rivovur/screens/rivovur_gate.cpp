#include "features/rivovur/screens/rivovur_gate.h"

#include "core/l10n/translations.h"
#include "core/services/rivovur_server_store.h"
#include "core/utils/spawn.h"
#include "core/utils/transient_notice.h"
#include "features/rivovur/screens/connect_server_screen.h"
#include "features/rivovur/screens/rivovur_change_password_screen.h"
#include "features/rivovur/services/rivovur_session.h"
#include "features/rivovur/widgets/rivovur_welcome_landing.h"
#include "shared/widgets/child_host.h"

#include <QUrl>
#include <QVBoxLayout>

namespace belmiq {

RivovurGate::RivovurGate(QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("rivovur_gate"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    refresh();
}

void RivovurGate::refresh() {
    if (_current) {
        _current->hide();
        _current->deleteLater();
    }
    if (_mustChangePassword) {
        auto* change = new RivovurChangePasswordScreen;
        connect(change, &RivovurChangePasswordScreen::finished, this, [this] {
            _mustChangePassword = false;
            refresh();
        });
        _current = change;
    } else if (RivovurServerStore::instance().lastSelectedUrl()) {
        _current = makePlaceholderPage(QStringLiteral("rivovur_gate_page"), QStringLiteral("Belmiq"));
    } else {
        _current = new RivovurWelcomeLanding(
            [this] { spawn(openConnectDialog(), this, QStringLiteral("connecting to a server")); },
            [] { spawn(leaveRivovur(), nullptr, QStringLiteral("leaving self-hosted mode")); });
    }
    layout()->addWidget(_current);
}

QCoro::Task<> RivovurGate::openConnectDialog() {
    StillShown shown(this);
    const std::optional<RivovurSessionResult> result = co_await showConnectServerDialog(this);
    if (!result || !shown)
        co_return;
    if (result->displacedUsername)
        showTransientNotice(l10n::trArgs(QStringLiteral("rivovur_account_replaced"),
                                         {{QStringLiteral("username"), *result->displacedUsername},
                                          {QStringLiteral("host"), QUrl(result->serverUrl).host()}}));
    _mustChangePassword = result->mustChangePassword;
    refresh();
}

} // namespace belmiq
