#pragma once

#include "tools/devserver/auth_module.h"
#include "tools/devserver/demo_state.h"

#include <QHash>
#include <QHttpServer>
#include <QStringList>

#include <optional>
#include <variant>

namespace belmiq::devserver {

// A code handed out by the stand-in identity provider's authorization page, redeemable once.
struct SsoGrant {
    QString clientId;
    QString redirectUri;
    QString codeChallenge;
    QString email;
};

// Registration, guest starts and upgrades, password changes, confirmation and reset mails, and single sign-on
// through a stand-in identity provider ("/_sso/authorize" and "/_sso/token") whose id tokens
// "/auth/google" accepts. Passwords reach the account book hashed and nothing here keeps them.
class SignInRoutes {
public:
    SignInRoutes(AuthModule& auth, DemoState& state) : _auth(auth), _state(state) {}

    void addRoutes(QHttpServer& http);

    // While set, "/auth/guest" answers 429 with this body.
    std::optional<Json> guestRateLimit;
    // While set, "/auth/password-reset" answers this error status.
    std::optional<int> resetStatus;
    // What the stand-in provider checks of a token request, and whom it signs in.
    QString ssoClientId = QStringLiteral("belmiq-desktop");
    QString ssoClientSecret = QStringLiteral("devserver-desktop-secret");
    QString ssoEmail = QStringLiteral("sso.user@example.com");

    // The bodies received, in order; passwords are left out.
    Json registrations = Json::array();
    Json guestStarts = Json::array();
    QStringList resetMails;
    QStringList confirmationMails;
    int tokenRequests = 0;
    int changePasswordRequests = 0; // signed in, whatever the outcome

    // Confirms the address of the account of `email`.
    void confirmEmail(const QString& email);

private:
    QHttpServerResponse registerAccount(const QHttpServerRequest& request);
    QHttpServerResponse startGuest(const QHttpServerRequest& request);
    QHttpServerResponse changePassword(const QHttpServerRequest& request);
    QHttpServerResponse upgradeWithPassword(const QHttpServerRequest& request);
    QHttpServerResponse authorize(const QHttpServerRequest& request);
    QHttpServerResponse exchangeCode(const QHttpServerRequest& request);
    QHttpServerResponse providerSignIn(const QHttpServerRequest& request);
    QHttpServerResponse providerUpgrade(const QHttpServerRequest& request);
    // The guest account of the request's bearer token, else the refusal to answer with.
    std::variant<CoreAccount*, QHttpServerResponse> guestOf(const QHttpServerRequest& request);
    void recordProfile(const CoreAccount& account);

    AuthModule& _auth;
    DemoState& _state;
    QHash<QString, SsoGrant> _grants;        // by code
    QHash<QString, QString> _providerTokens; // id token to e-mail
};

} // namespace belmiq::devserver
