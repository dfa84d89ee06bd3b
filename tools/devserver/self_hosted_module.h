#pragma once

#include "tools/devserver/auth_module.h"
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
    QString ownerId;
};

// A self-hosted server's own accounts: user name and password (salted PBKDF2, checked for
// real), registration by mode, invite or owner claim, the forced password change and the
// public "/info". Tokens come from the auth module, so every other route accepts them.
class SelfHostedModule {
public:
    explicit SelfHostedModule(AuthModule& auth) : _auth(auth) {}

    // Registered before the core server's routes, so that these answer "/info" and "/auth/login".
    void addRoutes(QHttpServer& http);

    // Returns the new account's id.
    QString addAccount(const QString& username, const QString& password, bool mustChangePassword = false);
    void disableAccount(const QString& username);
    SelfHostedSettings& settings() { return _settings; }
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
    SelfHostedSettings _settings;
    QHash<QString, Account> _accounts; // by lower-case user name
    int _nextAccount = 1;
    int _loginRequests = 0;
    int _changePasswordRequests = 0;
};

} // namespace belmiq::devserver
