/*
 * Offers one account action, signing out or forgetting a self-hosted server, and carries it out
 * once the user has confirmed. Signing out is a set of callables: SignOutSteps::process() fills it
 * with calls on the app's shared services, and signOut() runs it from first to last. The button
 * picks its action once, in its constructor, and a click spawns the matching coroutine, which
 * asks, closes the surrounding window and then acts. Since closing that window may destroy the
 * button, both coroutines copy what they still need out of the members first.
 */
#include "features/home/widgets/account_footer_button.h"

#include "core/api/api_config.h"
#include "core/api/token_manager.h"
#include "core/api/ws_client.h"
#include "core/config/app_mode_controller.h"
#include "core/constants/app_colors.h"
#include "core/l10n/translations.h"
#include "core/push/push_service.h"
#include "core/services/community_ws_pool.h"
#include "core/services/draft_store.h"
#include "core/utils/spawn.h"
#include "features/home/widgets/dialogs/dialog_icons.h"
#include "shared/widgets/confirm_dialog.h"

#include <QPointer>

namespace belmiq {

namespace {

// The title, text and action are translation keys, while the name goes into the question as it is.
// This is a plain function that hands on the dialog's task, so its reference parameters are read
// only before it returns and callers may pass temporaries.
QCoro::Task<bool> confirm(QWidget* parent, const QString& name, const QString& title, const QString& text,
                          const QString& action) {
    ConfirmQuestion question;
    question.name = name;
    question.title = l10n::tr(title);
    question.text = l10n::tr(text);
    question.cancelText = l10n::tr(QStringLiteral("cancel"));
    question.confirmText = l10n::tr(action);
    question.destructive = true;
    // Asked over the button's window, not the button: a child dialog would take the button's
    // style sheet, and its Cancel the button's red.
    return ConfirmDialog::ask(parent->window(), std::move(question));
}

} // namespace

// Each step looks up its service when it runs, not when the set is built. Building the set
// therefore touches nothing, and the sockets that get closed are the ones in use at the moment of
// signing out.
SignOutSteps SignOutSteps::process() {
    SignOutSteps steps;
    // Clearing the drafts finishes at once; the coroutine only gives it the task type that
    // signOut() awaits.
    steps.clearDrafts = []() -> QCoro::Task<> {
        DraftStore::instance().clearAll();
        co_return;
    };
    steps.unregisterPush = [] { return PushService::instance().unregisterToken(); };
    steps.clearTokens = [] { return TokenManager::instance().clearTokens(QStringLiteral("log out")); };
    steps.disconnectCore = [] {
        if (WsClient* socket = ApiConfig::instance().coreWs())
            socket->disconnect();
    };
    steps.disconnectCommunity = [] {
        if (WsClient* socket = ApiConfig::instance().communityWs())
            socket->disconnect();
    };
    steps.disconnectPool = [] { CommunityWsPool::instance().disconnectAll(); };
    steps.disposeCommunityApis = [] { ApiConfig::instance().disposeCommunityApis(); };
    return steps;
}

// The steps are taken by value so that the coroutine's own frame keeps the callables alive across
// each wait. A step left empty is skipped, so a caller can pass a partial set. The tokens are
// cleared only after the push unregistration has finished.
QCoro::Task<> signOut(SignOutSteps steps) {
    if (steps.clearDrafts)
        co_await steps.clearDrafts();
    if (steps.unregisterPush)
        co_await steps.unregisterPush();
    if (steps.clearTokens)
        co_await steps.clearTokens();
    // The remaining steps are plain calls and run without a wait in the order of this list, the
    // community clients last.
    for (const std::function<void()>& step :
         {steps.disconnectCore, steps.disconnectCommunity, steps.disconnectPool, steps.disposeCommunityApis})
        if (step)
            step();
}

AccountFooterButton::AccountFooterButton(std::optional<QString> rivovurServerUrl,
                                         std::function<void(QString)> onForget, SignOutSteps steps,
                                         QWidget* parent)
    : QPushButton(parent)
    , _serverUrl(std::move(rivovurServerUrl))
    , _onForget(std::move(onForget))
    , _steps(std::move(steps)) {
    // The mode is read once. Object name, icon, label and click action all follow this one value,
    // so a button keeps its action for as long as it exists.
    const bool selfHosted = AppModeController::isRivovur();
    setObjectName(selfHosted ? QStringLiteral("account_footer_forget")
                             : QStringLiteral("account_footer_log_out"));
    setProperty("variant", QStringLiteral("text"));
    setCursor(Qt::PointingHandCursor);
    const QColor red = AppColors::statusText(AppColors::dangerFill());
    setStyleSheet(QStringLiteral("QPushButton { color: %1; text-align: left; }").arg(red.name()));
    setIcon(dialogIcon(selfHosted ? DialogIcon::bin : DialogIcon::exit, red, 18));
    setText(l10n::tr(selfHosted ? QStringLiteral("rivovur_forget_server") : QStringLiteral("log_out")));
    // Self-hosted without a server there is nothing to forget: the button takes no space.
    if (selfHosted && (!_serverUrl || _serverUrl->isEmpty()))
        setVisible(false);
    connect(this, &QPushButton::clicked, this, [this, selfHosted] {
        if (selfHosted)
            spawn(forgetServer(), this, QStringLiteral("forgetting a server"));
        else
            spawn(logOut(), this, QStringLiteral("signing out"));
    });
}

QCoro::Task<> AccountFooterButton::logOut() {
    // The button can be destroyed while the question is open; this pointer then turns null. It has
    // to be tested before any member is read after the wait.
    QPointer<AccountFooterButton> self(this);
    const bool confirmed =
        co_await confirm(this, QStringLiteral("log_out"), QStringLiteral("log_out_confirm_title"),
                         QStringLiteral("log_out_confirm_body"), QStringLiteral("log_out"));
    if (!self || !confirmed)
        co_return;
    // Closing the settings may take this button with it: the sign-out runs on its own.
    SignOutSteps steps = _steps;
    // A button that has no parent is its own window. The comparison keeps it from closing itself
    // in that case.
    if (QWidget* route = window(); route && route != this)
        route->close();
    // Spawned without an owner, and with the local copy of the steps, because the button may no
    // longer exist from here on.
    spawn(signOut(std::move(steps)), nullptr, QStringLiteral("signing out"));
}

QCoro::Task<> AccountFooterButton::forgetServer() {
    QPointer<AccountFooterButton> self(this);
    const bool confirmed = co_await confirm(
        this, QStringLiteral("forget_server"), QStringLiteral("rivovur_forget_server"),
        QStringLiteral("rivovur_forget_server_confirm"), QStringLiteral("rivovur_forget_server"));
    if (!self || !confirmed)
        co_return;
    // Address and callback are copied before the window closes, for the same reason as the steps
    // in logOut(): after close() the members may be gone.
    const QString url = _serverUrl.value_or(QString());
    const std::function<void(QString)> onForget = _onForget;
    if (QWidget* route = window(); route && route != this)
        route->close();
    if (onForget)
        onForget(url);
}

} // namespace belmiq
