#pragma once

#include "tools/devserver/auth_module.h"
#include "tools/devserver/demo_state.h"
#include "tools/devserver/stored_password.h"

#include <QByteArray>
#include <QHash>
#include <QHttpServer>
#include <QSet>
#include <QString>
#include <optional>

namespace belmiq::devserver {

// What a self-hosted server says about itself and who may join it; tests change it freely.
struct SelfHostedSettings {
    QString serverId = QStringLiteral("srv-self-1");
    QString name = QStringLiteral("Dev Server");
    QString iconUrl;
    QString registrationMode = QStringLiteral("open"); // "open", "invite" or "closed"
    std::optional<QString> claimToken;                  // the owner claim, until used
    QSet<QString> inviteCodes;
    QString livekitUrl;
};

// A self-hosted server's own accounts: user name and password (salted PBKDF2, checked for
// real), registration by mode, invite or owner claim, the forced password change and the
// public "/info". Tokens come from the auth module, so every other route accepts them. The
// server is the community it serves: every account is one of its members under its user name,
// and the account that claims the server owns that community, with all its rights.
class SelfHostedModule {
public:
    SelfHostedModule(AuthModule& auth, DemoState& community)
        : _auth(auth)
        , _community(community) {}

    // Registered before the core server's routes, so that these answer "/info" and "/auth/login".
    void addRoutes(QHttpServer& http);

    // Returns the new account's id.
    QString addAccount(const QString& username, const QString& password, bool mustChangePassword = false);
    void disableAccount(const QString& username);
    SelfHostedSettings& settings() { return _settings; }
    // The community's owner: empty until an account claims the server.
    QString ownerId() const;
    int loginRequests() const { return _loginRequests; }
    int changePasswordRequests() const { return _changePasswordRequests; }

private:
    struct Account {
        QString id;
        QString username;
        StoredPassword password;
        bool mustChangePassword = false;
        bool disabled = false;
        int failures = 0;
    };

    Json info() const;
    QHttpServerResponse login(const Json& body);
    QHttpServerResponse registerAccount(const Json& body);
    QHttpServerResponse changePassword(const QHttpServerRequest& request);
    Json sessionFor(const Account& account);

    AuthModule& _auth;
    DemoState& _community;
    SelfHostedSettings _settings;
    QHash<QString, Account> _accounts; // by lower-case user name
    int _nextAccount = 1;
    int _loginRequests = 0;
    int _changePasswordRequests = 0;
};

} // namespace belmiq::devserver
