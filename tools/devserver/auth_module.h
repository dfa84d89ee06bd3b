#pragma once

#include "tools/devserver/access_tokens.h"
#include "tools/devserver/stored_password.h"

#include <QHash>
#include <QHttpServer>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>

namespace belmiq::devserver {

// Ways to make "/auth/refresh" misbehave, for tests of the client's refresh rules.
struct RefreshControls {
    bool refuse = false;                  // answer 401 to every refresh
    int throttleCount = 0;                // answer the next N refreshes with 429
    std::optional<int> retryAfterSeconds; // the Retry-After of those answers
    int delayMs = 0;                      // answer every refresh this late
};

// An account of the core server. Accounts made by a test's signIn() have no password until
// their first password sign-in sets one; from then on the password is checked.
struct CoreAccount {
    QString id;
    QString email;
    QString username;
    bool guest = false;
    StoredPassword password;
    bool emailVerified = true;
    std::optional<QString> bannedReason;
};

// How the password sign-in answers beyond checking the password.
struct SignInControls {
    bool requireVerifiedEmail = false; // refuse unconfirmed addresses with EMAIL_NOT_VERIFIED
};

// Sign-in and token refresh. Access tokens carry sub, email, guest and exp; refresh tokens are
// opaque, rotate on every refresh and always carry the account's current state.
class AuthModule : public QObject {
    Q_OBJECT
public:
    AuthModule(qint64 tokenLifetimeSeconds, int refreshDelayMs, QObject* parent = nullptr);

    void addRoutes(QHttpServer& http);

    // The claims of the request's valid bearer token.
    std::optional<Json> authenticate(const QHttpServerRequest& request) const;
    // Of a valid token of this module or of the issuer it accepts.
    std::optional<Json> claimsOf(const QString& accessToken) const;
    // Also accepts the access tokens of `issuer` (which must outlive this module), as a
    // community server accepts the core server's sessions.
    void acceptTokensOf(const AuthModule& issuer) { _issuer = &issuer; }

    // A fresh pair for the account of `email` (made on first use) or for a new guest.
    Json signIn(const QString& email);
    Json signInGuest();
    // A fresh pair for an account kept elsewhere (a self-hosted server's own accounts).
    Json signInAccount(const QString& userId);
    // A fresh pair for the account of `id`, which must exist.
    Json sessionOf(const QString& id);

    // Registered accounts, looked up case-insensitively by e-mail and user name.
    CoreAccount* account(const QString& id);
    CoreAccount* accountByEmail(const QString& email);
    bool usernameTaken(const QString& username) const;
    // A new account with a password, its address not yet confirmed; gives its id.
    QString addAccount(const QString& email, const QString& username, const QString& password);
    // Turns a guest into a full account; an empty password leaves none (single sign-on).
    void upgradeGuest(const QString& id, const QString& email, const QString& username, const QString& password);
    SignInControls& signInControls() { return _signIn; }
    // The id of the account signed in with `email` before, if any.
    std::optional<QString> accountIdByEmail(const QString& email) const;

    RefreshControls& refreshControls() { return _refresh; }
    void setTokenLifetime(qint64 seconds) { _lifetimeSeconds = seconds; }
    // The seconds since 1970 that stamp and check tokens; a test moves them with its own clock.
    using SecondsSource = std::function<qint64()>;
    void setTimeSource(SecondsSource now) { _now = std::move(now); }
    int refreshRequests() const { return _refreshRequests; }

private:
    Json issue(const CoreAccount& account);
    QHttpServerResponse refresh(const QByteArray& body);
    QHttpServerResponse passwordSignIn(const QHttpServerRequest& request);
    CoreAccount& insert(CoreAccount account);

    AccessTokens _tokens;
    const AuthModule* _issuer = nullptr;
    qint64 _lifetimeSeconds;
    SecondsSource _now;
    RefreshControls _refresh;
    SignInControls _signIn;
    QHash<QString, CoreAccount> _accounts;   // by id
    QHash<QString, QString> _idsByEmail;      // lower-case e-mail to id
    QHash<QString, QString> _refreshTokens;   // to the account id
    int _refreshRequests = 0;
};

} // namespace belmiq::devserver
