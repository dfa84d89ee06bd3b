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
    QByteArray bytes(24, Qt::Uninitialized);
    QRandomGenerator::system()->generate(bytes.begin(), bytes.end());
    return QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

qint64 nowSeconds() {
    return QDateTime::currentSecsSinceEpoch();
}

} // namespace

AuthModule::AuthModule(qint64 tokenLifetimeSeconds, int refreshDelayMs, QObject* parent)
    : QObject(parent), _lifetimeSeconds(tokenLifetimeSeconds) {
    _refresh.delayMs = refreshDelayMs;
}

void AuthModule::addRoutes(QHttpServer& http) {
    http.route("/auth/login", QHttpServerRequest::Method::Post, [this](const QHttpServerRequest& request) {
        const Json body = jsonBody(request);
        const QString email = textMember(body, "email").trimmed();
        const QString password = textMember(body, "password");
        if (email.isEmpty() || password.isEmpty())
            return errorResponse(Status::BadRequest, QStringLiteral("email and password are required"));
        return jsonResponse(signIn(email));
    });
    http.route("/auth/guest", QHttpServerRequest::Method::Post,
               [this](const QHttpServerRequest&) { return jsonResponse(signInGuest()); });
    http.route("/auth/refresh", QHttpServerRequest::Method::Post,
               [this](const QHttpServerRequest& request, QHttpServerResponder&& responder) {
                   ++_refreshRequests;
                   if (_refresh.delayMs <= 0) {
                       refresh(request.body()).write(std::move(responder));
                       return;
                   }
                   auto held = std::make_shared<QHttpServerResponder>(std::move(responder));
                   QTimer::singleShot(_refresh.delayMs, this, [this, held, body = request.body()] {
                       refresh(body).write(std::move(*held));
                   });
               });
}

QHttpServerResponse AuthModule::refresh(const QByteArray& body) {
    if (_refresh.throttleCount > 0) {
        --_refresh.throttleCount;
        QHttpServerResponse response = errorResponse(Status::TooManyRequests, QStringLiteral("too many refreshes"));
        if (_refresh.retryAfterSeconds)
            response.setHeader("Retry-After", QByteArray::number(*_refresh.retryAfterSeconds));
        return response;
    }
    const Json request = Json::parse(body.toStdString(), nullptr, false);
    const QString token = request.is_object() ? textMember(request, "refresh_token") : QString();
    if (_refresh.refuse || !_refreshTokens.contains(token))
        return errorResponse(Status::Unauthorized, QStringLiteral("invalid refresh token"));
    const Account account = _refreshTokens.take(token);
    return jsonResponse(issue(account));
}

Json AuthModule::issue(const Account& account) {
    Json claims = {{"sub", account.id.toStdString()}, {"guest", account.guest}};
    if (!account.email.isEmpty())
        claims["email"] = account.email.toStdString();
    const qint64 now = nowSeconds();
    claims["iat"] = now;
    claims["exp"] = now + _lifetimeSeconds;
    claims["jti"] = randomToken().toStdString(); // every pair differs, even within one second

    const QString refreshToken = randomToken();
    _refreshTokens.insert(refreshToken, account);
    Json user = {{"id", account.id.toStdString()}, {"guest", account.guest}};
    if (!account.email.isEmpty())
        user["email"] = account.email.toStdString();
    return {{"access_token", _tokens.mint(claims).toStdString()},
            {"refresh_token", refreshToken.toStdString()},
            {"user", user}};
}

Json AuthModule::signIn(const QString& email) {
    auto it = _accountsByEmail.find(email);
    if (it == _accountsByEmail.end())
        it = _accountsByEmail.insert(email, Account{QUuid::createUuid().toString(QUuid::WithoutBraces), email, false});
    return issue(*it);
}

Json AuthModule::signInAccount(const QString& userId) {
    return issue(Account{userId, QString(), false});
}

Json AuthModule::signInGuest() {
    return issue(Account{QUuid::createUuid().toString(QUuid::WithoutBraces), QString(), true});
}

std::optional<Json> AuthModule::claimsOf(const QString& accessToken) const {
    std::optional<Json> claims = _tokens.verify(accessToken, nowSeconds());
    if (!claims && _issuer)
        claims = _issuer->claimsOf(accessToken);
    return claims;
}

std::optional<Json> AuthModule::authenticate(const QHttpServerRequest& request) const {
    const std::optional<QByteArray> header = headerValue(request, "Authorization");
    if (!header || !header->startsWith("Bearer "))
        return std::nullopt;
    return claimsOf(QString::fromLatin1(header->mid(7)));
}

} // namespace belmiq::devserver
