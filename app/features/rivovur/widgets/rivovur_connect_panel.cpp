/*
 * Hosts the connection flow inside one widget, with goTo() as the single place that changes the
 * step. The address page lives as long as the panel and is only hidden or shown, while the sign-in
 * and registration pages are built anew for each visit.
 */
#include "features/rivovur/widgets/rivovur_connect_panel.h"

#include "features/rivovur/screens/connect_server_screen.h"
#include "features/rivovur/screens/server_login_screen.h"
#include "features/rivovur/screens/server_register_screen.h"

#include <QVBoxLayout>

namespace belmiq {

RivovurConnectPanel::RivovurConnectPanel(QWidget* parent)
    : RivovurFlowHost(parent), _layout(new QVBoxLayout(this)), _connect(new ConnectServerScreen({}, this)) {
    setObjectName(QStringLiteral("rivovur_connect_panel"));
    _layout->setContentsMargins(0, 0, 0, 0);
    _layout->addWidget(_connect);
}

void RivovurConnectPanel::onBack() {
    goTo(Step::address);
}

void RivovurConnectPanel::onLogin(const RivovurServerInfo& info, const QString& inviteCode) {
    goTo(Step::login, info, inviteCode);
}

void RivovurConnectPanel::onRegister(const RivovurServerInfo& info, const QString& inviteCode) {
    goTo(Step::registration, info, inviteCode);
}

void RivovurConnectPanel::goTo(Step step, std::optional<RivovurServerInfo> info, QString inviteCode) {
    // Qt hands the focus of a widget being hidden to the next one in the chain; clearing it first
    // prevents that jump.
    if (QWidget* focused = focusWidget(); focused && isAncestorOf(focused))
        focused->clearFocus();
    // Read before the step changes, so that the signal at the end fires only on a real difference.
    const bool couldGoBack = canGoBack();
    _step = step;
    // Going back passes no info, so the last server and invite code are kept.
    if (info) {
        _info = std::move(info);
        _inviteCode = std::move(inviteCode);
    }
    // The old page may be the one whose link asked for this step: it goes once its click ends.
    if (_page) {
        _page->hide();
        _page->deleteLater();
        _page = nullptr;
    }
    if (_info && step == Step::login)
        _page = new ServerLoginScreen(*_info, _inviteCode, {}, this);
    else if (_info && step == Step::registration)
        _page = new ServerRegisterScreen(*_info, _inviteCode, {}, this);
    if (_page)
        _layout->addWidget(_page);
    _connect->setVisible(step == Step::address);
    if (couldGoBack != canGoBack())
        emit canGoBackChanged(canGoBack());
}

} // namespace belmiq
