/*
 * Turns a guest account into a full one, by email and password or through a provider, in a modal
 * dialog. The email path runs from submit() through validate() to sendUpgrade(), the provider path
 * comes in through the SsoController callbacks, and both end in finishUpgrade(), which renews the
 * session until its token no longer says guest. If the provider's identity already has an account,
 * the user may sign in to that one instead, which closes the dialog as not upgraded and switches
 * the session. Much of this waits on coroutines, so QPointer guards tell whether the dialog still
 * exists afterwards.
 */
#include "features/auth/widgets/upgrade_account_dialog.h"

#include "core/api/api_client.h"
#include "core/api/api_exception.h"
#include "core/api/token_manager.h"
#include "core/cache/cache_manager.h"
#include "core/constants/app_colors.h"
#include "core/l10n/translations.h"
#include "core/services/core_client.h"
#include "core/services/pending_referral.h"
#include "core/services/profile_service.h"
#include "core/utils/clock.h"
#include "core/utils/completion.h"
#include "core/utils/spawn.h"
#include "core/utils/transient_notice.h"
#include "features/auth/services/auth_analytics.h"
#include "features/auth/services/guest_accounts.h"
#include "shared/widgets/dialog_outcome.h"
#include "shared/widgets/plain_scroll_area.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace belmiq {

namespace {

// The pause between the two refresh attempts in dropGuestClaim, in milliseconds.
constexpr qint64 kGuestClaimRetryMs = 2000;

// Holds the replacement for the session switch. It is empty unless set, and onSsoAccountExists
// then uses switchCoreSession.
SwitchSession& switchSessionHook() {
    static SwitchSession hook;
    return hook;
}

// Hidden from the start, so an empty label takes no room in the column until an error is shown.
QLabel* upgradeErrorLabel(const QString& objectName) {
    auto* label = new QLabel;
    label->setObjectName(objectName);
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("color: %1; font-size: 12px;").arg(AppColors::danger().name()));
    label->hide();
    return label;
}

QLineEdit* upgradeField(const QString& objectName, const QString& placeholderKey) {
    auto* field = new QLineEdit;
    field->setObjectName(objectName);
    field->setMinimumHeight(38);
    field->setPlaceholderText(l10n::tr(placeholderKey));
    return field;
}

// Whether the session's token no longer says guest, refreshing it up to twice.
QCoro::Task<bool> dropGuestClaim() {
    // isGuest() is asked again after each refresh, because a refresh can succeed and still bring a
    // token that says guest. A session that has already lost the claim costs no request.
    TokenManager& session = TokenManager::instance();
    if (!session.isGuest())
        co_return true;
    co_await session.refreshAccessToken();
    if (!session.isGuest())
        co_return true;
    // Gives the server a moment before the second and last refresh; its result decides the answer.
    co_await Clock::instance().delay(kGuestClaimRetryMs);
    co_await session.refreshAccessToken();
    co_return !session.isGuest();
}

// Asks whether to sign in to the existing account instead; true for "sign in".
QCoro::Task<bool> confirmSignInInstead(QWidget* parent, const SsoAccountExists& exists) {
    // Any provider other than "apple" is shown as Google.
    const QString provider = exists.credential.provider == u"apple" ? QStringLiteral("Apple") : QStringLiteral("Google");
    // The dialog deletes itself on closing, so it is held by a guarded pointer that turns null and
    // does not dangle.
    QPointer<QDialog> ask = new QDialog(parent);
    ask->setObjectName(QStringLiteral("sso_account_exists_dialog"));
    ask->setWindowTitle(l10n::tr(QStringLiteral("sso_account_exists_title")));
    // An unknown address needs its own sentence, as the usual one would have a gap where the email
    // belongs.
    auto* body = new QLabel(exists.maskedEmail.isEmpty()
                                ? l10n::trArgs(QStringLiteral("sso_account_exists_body_no_email"),
                                               {{QStringLiteral("provider"), provider}})
                                : l10n::trArgs(QStringLiteral("sso_account_exists_body"),
                                               {{QStringLiteral("provider"), provider},
                                                {QStringLiteral("email"), exists.maskedEmail}}));
    body->setObjectName(QStringLiteral("sso_account_exists_body"));
    body->setWordWrap(true);
    body->setMaximumWidth(400);
    auto* cancel = new QPushButton(l10n::tr(QStringLiteral("cancel")));
    cancel->setObjectName(QStringLiteral("sso_account_exists_cancel"));
    auto* signIn = new QPushButton(l10n::tr(QStringLiteral("sign_in")));
    signIn->setObjectName(QStringLiteral("sso_account_exists_sign_in"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cancel);
    buttons->addWidget(signIn);
    auto* layout = new QVBoxLayout(ask);
    layout->addWidget(body);
    layout->addLayout(buttons);
    QObject::connect(cancel, &QPushButton::clicked, ask, &QDialog::reject);
    QObject::connect(signIn, &QPushButton::clicked, ask, &QDialog::accept);
    Completion finished;
    QObject::connect(ask, &QDialog::finished, ask, [finished]() mutable { finished.complete(); });
    // Without this the wait would never end if the parent were destroyed while the question is
    // open, since finished is not emitted then. On a normal close both signals arrive, so
    // complete() is called twice.
    QObject::connect(ask, &QObject::destroyed, [finished]() mutable { finished.complete(); });
    ask->setAttribute(Qt::WA_DeleteOnClose);
    placeOverWindow(*ask);
    ask->open();
    co_await finished.wait();
    // A dialog that is gone counts as a refusal, so nobody is signed in without having agreed.
    co_return ask && ask->result() == QDialog::Accepted;
}

} // namespace

// The replacement stays for the rest of the process; pass an empty function to return to the real
// switch.
void setSwitchSessionForTests(SwitchSession switchSession) {
    switchSessionHook() = std::move(switchSession);
}

UpgradeAccountDialog::UpgradeAccountDialog(std::optional<QString> reason, QWidget* parent)
    : QDialog(parent), _email(upgradeField(QStringLiteral("upgrade_email"), QStringLiteral("email"))),
      _username(upgradeField(QStringLiteral("upgrade_username"), QStringLiteral("username"))),
      _password(upgradeField(QStringLiteral("upgrade_password"), QStringLiteral("password"))),
      _emailError(upgradeErrorLabel(QStringLiteral("upgrade_email_error"))),
      _usernameError(upgradeErrorLabel(QStringLiteral("upgrade_username_error"))),
      _passwordError(upgradeErrorLabel(QStringLiteral("upgrade_password_error"))),
      _generalError(upgradeErrorLabel(QStringLiteral("upgrade_general_error"))),
      _cancel(new QPushButton(l10n::tr(QStringLiteral("cancel")))), _upgrade(new QPushButton) {
    setObjectName(QStringLiteral("upgrade_account_dialog"));
    setWindowTitle(l10n::tr(QStringLiteral("upgrade_account_title")));
    setModal(true);
    // The callbacks hold a bare this. That relies on the controller calling its host only while
    // the host lives, which is why the dialog is passed as the host.
    _sso = SsoController::create(this, SsoMode::upgradeGuest,
                                 {[this](bool busy) { setBusy(busy); },
                                  [this](std::optional<QString> message) { setGeneralError(std::move(message)); },
                                  [this](Json answer) { return onSsoUpgraded(std::move(answer)); },
                                  [this](SsoAccountExists exists) { return onSsoAccountExists(std::move(exists)); }});
    _ssoButtons = new SsoButtons(_sso);
    _password->setEchoMode(QLineEdit::Password);
    _email->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    _cancel->setObjectName(QStringLiteral("upgrade_cancel"));
    _upgrade->setObjectName(QStringLiteral("upgrade_account_cta"));
    _upgrade->setDefault(true);

    auto* title = new QLabel(l10n::tr(QStringLiteral("upgrade_account_title")));
    QFont titleFont = title->font();
    titleFont.setPixelSize(18);
    titleFont.setWeight(QFont::DemiBold);
    title->setFont(titleFont);
    // A reason from the caller takes the place of the general description.
    auto* description = new QLabel(reason.value_or(l10n::tr(QStringLiteral("upgrade_account_desc"))));
    description->setObjectName(QStringLiteral("upgrade_account_desc"));
    description->setWordWrap(true);
    description->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::textSecondary().name()));
    auto* orText = new QLabel(l10n::tr(QStringLiteral("upgrade_or_email")));
    orText->setAlignment(Qt::AlignCenter);
    orText->setStyleSheet(QStringLiteral("color: %1; font-size: 12px;").arg(AppColors::textTertiary().name()));

    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setSpacing(8);
    column->addWidget(title);
    column->addWidget(description);
    column->addSpacing(6);
    column->addWidget(_ssoButtons);
    column->addWidget(orText);
    // Each error label goes directly under its field. textEdited reports typing but not setText(),
    // so one keystroke in any field clears all errors, including those from the server.
    for (auto [field, error] : {std::pair{_email, _emailError}, std::pair{_username, _usernameError}, std::pair{_password, _passwordError}}) {
        column->addWidget(field);
        column->addWidget(error);
        connect(field, &QLineEdit::textEdited, this, &UpgradeAccountDialog::clearErrors);
    }
    column->addWidget(_generalError);
    auto* scroll = plainScrollArea(content);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(_cancel);
    buttons->addWidget(_upgrade);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(scroll, 1);
    layout->addLayout(buttons);
    setMinimumWidth(420);

    connect(_cancel, &QPushButton::clicked, this, [this] { closeWith(false); });
    connect(_upgrade, &QPushButton::clicked, this, &UpgradeAccountDialog::submit);
    // Enter in this field can reach submit() both through this signal and through the default
    // button; the busy flag stops the second call once a request is under way.
    connect(_password, &QLineEdit::returnPressed, this, &UpgradeAccountDialog::submit);
    // Sets the label of the upgrade button, which was created without text, so this call is needed
    // even though nothing is busy yet.
    setBusy(false);
}

// The outcome must be stored before done(), because done() emits finished and
// showUpgradeAccountDialog reads the outcome once that signal has woken it.
void UpgradeAccountDialog::closeWith(bool outcome) {
    _outcome = outcome;
    done(outcome ? QDialog::Accepted : QDialog::Rejected);
}

// Locks the two buttons and the provider buttons together, so the email and provider paths cannot
// be started side by side. The text fields stay editable.
void UpgradeAccountDialog::setBusy(bool busy) {
    _busy = busy;
    _cancel->setEnabled(!busy);
    _upgrade->setEnabled(!busy);
    _ssoButtons->setBlocked(busy);
    _upgrade->setText(busy ? QStringLiteral("…") : l10n::tr(QStringLiteral("upgrade_account_cta")));
}

// An empty optional hides the line; an empty string would show it blank.
void UpgradeAccountDialog::setGeneralError(std::optional<QString> error) {
    _generalError->setText(error.value_or(QString()));
    _generalError->setVisible(error.has_value());
}

// Drops the remembered server refusals as well as the visible labels. If they stayed, validate()
// would bring them back.
void UpgradeAccountDialog::clearErrors() {
    _serverErrors = {};
    setGeneralError(std::nullopt);
    for (QLabel* label : {_emailError, _usernameError, _passwordError})
        label->hide();
}

// Shows one error per field and returns whether there was none. A local rule goes before a server
// refusal for the same field, and the refusal shows when the local rule has nothing to say.
// sendUpgrade() therefore calls this again just to display what the server answered.
bool UpgradeAccountDialog::validate() {
    const auto show = [](QLabel* label, std::optional<QString> error) {
        label->setText(error.value_or(QString()));
        label->setVisible(error.has_value());
        return !error.has_value();
    };
    const QString email = _email->text().trimmed();
    // A lighter check than on the registration form: an @ anywhere is enough, so "a@b" passes here
    // and the server decides the rest.
    const std::optional<QString> emailRule =
        email.isEmpty() || !email.contains(u'@') ? std::optional(l10n::tr(QStringLiteral("email_invalid"))) : std::nullopt;
    // Spaces around the name do not count, so " ab " has length 2 and is too short. The password
    // below is measured as typed.
    const std::optional<QString> usernameRule = _username->text().trimmed().size() < 3
                                                    ? std::optional(l10n::tr(QStringLiteral("username_too_short")))
                                                    : std::nullopt;
    const std::optional<QString> passwordRule =
        _password->text().size() < 8 ? std::optional(l10n::tr(QStringLiteral("password_too_short"))) : std::nullopt;
    bool valid = show(_emailError, emailRule ? emailRule : _serverErrors.email);
    // show() stands before the && so that it runs even when an earlier field has failed. The other
    // way round, short-circuiting would leave this label in its old state.
    valid = show(_usernameError, usernameRule ? usernameRule : _serverErrors.username) && valid;
    valid = show(_passwordError, passwordRule ? passwordRule : _serverErrors.password) && valid;
    return valid;
}

void UpgradeAccountDialog::submit() {
    if (_busy)
        return;
    // Has to come before validate(), which would otherwise find the refusal from the last attempt
    // and block every new one.
    clearErrors();
    if (!validate())
        return;
    spawn(sendUpgrade(), this, QStringLiteral("upgrading the guest account"));
}

QCoro::Task<> UpgradeAccountDialog::sendUpgrade() {
    // Taken before the first suspension, while this is certainly valid, and tested after the
    // request before any member is used for showing errors.
    QPointer<UpgradeAccountDialog> self(this);
    setBusy(true);
    // The fields are read before the request starts, so typing during the wait does not change
    // what is sent. Email and username are trimmed, the password is not.
    Json body = {{"email", _email->text().trimmed().toStdString()},
                 {"username", _username->text().trimmed().toStdString()},
                 {"password", _password->text().toStdString()}};
    if (const std::optional<QString> referral = PendingReferral::code())
        body["referral_code"] = referral->toStdString();
    // Has three states: empty means the upgrade failed, false means it is done with no mail to
    // announce, and true means it is done and a confirmation mail is on its way. It also carries
    // the result out of the try block, as co_await is not allowed inside a catch handler.
    std::optional<bool> finishedMailSent;
    try {
        const std::shared_ptr<ApiClient> api = requireCoreApi();
        const Json answer = co_await api->post(QStringLiteral("/auth/upgrade"), std::move(body));
        // The referral code is given up only once the server has accepted it, so a failed attempt
        // can send it again.
        PendingReferral::clear();
        captureAuthEvent(QStringLiteral("guest_upgraded"), {{"provider", "email"}});
        // The key is looked up only after contains() has found it, and only a real true counts;
        // null or a string leaves the mail unannounced.
        finishedMailSent = answer.is_object() && answer.contains("email_verification_required") &&
                           answer["email_verification_required"] == true;
    } catch (const ApiException& error) {
        const QString code = error.code.value_or(QString());
        // The account is no longer a guest on the server, so the goal is reached and only the
        // local session lags behind. Treating it as done lets finishUpgrade() refresh the token.
        if (code == u"NOT_GUEST") {
            finishedMailSent = false;
        } else if (self) {
            if (code == u"EMAIL_TAKEN")
                _serverErrors.email = l10n::tr(QStringLiteral("email_taken"));
            else if (code == u"USERNAME_TAKEN")
                _serverErrors.username = l10n::tr(QStringLiteral("username_taken"));
            else if (code == u"EMAIL_INVALID")
                _serverErrors.email = l10n::tr(QStringLiteral("email_invalid"));
            else if (code == u"USERNAME_INVALID")
                _serverErrors.username = l10n::tr(QStringLiteral("username_invalid"));
            else if (code == u"PASSWORD_TOO_SHORT" || code == u"PASSWORD_REQUIRED")
                _serverErrors.password = l10n::tr(QStringLiteral("password_too_short"));
            else if (code == u"PASSWORD_TOO_LONG")
                _serverErrors.password = l10n::tr(QStringLiteral("password_too_long"));
            else
                setGeneralError(error.error.isEmpty() ? l10n::tr(QStringLiteral("error_prefix")) + QStringLiteral(": ") +
                                                            QString::number(error.status)
                                                      : error.error);
            // Displays the refusals stored above under their fields. It does not touch the general
            // line, so an error just put there stays.
            validate();
        }
    } catch (const std::exception& error) {
        if (self)
            setGeneralError(l10n::tr(QStringLiteral("error_prefix")) + QStringLiteral(": ") + QString::fromUtf8(error.what()));
    }
    if (finishedMailSent) {
        // The email path brings no tokens of its own, so the present session has to be refreshed
        // to lose its guest claim.
        const std::optional<SsoTokenPair> noNewTokens;
        co_await finishUpgrade(*finishedMailSent, noNewTokens);
    }
    // Runs after finishUpgrade(), so the buttons stay locked through the token refreshes and come
    // back if the dialog stays open.
    if (self)
        setBusy(false);
}

// Brings the local session in line with the upgraded account and closes the dialog with true. If
// the token still says guest after all attempts, the dialog stays open with a message instead.
QCoro::Task<> UpgradeAccountDialog::finishUpgrade(bool mailSent, std::optional<SsoTokenPair> tokens) {
    QPointer<UpgradeAccountDialog> self(this);
    // The id is read before setTokens() can change the session. Both stores are cleared so that
    // the guest's old profile is not shown for the upgraded account.
    if (const std::optional<QString> userId = TokenManager::instance().currentUserId()) {
        ProfileService::instance().invalidateCache(*userId);
        CacheManager::instance().users.remove(*userId);
    }
    if (tokens)
        co_await TokenManager::instance().setTokens(tokens->first, tokens->second);
    // New tokens without the guest claim pass at once; otherwise this refreshes and may wait for
    // the pause in between.
    const bool upgraded = co_await dropGuestClaim();
    if (!self)
        co_return;
    // The upgrade itself has succeeded by now. Should the user submit again and the server answer
    // NOT_GUEST, sendUpgrade() comes back here and tries the refresh once more.
    if (!upgraded) {
        setGeneralError(l10n::tr(QStringLiteral("upgrade_session_stale")));
        co_return;
    }
    if (mailSent)
        showTransientNotice(l10n::tr(QStringLiteral("check_email")));
    closeWith(true);
}

QCoro::Task<> UpgradeAccountDialog::onSsoUpgraded(Json answer) {
    std::optional<SsoTokenPair> tokens;
    // The tokens are used as a pair or not at all. If either is missing or null, finishUpgrade()
    // falls back to refreshing the present session.
    if (answer.is_object() && answer.contains("access_token") && answer.contains("refresh_token") &&
        !answer["access_token"].is_null() && !answer["refresh_token"].is_null())
        tokens = SsoTokenPair{jsonToQString(answer["access_token"]), jsonToQString(answer["refresh_token"])};
    co_await finishUpgrade(false, tokens);
}

// The sign-in runs before anything is closed, so when the user declines, or it yields no tokens,
// the dialog and the guest session are left as they were.
QCoro::Task<> UpgradeAccountDialog::onSsoAccountExists(SsoAccountExists exists) {
    QPointer<UpgradeAccountDialog> self(this);
    const bool signIn = co_await confirmSignInInstead(this, exists);
    if (!signIn || !self)
        co_return;
    const std::optional<SsoTokenPair> tokens = co_await exists.signInInstead();
    if (!tokens)
        co_return;
    // Closes with false because this guest account was not upgraded, and does so before the
    // switch.
    if (self)
        closeWith(false);
    // The function is copied into the coroutine, and nothing after this line uses the dialog, so
    // the switch can finish after the dialog has been deleted.
    const SwitchSession switchSession = switchSessionHook() ? switchSessionHook() : SwitchSession(switchCoreSession);
    co_await switchSession(tokens->first, tokens->second);
}

// Gives true after an upgrade and false after Cancel or a change to another account; an empty
// result means the dialog was destroyed before it could be read.
QCoro::Task<std::optional<bool>> showUpgradeAccountDialog(QWidget* parent, std::optional<QString> reason) {
    QPointer<UpgradeAccountDialog> dialog = new UpgradeAccountDialog(std::move(reason), parent);
    Completion finished;
    QObject::connect(dialog, &QDialog::finished, dialog, [finished]() mutable { finished.complete(); });
    // Ends the wait when the parent takes the dialog down with it, a case in which finished is not
    // emitted.
    QObject::connect(dialog, &QObject::destroyed, [finished]() mutable { finished.complete(); });
    placeOverWindow(*dialog);
    dialog->open();
    co_await finished.wait();
    if (!dialog)
        co_return std::nullopt;
    // The outcome is read before the dialog is let go. That is why this dialog is deleted by hand
    // and not on closing, as the question about an existing account is.
    const std::optional<bool> outcome = dialog->outcome();
    dialog->deleteLater();
    co_return outcome;
}

} // namespace belmiq
