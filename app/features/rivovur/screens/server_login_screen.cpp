/*
 * Collects a name and a password for one self-hosted server and signs in with them. The
 * constructor builds the fields and hands them to the base screen, which supplies the link, the
 * busy state and the session handling. Enter in the password field leads to submit(), which checks
 * the input and spawns the base's authenticate() around RivovurService::login. refused() turns an
 * ApiException into the error text of the form.
 */
#include "features/rivovur/screens/server_login_screen.h"

#include "core/api/api_exception.h"
#include "core/l10n/translations.h"
#include "core/services/rivovur_server_store.h"
#include "core/services/rivovur_service.h"
#include "core/utils/spawn.h"
#include "features/rivovur/widgets/rivovur_form_widgets.h"
#include "shared/widgets/password_visibility_toggle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace belmiq {

namespace {

// Three known codes win over the server's own text. An unlisted code with the text "Try later"
// shows "Try later"; with an empty text it shows the general login failure.
QString loginRefusalText(const ApiException& error) {
    const QString code = error.code.value_or(QString());
    if (code == u"ACCOUNT_LOCKED")
        return l10n::tr(QStringLiteral("rivovur_account_locked"));
    if (code == u"ACCOUNT_DISABLED")
        return l10n::tr(QStringLiteral("rivovur_account_disabled"));
    if (code == u"INVALID_CREDENTIALS" || error.error.isEmpty())
        return l10n::tr(QStringLiteral("rivovur_login_failed"));
    return error.error;
}

} // namespace

ServerLoginScreen::ServerLoginScreen(RivovurServerInfo info, QString inviteCode, RivovurSessionCompletion onComplete,
                                     QWidget* parent)
    : RivovurAccountScreen(std::move(info), std::move(inviteCode), std::move(onComplete), QStringLiteral("sign_in"),
                           QStringLiteral("rivovur_no_account"), parent),
      _username(rivovurPlainField(QStringLiteral("username"))), _password(new QLineEdit) {
    setObjectName(QStringLiteral("server_login_screen"));
    setTitle(l10n::tr(QStringLiteral("sign_in")));
    _username->setPlaceholderText(l10n::tr(QStringLiteral("username")));
    _password->setObjectName(QStringLiteral("password"));
    _password->setPlaceholderText(l10n::tr(QStringLiteral("password")));
    _password->setEchoMode(QLineEdit::Password);
    auto* toggle = new PasswordVisibilityToggle;

    auto* fields = new QWidget;
    auto* column = new QVBoxLayout(fields);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(_username);
    auto* passwordRow = new QHBoxLayout;
    passwordRow->addWidget(_password, 1);
    passwordRow->addWidget(toggle);
    column->addLayout(passwordRow);
    setFields(fields);
    // `this->` is needed because the bare name is the constructor's parameter, already moved into
    // the base. The link to registration is hidden only for a closed server that offers no claim.
    setLinkShown(!this->info().isClosed() || this->info().claimAvailable);

    connect(toggle, &QToolButton::toggled, _password,
            [this](bool shown) { _password->setEchoMode(shown ? QLineEdit::Normal : QLineEdit::Password); });
    connect(_username, &QLineEdit::returnPressed, _password, qOverload<>(&QWidget::setFocus));
    // Enter can arrive while a request is running; the busy check keeps it from starting a second
    // one.
    connect(_password, &QLineEdit::returnPressed, this, [this] {
        if (!isBusy())
            submit();
    });
    connect(link(), &QPushButton::clicked, this, [this] { switchForm(false, this->inviteCode()); });

    // The name last used on this server, unless the user already typed one.
    if (const std::optional<RivovurBookmark> bookmark = RivovurServerStore::instance().byUrl(this->info().url))
        if (bookmark->username && !bookmark->username->isEmpty() && _username->text().isEmpty())
            _username->setText(*bookmark->username);
}

void ServerLoginScreen::submit() {
    // Outer spaces are dropped from the name but kept in the password, where they count as
    // characters.
    const QString username = _username->text().trimmed();
    const QString password = _password->text();
    if (username.isEmpty() || password.isEmpty())
        return setError(l10n::tr(QStringLiteral("rivovur_login_failed")));
    if (!mayUseCredentials())
        return;
    // Local copies let the request's lambda own its values instead of reading the fields later.
    const QString url = info().url;
    spawn(authenticate([url, username, password] { return RivovurService::login(url, username, password); },
                       username, QStringLiteral("rivovur login transport failure: ")),
          this, QStringLiteral("signing in to a server"));
}

void ServerLoginScreen::refused(const ApiException& error) {
    setError(loginRefusalText(error));
}

} // namespace belmiq
