/*
 * Builds and checks three-part tokens: header, claims and signature, each in unpadded base64url
 * and joined by dots. mint and verify share sign and the one key, so a token verifies only under
 * the key that signed it.
 */
#include "tools/devserver/access_tokens.h"

#include <QList>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>

namespace belmiq::devserver {

namespace {

// Signatures are compared as text, so both sides need this same form: a 32-byte digest gives 43
// characters, without the closing '='.
constexpr auto kBase64Url = QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals;

QByteArray encodePart(const Json& value) {
    return QByteArray::fromStdString(value.dump()).toBase64(kBase64Url);
}

} // namespace

AccessTokens::AccessTokens() {
    _key.resize(32);
    QRandomGenerator::system()->generate(_key.begin(), _key.end());
}

AccessTokens::AccessTokens(QByteArray key)
    : _key(std::move(key)) {}

QByteArray AccessTokens::sign(const QByteArray& signingInput) const {
    return QMessageAuthenticationCode::hash(signingInput, _key, QCryptographicHash::Sha256).toBase64(kBase64Url);
}

QString AccessTokens::mint(const Json& claims) const {
    const QByteArray signingInput = encodePart({{"alg", "HS256"}, {"typ", "JWT"}}) + '.' + encodePart(claims);
    return QString::fromLatin1(signingInput + '.' + sign(signingInput));
}

std::optional<Json> AccessTokens::verify(const QString& token, qint64 nowSeconds) const {
    const QList<QByteArray> parts = token.toLatin1().split('.');
    // The size test must come first, since the parts are indexed next.
    if (parts.size() != 3 || sign(parts[0] + '.' + parts[1]) != parts[2])
        return std::nullopt;
    const QByteArray payload = QByteArray::fromBase64(parts[1], QByteArray::Base64UrlEncoding);
    const Json claims = Json::parse(payload.toStdString(), nullptr, false);
    // A token whose "exp" is 100 passes at 99 and is refused at 100.
    if (!claims.is_object() || !claims.contains("exp") || !claims["exp"].is_number_integer() ||
        claims["exp"].get<qint64>() <= nowSeconds)
        return std::nullopt;
    return claims;
}

} // namespace belmiq::devserver
