/*
 * Serves a self-hosted community's own accounts, from registration and sign-in to password
 * changes. Registration and login both end in sessionFor, which takes a session from the auth
 * module and adds the user's details; a password change goes the other way, from a token back to
 * an account. Accounts sit in a hash keyed by lower-case user name, while the shared community
 * state keeps their profiles and memberships by account id. Lookups by name must therefore lower
 * the name first, and a lookup by token must search for the id.
 */
#include "tools/devserver/self_hosted_module.h"

#include "tools/devserver/http_helpers.h"
#include "tools/devserver/route_context.h"

#include <QCryptographicHash>
#include <QRandomGenerator>

namespace belmiq::devserver {

namespace {

using Status = QHttpServerResponder::StatusCode;
using Method = QHttpServerRequest::Method;

// With a limit of 5, the fifth wrong password still gets the plain refusal and the sixth attempt
// meets the lock.
constexpr int kLockAfterFailures = 5;

} // namespace

void SelfHostedModule::addRoutes(QHttpServer& http) {
    // Nobody owns a self-hosted server until its claim token is used.
    if (Json* server = _community.server(_community.communityServerId))
        (*server)["owner_id"] = "";
    // The handlers capture this module by pointer, so it must live as long as the routes can be
    // called.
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

// Reads the settings at each request, so a change made through settings() shows in the next
// answer.
Json SelfHostedModule::info() const {
    return {{"server_id", _settings.serverId.toStdString()},
            {"rivovur", true},
            {"name", _settings.name.toStdString()},
            {"icon_url", _settings.iconUrl.toStdString()},
            {"owner_id", ownerId().toStdString()},
            {"registration_mode", _settings.registrationMode.toStdString()},
            {"claim_available", _settings.claimToken.has_value()},
            {"member_count", _accounts.size()},
            {"livekit_url", _settings.livekitUrl.toStdString()}};
}

QString SelfHostedModule::ownerId() const {
    const Json* server = _community.server(_community.communityServerId);
    return server ? textMember(*server, "owner_id") : QString();
}

// Makes no checks of its own: insert replaces an entry with the same lower-case name, so
// registerAccount looks for the name first. Ids count up from "local-1" whatever the name is, and
// they key the profile and the member record.
QString SelfHostedModule::addAccount(const QString& username, const QString& password, bool mustChangePassword) {
    Account account;
    account.id = QStringLiteral("local-%1").arg(_nextAccount++);
    account.username = username;
    account.mustChangePassword = mustChangePassword;
    account.password = StoredPassword::of(password);
    _accounts.insert(username.toLower(), account);
    const std::string id = account.id.toStdString();
    _community.profiles[id] = {{"username", username.toStdString()}};
    _community.members[id] = {{"user_id", id}, {"roles", Json::array()}, {"joined_at", nextTimestamp()}};
    return account.id;
}

void SelfHostedModule::disableAccount(const QString& username) {
    if (auto it = _accounts.find(username.toLower()); it != _accounts.end())
        it->disabled = true;
}

Json SelfHostedModule::sessionFor(const Account& account) {
    Json session = _auth.signInAccount(account.id);
    session["user"] = {{"id", account.id.toStdString()},
                       {"username", account.username.toStdString()},
                       {"must_change_password", account.mustChangePassword}};
    return session;
}

// The order of the checks decides what the caller is told: an unknown name and a wrong password
// get the same answer, and ACCOUNT_DISABLED comes only after the right password.
QHttpServerResponse SelfHostedModule::login(const Json& body) {
    const QString username = textMember(body, "username").trimmed();
    const QString password = textMember(body, "password");
    const auto it = _accounts.find(username.toLower());
    const QString invalid = QStringLiteral("Invalid username or password");
    if (it == _accounts.end())
        return refusalResponse(Status::Unauthorized, "INVALID_CREDENTIALS", invalid);
    // Tested before the password, so a locked account refuses the right one too and its count
    // stops rising.
    if (it->failures >= kLockAfterFailures)
        return refusalResponse(Status::TooManyRequests, "ACCOUNT_LOCKED", QStringLiteral("Too many failed attempts"));
    if (!it->password.matches(password)) {
        ++it->failures;
        return refusalResponse(Status::Unauthorized, "INVALID_CREDENTIALS", invalid);
    }
    if (it->disabled)
        return refusalResponse(Status::Forbidden, "ACCOUNT_DISABLED", QStringLiteral("This account is disabled"));
    // Only failures in a row add up: after four wrong tries, a good login starts the count again
    // at 0.
    it->failures = 0;
    return jsonResponse(sessionFor(*it));
}

// Nothing is stored until all checks have passed. The name is trimmed before it is measured, so "
// ab " counts as 2 characters and is refused; the password is taken as sent.
QHttpServerResponse SelfHostedModule::registerAccount(const Json& body) {
    const QString username = textMember(body, "username").trimmed();
    const QString password = textMember(body, "password");
    const QString invite = textMember(body, "invite_code").trimmed();
    const QString claim = textMember(body, "claim_token").trimmed();
    if (username.size() < 3 || username.size() > 32)
        return refusalResponse(Status::BadRequest, "USERNAME_INVALID", QStringLiteral("Username must be 3-32 characters"),
                       "username");
    if (password.size() < 8)
        return refusalResponse(Status::BadRequest, "PASSWORD_TOO_SHORT", QStringLiteral("Password is too short"), "password");
    if (password.size() > 256)
        return refusalResponse(Status::BadRequest, "PASSWORD_TOO_LONG", QStringLiteral("Password is too long"), "password");
    if (_accounts.contains(username.toLower()))
        return refusalResponse(Status::Conflict, "USERNAME_TAKEN", QStringLiteral("That name is taken"), "username");
    // A claim token replaces the mode checks: the right one admits an account even when
    // registration is "closed". A wrong one is refused even in "open" mode and does not fall back
    // to a plain registration.
    const bool claims = !claim.isEmpty();
    if (claims && (!_settings.claimToken || claim != *_settings.claimToken))
        return refusalResponse(Status::Forbidden, "CLAIM_INVALID", QStringLiteral("The claim token is not valid"),
                       "claim_token");
    if (!claims && _settings.registrationMode == u"closed")
        return refusalResponse(Status::Forbidden, "REGISTRATION_CLOSED", QStringLiteral("Registration is closed"));
    if (!claims && _settings.registrationMode == u"invite" && !_settings.inviteCodes.contains(invite))
        return refusalResponse(Status::Forbidden, "INVITE_REQUIRED", QStringLiteral("A valid invite code is required"),
                       "invite_code");
    const QString id = addAccount(username, password);
    // The account must exist first, because its id becomes the owner_id. Dropping the token makes
    // the claim work once: a second try gets CLAIM_INVALID.
    if (claims) {
        if (Json* server = _community.server(_community.communityServerId))
            (*server)["owner_id"] = id.toStdString();
        _settings.claimToken.reset();
    }
    return jsonResponse(sessionFor(_accounts[username.toLower()]));
}

QHttpServerResponse SelfHostedModule::changePassword(const QHttpServerRequest& request) {
    const std::optional<Json> claims = _auth.authenticate(request);
    if (!claims)
        return errorResponse(Status::Unauthorized, QStringLiteral("invalid or expired token"));
    // The token names the account by id but the hash is keyed by user name, hence the walk over
    // the entries. The pointer stays valid because nothing is added to the hash before its last
    // use.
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
    if (!account->password.matches(textMember(body, "current_password")))
        return refusalResponse(Status::Unauthorized, "INVALID_CREDENTIALS", QStringLiteral("Current password is incorrect"));
    if (next.size() < 8)
        return refusalResponse(Status::BadRequest, "PASSWORD_TOO_SHORT", QStringLiteral("Password is too short"));
    if (next.size() > 256)
        return refusalResponse(Status::BadRequest, "PASSWORD_TOO_LONG", QStringLiteral("Password is too long"));
    account->password = StoredPassword::of(next);
    account->mustChangePassword = false;
    return jsonResponse({{"ok", true}});
}

} // namespace belmiq::devserver
