/*
 * Prepares the values that open a provider's browser sign-in with PKCE: random hexadecimal text,
 * the challenge hashed from a verifier, and the authorization address that carries the challenge.
 * Nothing is stored here, so the caller has to keep the verifier and the state for the steps that
 * follow.
 */
#include "features/auth/services/sso_pkce.h"

#include <QCryptographicHash>
#include <QRandomGenerator>
#include <QUrlQuery>

namespace belmiq {

QString generateSsoNonce() {
    static constexpr char kHexDigits[] = "0123456789abcdef";
    QString nonce;
    nonce.reserve(32);
    // Each digit carries 4 random bits, so 32 of them give 128. bounded(16) yields 0 to 15, which
    // never reaches the array's closing null.
    for (int i = 0; i < 32; ++i)
        nonce.append(QLatin1Char(kHexDigits[QRandomGenerator::system()->bounded(16)]));
    return nonce;
}

QString pkceCodeChallenge(const QString& verifier) {
    return QString::fromLatin1(QCryptographicHash::hash(verifier.toLatin1(), QCryptographicHash::Sha256)
                                   .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

QUrl ssoAuthorizationUrl(const QUrl& endpoint, const QString& clientId, const QString& redirectUri,
                         const QString& codeChallenge, const QString& state) {
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("client_id"), clientId);
    query.addQueryItem(QStringLiteral("redirect_uri"), redirectUri);
    query.addQueryItem(QStringLiteral("response_type"), QStringLiteral("code"));
    query.addQueryItem(QStringLiteral("scope"), QStringLiteral("openid email profile"));
    query.addQueryItem(QStringLiteral("code_challenge"), codeChallenge);
    query.addQueryItem(QStringLiteral("code_challenge_method"), QStringLiteral("S256"));
    query.addQueryItem(QStringLiteral("state"), state);
    QUrl url(endpoint);
    // Replaces a query the endpoint may already have. The text is percent-encoded by now, hence
    // strict parsing without repairs.
    url.setQuery(query.query(QUrl::FullyEncoded), QUrl::StrictMode);
    return url;
}

} // namespace belmiq
