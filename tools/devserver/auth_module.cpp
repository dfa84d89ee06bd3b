/*
 * Keeps accounts and refresh tokens in memory and hands out token pairs. The sign-in paths and the
 * refresh all end in issue(), which mints the access token and notes which account the refresh
 * token belongs to. Accounts live in one table by id, with an index from lower-case e-mail to id
 * beside it; insert() fills both. Requests are checked the other way round, from the bearer header
 * to the claims, first against this module's own tokens and then against the accepted issuer's.
 */
#include "tools/devserver/auth_module.h"

#include "tools/devserver/http_helpers.h"

#include <QDateTime>
#include <QRandomGenerator>
#include <QTimer>
#include <QUuid>

#include <memory>

namespace belmiq::devserver {

namespace {

using Status = QHttpServerResponder::StatusCode;

QString randomToken() {
    // The bytes start uninitialized because generate() overwrites them all. 24 bytes encode to
    // exactly 32 URL-safe characters.
    QByteArray bytes(24, Qt::Uninitialized);
    QRandomGenerator::system()->generate(bytes.begin(), bytes.end());
    return QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

CoreAccount newCoreAccount(const QString& id, const QString& email = QString()) {
    CoreAccount account;
    account.id = id;
    account.email = email;
    return account;
}

QString newAccountId() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

} // namespace

AuthModule::AuthModule(qint64 tokenLifetimeSeconds, int refreshDelayMs, QObject* parent)
    : QObject(parent)
    , _lifetimeSeconds(tokenLifetimeSeconds)
    , _now([] { return QDateTime::currentSecsSinceEpoch(); }) {
    _refresh.delayMs = refreshDelayMs;
}

void AuthModule::addRoutes(QHttpServer& http) {
    http.route("/auth/login", QHttpServerRequest::Method::Post,
               [this](const QHttpServerRequest& request) { return passwordSignIn(request); });
    http.route("/auth/refresh", QHttpServerRequest::Method::Post,
               [this](const QHttpServerRequest& request, QHttpServerResponder&& responder) {
                   // Counted before the controls apply, so throttled and refused refreshes are
                   // included.
                   ++_refreshRequests;
                   if (_refresh.delayMs <= 0) {
                       refresh(request.body()).write(std::move(responder));
                       return;
                   }
                   // The responder can only be moved, and a plain lambda can't move out of its own
                   // captures, so the shared pointer holds it until the timer fires. The body is
                   // copied for the same wait, so nothing depends on the request after this
                   // handler returns. With this module as the timer's context, the callback
                   // doesn't run once the module is destroyed.
                   auto held = std::make_shared<QHttpServerResponder>(std::move(responder));
                   QTimer::singleShot(_refresh.delayMs, this, [this, held, body = request.body()] {
                       refresh(body).write(std::move(*held));
                   });
               });
}

QHttpServerResponse AuthModule::refresh(const QByteArray& body) {
    // Comes before the token is looked at, so a throttled client keeps its refresh token and can
    // try again with it. With a count of 2, the first two refreshes get a 429 and the third goes
    // on.
    if (_refresh.throttleCount > 0) {
        --_refresh.throttleCount;
        QHttpServerResponse response = errorResponse(Status::TooManyRequests, QStringLiteral("too many refreshes"));
        if (_refresh.retryAfterSeconds)
            response.setHeader("Retry-After", QByteArray::number(*_refresh.retryAfterSeconds));
        return response;
    }
    // With exceptions off, a malformed body gives a discarded value, which is not an object. The
    // token then stays empty and the refresh ends in the 401 below.
    const Json request = Json::parse(body.toStdString(), nullptr, false);
    const QString token = request.is_object() ? textMember(request, "refresh_token") : QString();
    if (_refresh.refuse || !_refreshTokens.contains(token))
        return errorResponse(Status::Unauthorized, QStringLiteral("invalid refresh token"));
    // Taking the token out makes it work once; a second refresh with it gets a 401. The refusal
    // above returns earlier and so leaves the token in place.
    const QString id = _refreshTokens.take(token);
    const auto account = _accounts.constFind(id);
    if (account == _accounts.constEnd())
        return errorResponse(Status::Unauthorized, QStringLiteral("invalid refresh token"));
    return jsonResponse(issue(*account));
}

QHttpServerResponse AuthModule::passwordSignIn(const QHttpServerRequest& request) {
    const Json body = jsonBody(request);
    const QString email = textMember(body, "email").trimmed();
    const QString password = textMember(body, "password");
    if (email.isEmpty() || password.isEmpty())
        return errorResponse(Status::BadRequest, QStringLiteral("email and password are required"));
    CoreAccount* found = accountByEmail(email);
    if (!found) {
        // Called for the account it makes; the pair it returns is dropped, since the answer comes
        // from issue() at the end. The account has to be looked up again to set its password.
        signIn(email); // first use makes the account, with this password
        found = accountByEmail(email);
        found->password = StoredPassword::of(password);
    } else if (!found->password.isSet()) {
        found->password = StoredPassword::of(password);
    } else if (!found->password.matches(password)) {
        return refusalResponse(Status::Unauthorized, "INVALID_CREDENTIALS", QStringLiteral("Invalid email or password"));
    }
    // Checked after the password, so a wrong password gets INVALID_CREDENTIALS even on a banned
    // account.
    if (found->bannedReason) {
        return jsonResponse({{"error", "This account is banned"},
                             {"code", "ACCOUNT_BANNED"},
                             {"reason", found->bannedReason->toStdString()}},
                            Status::Forbidden);
    }
    // Accounts made by a first sign-in count as verified by default, so this stops those from
    // addAccount() until their address is confirmed.
    if (_signIn.requireVerifiedEmail && !found->emailVerified)
        return refusalResponse(Status::Forbidden, "EMAIL_NOT_VERIFIED", QStringLiteral("Confirm your email first"));
    return jsonResponse(issue(*found));
}

// An account with an id already in the table replaces the stored one, which is how upgradeGuest()
// saves its changes. The returned reference points into the hash, so use it before the next
// insertion, which may move the entries.
CoreAccount& AuthModule::insert(CoreAccount account) {
    if (!account.email.isEmpty())
        _idsByEmail.insert(account.email.toLower(), account.id);
    return *_accounts.insert(account.id, std::move(account));
}

// The pointer leads into the hash: changes through it take effect at once, but it must not be kept
// across an insertion.
CoreAccount* AuthModule::account(const QString& id) {
    const auto it = _accounts.find(id);
    return it == _accounts.end() ? nullptr : &*it;
}

CoreAccount* AuthModule::accountByEmail(const QString& email) {
    const auto id = _idsByEmail.constFind(email.trimmed().toLower());
    return id == _idsByEmail.constEnd() ? nullptr : account(*id);
}

// Looks through all accounts, the generated names of guests included. Accounts without a name are
// skipped, so an empty name never counts as taken.
bool AuthModule::usernameTaken(const QString& username) const {
    for (const CoreAccount& account : _accounts)
        if (!account.username.isEmpty() && account.username.compare(username, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QString AuthModule::addAccount(const QString& email, const QString& username, const QString& password) {
    CoreAccount account = newCoreAccount(newAccountId(), email);
    account.username = username;
    account.password = StoredPassword::of(password);
    account.emailVerified = false;
    return insert(std::move(account)).id;
}

void AuthModule::upgradeGuest(const QString& id, const QString& email, const QString& username,
                              const QString& password) {
    CoreAccount* guest = account(id);
    if (!guest)
        return;
    // The copy goes back through insert() so that the new address also enters the e-mail index.
    // The id stays the same, so refresh tokens given to the guest go on working and now yield the
    // full account.
    CoreAccount upgraded = *guest;
    upgraded.guest = false;
    upgraded.email = email;
    upgraded.username = username;
    upgraded.password = password.isEmpty() ? StoredPassword{} : StoredPassword::of(password);
    upgraded.emailVerified = password.isEmpty(); // a provider vouches for its address
    insert(std::move(upgraded));
}

Json AuthModule::sessionOf(const QString& id) {
    return issue(*account(id));
}

Json AuthModule::issue(const CoreAccount& account) {
    Json claims = {{"sub", account.id.toStdString()}, {"guest", account.guest}};
    if (!account.email.isEmpty())
        claims["email"] = account.email.toStdString();
    // Read once, so "exp" is exactly one lifetime after "iat": at second 1000 with a lifetime of
    // 900, the token expires at 1900.
    const qint64 now = _now();
    claims["iat"] = now;
    claims["exp"] = now + _lifetimeSeconds;
    claims["jti"] = randomToken().toStdString(); // every pair differs, even within one second

    const QString refreshToken = randomToken();
    // Only the id is kept, so a later refresh reads the account as it is then, with any new name
    // or address.
    _refreshTokens.insert(refreshToken, account.id);
    if (!_accounts.contains(account.id))
        _accounts.insert(account.id, account);
    Json user = {{"id", account.id.toStdString()}, {"guest", account.guest}, {"email_verified", account.emailVerified}};
    if (!account.email.isEmpty())
        user["email"] = account.email.toStdString();
    if (!account.username.isEmpty())
        user["username"] = account.username.toStdString();
    return {{"access_token", _tokens.mint(claims).toStdString()},
            {"refresh_token", refreshToken.toStdString()},
            {"user", user}};
}

Json AuthModule::signIn(const QString& email) {
    if (CoreAccount* found = accountByEmail(email))
        return issue(*found);
    return issue(insert(newCoreAccount(newAccountId(), email)));
}

Json AuthModule::signInAccount(const QString& userId) {
    if (CoreAccount* found = account(userId))
        return issue(*found);
    // The new account has just the given id and no e-mail, so accountByEmail() won't find it.
    return issue(insert(newCoreAccount(userId)));
}

Json AuthModule::signInGuest() {
    CoreAccount guest = newCoreAccount(newAccountId());
    guest.guest = true;
    // Others see a guest by a name of its own, not by its account id.
    guest.username = QStringLiteral("guest_") + guest.id.left(8);
    return issue(insert(std::move(guest)));
}

std::optional<Json> AuthModule::claimsOf(const QString& accessToken) const {
    std::optional<Json> claims = _tokens.verify(accessToken, _now());
    // The issuer checks the token with its own keys and clock, so setTimeSource() on this module
    // doesn't affect those tokens.
    if (!claims && _issuer)
        claims = _issuer->claimsOf(accessToken);
    return claims;
}

std::optional<Json> AuthModule::authenticate(const QHttpServerRequest& request) const {
    const std::optional<QByteArray> header = headerValue(request, "Authorization");
    if (!header || !header->startsWith("Bearer "))
        return std::nullopt;
    // Skips the seven characters of "Bearer ", the space included.
    return claimsOf(QString::fromLatin1(header->mid(7)));
}

std::optional<QString> AuthModule::accountIdByEmail(const QString& email) const {
    const auto id = _idsByEmail.constFind(email.trimmed().toLower());
    if (id == _idsByEmail.constEnd())
        return std::nullopt;
    return *id;
}

} // namespace belmiq::devserver
