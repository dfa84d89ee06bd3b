#pragma once

#include <QString>
#include <QUrl>

namespace belmiq {

// 32 lower-case hexadecimal digits from the system's secure random generator.
QString generateSsoNonce();

// The S256 code challenge of a PKCE verifier: Base64url of its SHA-256, without padding.
QString pkceCodeChallenge(const QString& verifier);

// The provider's authorization page for the code flow with PKCE, query keys in the order the
// provider documents them.
QUrl ssoAuthorizationUrl(const QUrl& endpoint, const QString& clientId, const QString& redirectUri,
                         const QString& codeChallenge, const QString& state);

} // namespace belmiq
