/*
 * Answers the devserver's account and single sign-on requests. A password form has to pass
 * refuseAccountForm before the account book changes, and the handlers that add an account or
 * change its identity then call recordProfile, so the shared profiles follow the book. Single
 * sign-on runs over three requests: authorize stores a grant under a fresh code, exchangeCode
 * trades that code for an id token, and providerSignIn or providerUpgrade trades the token for a
 * session. Both upgrade paths go through guestOf first, which yields either the guest or a
 * finished refusal.
 */
#include "tools/devserver/sign_in_routes.h"

#include "tools/devserver/http_helpers.h"

#include <QCryptographicHash>
#include <QHostAddress>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QUrl>
#include <QUrlQuery>

namespace belmiq::devserver {

namespace {

using Status = QHttpServerResponder::StatusCode;
using Method = QHttpServerRequest::Method;

// Serves both as authorization code and as id token. 18 bytes are 144 random bits and, being a
// multiple of 3, encode to exactly 24 characters; the URL alphabet lets the code travel in a query
// without escaping.
QString randomSignInCode() {
    QByteArray bytes(18, Qt::Uninitialized);
    QRandomGenerator::system()->generate(bytes.begin(), bytes.end());
    return QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

// The refusal of a registration or upgrade form, checked as the core server checks it.
std::optional<QHttpServerResponse> refuseAccountForm(AuthModule& auth, const QString& email, const QString& username,
                                                     const QString& password) {
    // Three to 32 ASCII letters, digits, dots, underscores or hyphens: "a.b" passes, "ab" does
    // not. The \z matches only at the very end, where $ would also accept a trailing newline.
    static const QRegularExpression usernamePattern(QStringLiteral("^[A-Za-z0-9._-]{3,32}\\z"));
    const qsizetype at = email.indexOf(u'@');
    // A missing @ gives -1 and a leading one gives 0, so the first test covers both; the second
    // refuses an address that ends at its first @. "a@" is refused and "a@b" passes, as nothing
    // more of the address is checked.
    if (at <= 0 || at == email.size() - 1)
        return refusalResponse(Status::BadRequest, "EMAIL_INVALID", QStringLiteral("Invalid email"), "email");
    if (!usernamePattern.match(username).hasMatch())
        return refusalResponse(Status::BadRequest, "USERNAME_INVALID", QStringLiteral("Invalid username"), "username");
    if (password.isEmpty())
        return refusalResponse(Status::BadRequest, "PASSWORD_REQUIRED", QStringLiteral("Password is required"), "password");
    // Sizes count UTF-16 units, and both bounds are allowed: 8 and 256 pass, 7 and 257 do not. The
    // empty password was caught above so that it gets its own code.
    if (password.size() < 8)
        return refusalResponse(Status::BadRequest, "PASSWORD_TOO_SHORT", QStringLiteral("Password is too short"), "password");
    if (password.size() > 256)
        return refusalResponse(Status::BadRequest, "PASSWORD_TOO_LONG", QStringLiteral("Password is too long"), "password");
    // The lookups come last, so a conflict is reported only for a form that is well formed. They
    // answer 409 where the checks above answer 400.
    if (auth.accountByEmail(email))
        return refusalResponse(Status::Conflict, "EMAIL_TAKEN", QStringLiteral("Email already registered"), "email");
    if (auth.usernameTaken(username))
        return refusalResponse(Status::Conflict, "USERNAME_TAKEN", QStringLiteral("Username already taken"), "username");
    return std::nullopt;
}

QString maskedEmail(const QString& email) {
    const qsizetype at = email.indexOf(u'@');
    return email.left(1) + QStringLiteral("***") + email.mid(at);
}

// The S256 transformation of PKCE: exchangeCode compares the result with the challenge that
// authorize stored. The 32-byte hash encodes to 43 characters; with padding left on, the
// comparison would fail for a client that follows the standard.
QString base64UrlSha256(const QString& text) {
    return QString::fromLatin1(QCryptographicHash::hash(text.toLatin1(), QCryptographicHash::Sha256)
                                   .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

} // namespace

// The handlers capture `this`, so this object has to live for as long as `http` can still serve
// requests.
void SignInRoutes::addRoutes(QHttpServer& http) {
    http.route("/auth/register", Method::Post,
               [this](const QHttpServerRequest& request) { return registerAccount(request); });
    http.route("/auth/guest", Method::Post, [this](const QHttpServerRequest& request) { return startGuest(request); });
    http.route("/auth/upgrade", Method::Post,
               [this](const QHttpServerRequest& request) { return upgradeWithPassword(request); });
    // The address is noted without looking for an account, and the answer is the same for a known
    // and an unknown one.
    http.route("/auth/resend-confirmation", Method::Post, [this](const QHttpServerRequest& request) {
        confirmationMails.append(textMember(jsonBody(request), "email"));
        return jsonResponse({{"sent", true}});
    });
    http.route("/auth/password-reset", Method::Post, [this](const QHttpServerRequest& request) {
        // A refused request returns before the append, so `resetMails` holds only the addresses
        // that were answered with "sent".
        if (resetStatus)
            return errorResponse(static_cast<Status>(*resetStatus), QStringLiteral("Too many reset requests"));
        resetMails.append(textMember(jsonBody(request), "email"));
        return jsonResponse({{"sent", true}});
    });
    http.route("/auth/change-password", Method::Post,
               [this](const QHttpServerRequest& request) { return changePassword(request); });
    http.route("/_sso/authorize", Method::Get, [this](const QHttpServerRequest& request) { return authorize(request); });
    http.route("/_sso/token", Method::Post, [this](const QHttpServerRequest& request) { return exchangeCode(request); });
    http.route("/auth/google", Method::Post, [this](const QHttpServerRequest& request) { return providerSignIn(request); });
    http.route("/auth/upgrade/google", Method::Post,
               [this](const QHttpServerRequest& request) { return providerUpgrade(request); });
}

// Copies the account into the shared profile of the same id, creating the profile if there is
// none. Other keys of an existing profile are kept. An empty email or username is not written, so
// an earlier value stays in place. Call it after the account has changed, since it copies the
// state of that moment.
void SignInRoutes::recordProfile(const CoreAccount& account) {
    Json& profile = _state.profiles[account.id.toStdString()];
    if (!profile.is_object())
        profile = Json::object();
    profile["is_guest"] = account.guest;
    profile["email_verified"] = account.emailVerified;
    if (!account.email.isEmpty())
        profile["email"] = account.email.toStdString();
    if (!account.username.isEmpty())
        profile["username"] = account.username.toStdString();
}

// An unknown address is ignored. The flag is set before recordProfile, which would otherwise copy
// the old value.
void SignInRoutes::confirmEmail(const QString& email) {
    if (CoreAccount* account = _auth.accountByEmail(email)) {
        account->emailVerified = true;
        recordProfile(*account);
    }
}

QHttpServerResponse SignInRoutes::registerAccount(const QHttpServerRequest& request) {
    const Json body = jsonBody(request);
    // Email and username are trimmed before they are checked and stored; the password is taken as
    // typed, so its spaces count.
    const QString email = textMember(body, "email").trimmed();
    const QString username = textMember(body, "username").trimmed();
    const QString password = textMember(body, "password");
    // The log entry is made before the checks, so refused forms are recorded too. It works on a
    // copy because the password must stay out of it.
    Json recorded = body;
    recorded.erase("password");
    registrations.push_back(recorded);
    if (std::optional<QHttpServerResponse> refusal = refuseAccountForm(_auth, email, username, password))
        return std::move(*refusal);
    // addAccount returns the new id, by which the stored account is fetched for its profile. The
    // answer holds no session, only the notice that the address has to be verified.
    recordProfile(*_auth.account(_auth.addAccount(email, username, password)));
    return jsonResponse({{"email_verification_required", true}}, Status::Created);
}

// The signed-in account's password, after the current one is checked.
QHttpServerResponse SignInRoutes::changePassword(const QHttpServerRequest& request) {
    const std::optional<Json> claims = _auth.authenticate(request);
    if (!claims)
        return errorResponse(Status::Unauthorized, QStringLiteral("invalid or expired token"));
    ++changePasswordRequests;
    CoreAccount* account = _auth.account(QString::fromStdString(claims->value("sub", "")));
    // A guest gets the same 404 as an id without an account; a guest gains a password through the
    // upgrade route instead.
    if (!account || account->guest)
        return errorResponse(Status::NotFound, QStringLiteral("no such account"));
    const Json body = jsonBody(request);
    const QString next = textMember(body, "new_password");
    // Tested before the comparison, so that an account without a password is pointed to the reset
    // link and not told that its current password is wrong.
    if (!account->password.isSet())
        return refusalResponse(Status::BadRequest, "PASSWORD_NOT_SET",
                               QStringLiteral("This account has no password yet; ask for a reset link"));
    if (!account->password.matches(textMember(body, "current_password")))
        return refusalResponse(Status::BadRequest, "INVALID_CURRENT_PASSWORD",
                               QStringLiteral("Current password is incorrect"), "current_password");
    // The same limits as in refuseAccountForm, but reported against the field "new_password" and
    // only after the current password matched.
    if (next.size() < 8)
        return refusalResponse(Status::BadRequest, "PASSWORD_TOO_SHORT",
                               QStringLiteral("Password is too short"), "new_password");
    if (next.size() > 256)
        return refusalResponse(Status::BadRequest, "PASSWORD_TOO_LONG",
                               QStringLiteral("Password is too long"), "new_password");
    // `account` points into the account book, so this assignment is the whole change. No
    // recordProfile follows, as a profile holds nothing about the password.
    account->password = StoredPassword::of(next);
    return jsonResponse({{"ok", true}});
}

QHttpServerResponse SignInRoutes::startGuest(const QHttpServerRequest& request) {
    // Noted before the rate limit is applied, so refused starts are recorded as well.
    guestStarts.push_back(jsonBody(request));
    if (guestRateLimit)
        return jsonResponse(*guestRateLimit, Status::TooManyRequests);
    Json session = _auth.signInGuest();
    // The session carries the new account's id under "user", which is how the account is found
    // again for its profile.
    recordProfile(*_auth.account(textMember(session["user"], "id")));
    return jsonResponse(session);
}

// A bad token gives 401, while a valid token of a registered or unknown account gives 400 with
// NOT_GUEST. When the variant holds a pointer, it is never null, so callers need only test for the
// response.
std::variant<CoreAccount*, QHttpServerResponse> SignInRoutes::guestOf(const QHttpServerRequest& request) {
    const std::optional<Json> claims = _auth.authenticate(request);
    if (!claims)
        return errorResponse(Status::Unauthorized, QStringLiteral("invalid or expired token"));
    CoreAccount* account = _auth.account(textMember(*claims, "sub"));
    if (!account || !account->guest)
        return refusalResponse(Status::BadRequest, "NOT_GUEST", QStringLiteral("This account is not a guest"));
    return account;
}

QHttpServerResponse SignInRoutes::upgradeWithPassword(const QHttpServerRequest& request) {
    auto guest = guestOf(request);
    // The refusal is moved out because QHttpServerResponse cannot be copied.
    if (auto* refusal = std::get_if<QHttpServerResponse>(&guest))
        return std::move(*refusal);
    const Json body = jsonBody(request);
    const QString email = textMember(body, "email").trimmed();
    const QString username = textMember(body, "username").trimmed();
    const QString password = textMember(body, "password");
    if (std::optional<QHttpServerResponse> refusal = refuseAccountForm(_auth, email, username, password))
        return std::move(*refusal);
    // The id is copied first, so that the account can be looked up afresh after the upgrade
    // instead of relying on the old pointer. The guest keeps its id, and with it its profile.
    const QString id = std::get<CoreAccount*>(guest)->id;
    _auth.upgradeGuest(id, email, username, password);
    recordProfile(*_auth.account(id));
    return jsonResponse({{"email_verification_required", true}});
}

// The stand-in provider's consent page: it consents at once and sends the browser back.
QHttpServerResponse SignInRoutes::authorize(const QHttpServerRequest& request) {
    const QUrlQuery query(request.url());
    const QString redirectUri = query.queryItemValue(QStringLiteral("redirect_uri"), QUrl::FullyDecoded);
    const QUrl redirect(redirectUri);
    if (query.queryItemValue(QStringLiteral("client_id")) != ssoClientId || !redirect.isValid() ||
        !QHostAddress(redirect.host()).isLoopback() || query.queryItemValue(QStringLiteral("response_type")) != u"code" ||
        query.queryItemValue(QStringLiteral("code_challenge_method")) != u"S256")
        return errorResponse(Status::BadRequest, QStringLiteral("invalid_request"));
    const QString code = randomSignInCode();
    // The grant keeps what the token request must repeat or prove. The e-mail is copied now, so a
    // later change of `ssoEmail` affects new codes only.
    _grants.insert(code, SsoGrant{ssoClientId, redirectUri, query.queryItemValue(QStringLiteral("code_challenge")),
                                  ssoEmail});
    QUrl back(redirect);
    QUrlQuery answer;
    answer.addQueryItem(QStringLiteral("code"), code);
    // The state goes back as it came, so that the client can match the answer to its own request.
    answer.addQueryItem(QStringLiteral("state"), query.queryItemValue(QStringLiteral("state"), QUrl::FullyDecoded));
    back.setQuery(answer);
    QHttpServerResponse response(QByteArray(), Status::Found);
    response.setHeader("Location", back.toEncoded());
    return response;
}

QHttpServerResponse SignInRoutes::exchangeCode(const QHttpServerRequest& request) {
    ++tokenRequests;
    const QUrlQuery form(QString::fromUtf8(request.body()));
    const auto field = [&form](const char* name) {
        return form.queryItemValue(QString::fromLatin1(name), QUrl::FullyDecoded);
    };
    // take removes the grant before anything is checked, so a code is spent even by an exchange
    // that fails. A second try with it gets invalid_grant.
    const std::optional<SsoGrant> grant = _grants.contains(field("code"))
                                              ? std::optional<SsoGrant>(_grants.take(field("code")))
                                              : std::nullopt;
    // The test for a missing grant has to stay first, as the later ones dereference it. Every
    // mismatch gets the same answer, which does not say what was wrong.
    if (!grant || field("grant_type") != u"authorization_code" || field("client_id") != grant->clientId ||
        field("client_secret") != ssoClientSecret || field("redirect_uri") != grant->redirectUri ||
        base64UrlSha256(field("code_verifier")) != grant->codeChallenge)
        return jsonResponse({{"error", "invalid_grant"}}, Status::BadRequest);
    // The id token is an opaque random key into `_providerTokens`, not a signed token that a
    // client could decode.
    const QString idToken = randomSignInCode();
    _providerTokens.insert(idToken, grant->email);
    return jsonResponse({{"id_token", idToken.toStdString()}, {"token_type", "Bearer"}});
}

QHttpServerResponse SignInRoutes::providerSignIn(const QHttpServerRequest& request) {
    // An unknown token yields an empty address. The lookup leaves the token in place, so a client
    // that providerUpgrade refused with ACCOUNT_EXISTS can still sign in here with the same one.
    const QString email = _providerTokens.value(textMember(jsonBody(request), "id_token"));
    if (email.isEmpty())
        return refusalResponse(Status::Unauthorized, "INVALID_TOKEN", QStringLiteral("The identity token is not valid"));
    // signIn has to leave an account under this address, because the lookup after it is
    // dereferenced.
    if (!_auth.accountByEmail(email))
        _auth.signIn(email);
    CoreAccount* account = _auth.accountByEmail(email);
    recordProfile(*account);
    return jsonResponse(_auth.sessionOf(account->id));
}

QHttpServerResponse SignInRoutes::providerUpgrade(const QHttpServerRequest& request) {
    auto guest = guestOf(request);
    if (auto* refusal = std::get_if<QHttpServerResponse>(&guest))
        return std::move(*refusal);
    const QString email = _providerTokens.value(textMember(jsonBody(request), "id_token"));
    if (email.isEmpty())
        return refusalResponse(Status::Unauthorized, "INVALID_TOKEN", QStringLiteral("The identity token is not valid"));
    // Checked before the upgrade, so the guest stays unchanged on a conflict. The masked address
    // hints at which account is meant without spelling it out.
    if (_auth.accountByEmail(email))
        return jsonResponse({{"error", "An account already uses this identity"},
                             {"code", "ACCOUNT_EXISTS"},
                             {"masked_email", maskedEmail(email).toStdString()}},
                            Status::Conflict);
    const QString id = std::get<CoreAccount*>(guest)->id;
    // The provider supplies an address only, so username and password go in empty. Unlike the
    // password upgrade, this one answers with a session for the same id at once.
    _auth.upgradeGuest(id, email, QString(), QString());
    recordProfile(*_auth.account(id));
    return jsonResponse(_auth.sessionOf(id));
}

} // namespace belmiq::devserver
