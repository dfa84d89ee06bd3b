#pragma once

#include "tools/devserver/access_tokens.h"

#include <QHash>
#include <QHttpServer>
#include <QObject>
#include <QString>

#include <optional>

namespace belmiq::devserver {

// Ways to make "/auth/refresh" misbehave, for tests of the client's refresh rules.
struct RefreshControls {
    bool refuse = false;                  // answer 401 to every refresh
    int throttleCount = 0;                // answer the next N refreshes with 429
    std::optional<int> retryAfterSeconds; // the Retry-After of those answers
    int delayMs = 0;                      // answer every refresh this late
};

// Sign-in, guest accounts and token refresh. Access tokens carry sub, email, guest and exp;
// refresh tokens are opaque and rotate on every refresh.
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

    RefreshControls& refreshControls() { return _refresh; }
    void setTokenLifetime(qint64 seconds) { _lifetimeSeconds = seconds; }
    int refreshRequests() const { return _refreshRequests; }

private:
    struct Account {
        QString id;
        QString email;
        bool guest = false;
    };

    Json issue(const Account& account);
    QHttpServerResponse refresh(const QByteArray& body);

    AccessTokens _tokens;
    const AuthModule* _issuer = nullptr;
    qint64 _lifetimeSeconds;
    RefreshControls _refresh;
    QHash<QString, Account> _accountsByEmail;
    QHash<QString, Account> _refreshTokens;
    int _refreshRequests = 0;
};

} // namespace belmiq::devserver
