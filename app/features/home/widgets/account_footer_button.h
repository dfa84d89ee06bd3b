#pragma once

#include <QPushButton>
#include <QString>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

namespace belmiq {

// The steps of signing out, in the order they run; the waited ones are tasks.
struct SignOutSteps {
    std::function<QCoro::Task<>()> clearDrafts;
    std::function<QCoro::Task<>()> unregisterPush;
    std::function<QCoro::Task<>()> clearTokens;
    std::function<void()> disconnectCore;
    std::function<void()> disconnectCommunity;
    std::function<void()> disconnectPool;
    std::function<void()> disposeCommunityApis;

    // The app's own: drafts, push token, stored tokens (the sign-in gate then shows the sign-in
    // screen), the sockets and the community clients.
    static SignOutSteps process();
};

QCoro::Task<> signOut(SignOutSteps steps);

// The foot of the settings' side bar: signing out, or in self-hosted mode forgetting the server
// in use; nothing in self-hosted mode without a server. Asks first; a yes closes the window
// it sits in (the settings dialog) before it acts.
class AccountFooterButton : public QPushButton {
    Q_OBJECT
public:
    AccountFooterButton(std::optional<QString> rivovurServerUrl, std::function<void(QString)> onForget,
                        SignOutSteps steps = SignOutSteps::process(), QWidget* parent = nullptr);

private:
    QCoro::Task<> logOut();
    QCoro::Task<> forgetServer();

    std::optional<QString> _serverUrl;
    std::function<void(QString)> _onForget;
    SignOutSteps _steps;
};

} // namespace belmiq
