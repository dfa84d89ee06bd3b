#include "tools/devserver/self_hosted_module.h"

#include "tools/devserver/http_helpers.h"

#include <QCryptographicHash>
#include <QPasswordDigestor>
#include <QRandomGenerator>

namespace belmiq::devserver {

namespace {

using Status = QHttpServerResponder::StatusCode;
using Method = QHttpServerRequest::Method;

constexpr int kLockAfterFailures = 5;

QHttpServerResponse refusal(Status status, const char* code, const QString& error, const char* field = nullptr) {
    Json body = {{"error", error.toStdString()}, {"code", code}};
    if (field)
        body["field"] = field;
    return jsonResponse(body, status);
}

QByteArray deriveHash(const QString& password, const QByteArray& salt) {
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, password.toUtf8(), salt, 2000, 32);
}

// Compares every byte, so the time taken tells nothing about where two hashes differ.
bool sameBytes(const QByteArray& a, const QByteArray& b) {
    if (a.size() != b.size())
        return false;
    unsigned char difference = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        difference |= static_cast<unsigned char>(a[i] ^ b[i]);
    return difference == 0;
}

} // namespace

void SelfHostedModule::addRoutes(QHttpServer& http) {
    http.route("/info", Method::Get, [this] { return jsonResponse(info()); });
    http.route("/auth/login", Method::Post, [this](const QHttpServerRequest& request) {
        ++_loginRequests;
        return login(jsonBody(request));
    });
    http.route("/auth/register", Method::Post,
               [this](const QHttpServerRequest& request) { return registerAccount(jsonBody(request)); });
    http.route("/auth/change-password", Method::Post, [this](const QHttpServerRequest& request) {
        ++_changePasswordRequests;
        return changePassword(request);
    });
}

Json SelfHostedModule::info() const {
    return {{"server_id", _settings.serverId.toStdString()},
            {"rivovur", true},
            {"name", _settings.name.toStdString()},
            {"icon_url", _settings.iconUrl.toStdString()},
            {"owner_id", _settings.ownerId.toStdString()},
            {"registration_mode", _settings.registrationMode.toStdString()},
            {"claim_available", _settings.claimToken.has_value()},
            {"member_count", _accounts.size()},
            {"livekit_url", _settings.livekitUrl.toStdString()}};
}

QString SelfHostedModule::addAccount(const QString& username, const QString& password, bool mustChangePassword) {
    Account account;
    account.id = QStringLiteral("local-%1").arg(_nextAccount++);
    account.username = username;
    account.mustChangePassword = mustChangePassword;
    setPassword(account, password);
    _accounts.insert(username.toLower(), account);
    return account.id;
}

void SelfHostedModule::disableAccount(const QString& username) {
    if (auto it = _accounts.find(username.toLower()); it != _accounts.end())
        it->disabled = true;
}

void SelfHostedModule::setPassword(Account& account, const QString& password) {
    account.salt = QByteArray(16, Qt::Uninitialized);
    QRandomGenerator::system()->generate(account.salt.begin(), account.salt.end());
    account.passwordHash = deriveHash(password, account.salt);
}

bool SelfHostedModule::passwordMatches(const Account& account, const QString& password) {
    return sameBytes(deriveHash(password, account.salt), account.passwordHash);
}

Json SelfHostedModule::sessionFor(const Account& account) {
    Json session = _auth.signInAccount(account.id);
    session["user"] = {{"id", account.id.toStdString()},
                       {"username", account.username.toStdString()},
                       {"must_change_password", account.mustChangePassword}};
    return session;
}

QHttpServerResponse SelfHostedModule::login(const Json& body) {
    const QString username = textMember(body, "username").trimmed();
    const QString password = textMember(body, "password");
    const auto it = _accounts.find(username.toLower());
    const QString invalid = QStringLiteral("Invalid username or password");
    if (it == _accounts.end())
        return refusal(Status::Unauthorized, "INVALID_CREDENTIALS", invalid);
    if (it->failures >= kLockAfterFailures)
        return refusal(Status::TooManyRequests, "ACCOUNT_LOCKED", QStringLiteral("Too many failed attempts"));
    if (!passwordMatches(*it, password)) {
        ++it->failures;
        return refusal(Status::Unauthorized, "INVALID_CREDENTIALS", invalid);
    }
    if (it->disabled)
        return refusal(Status::Forbidden, "ACCOUNT_DISABLED", QStringLiteral("This account is disabled"));
    it->failures = 0;
    return jsonResponse(sessionFor(*it));
}

QHttpServerResponse SelfHostedModule::registerAccount(const Json& body) {
    const QString username = textMember(body, "username").trimmed();
    const QString password = textMember(body, "password");
    const QString invite = textMember(body, "invite_code").trimmed();
    const QString claim = textMember(body, "claim_token").trimmed();
    if (username.size() < 3 || username.size() > 32)
        return refusal(Status::BadRequest, "USERNAME_INVALID", QStringLiteral("Username must be 3-32 characters"),
                       "username");
    if (password.size() < 8)
        return refusal(Status::BadRequest, "PASSWORD_TOO_SHORT", QStringLiteral("Password is too short"), "password");
    if (password.size() > 256)
        return refusal(Status::BadRequest, "PASSWORD_TOO_LONG", QStringLiteral("Password is too long"), "password");
    if (_accounts.contains(username.toLower()))
        return refusal(Status::Conflict, "USERNAME_TAKEN", QStringLiteral("That name is taken"), "username");
    const bool claims = !claim.isEmpty();
    if (claims && (!_settings.claimToken || claim != *_settings.claimToken))
        return refusal(Status::Forbidden, "CLAIM_INVALID", QStringLiteral("The claim token is not valid"),
                       "claim_token");
    if (!claims && _settings.registrationMode == u"closed")
        return refusal(Status::Forbidden, "REGISTRATION_CLOSED", QStringLiteral("Registration is closed"));
    if (!claims && _settings.registrationMode == u"invite" && !_settings.inviteCodes.contains(invite))
        return refusal(Status::Forbidden, "INVITE_REQUIRED", QStringLiteral("A valid invite code is required"),
                       "invite_code");
    const QString id = addAccount(username, password);
    if (claims) {
        _settings.ownerId = id;
        _settings.claimToken.reset();
    }
    return jsonResponse(sessionFor(_accounts[username.toLower()]));
}

QHttpServerResponse SelfHostedModule::changePassword(const QHttpServerRequest& request) {
    const std::optional<Json> claims = _auth.authenticate(request);
    if (!claims)
        return errorResponse(Status::Unauthorized, QStringLiteral("invalid or expired token"));
    const QString id = QString::fromStdString(claims->value("sub", ""));
    Account* account = nullptr;
    for (Account& candidate : _accounts)
        if (candidate.id == id)
            account = &candidate;
    if (!account)
        return errorResponse(Status::NotFound, QStringLiteral("no such account"));
    const Json body = jsonBody(request);
    const QString next = textMember(body, "new_password");
    // A wrong current password is a refusal of the password, not of the session.
    if (!passwordMatches(*account, textMember(body, "current_password")))
        return refusal(Status::Unauthorized, "INVALID_CREDENTIALS", QStringLiteral("Current password is incorrect"));
    if (next.size() < 8)
        return refusal(Status::BadRequest, "PASSWORD_TOO_SHORT", QStringLiteral("Password is too short"));
    if (next.size() > 256)
        return refusal(Status::BadRequest, "PASSWORD_TOO_LONG", QStringLiteral("Password is too long"));
    setPassword(*account, next);
    account->mustChangePassword = false;
    return jsonResponse({{"ok", true}});
}

} // namespace belmiq::devserver
