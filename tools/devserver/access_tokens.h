#pragma once

#include "tools/devserver/demo_state.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace belmiq::devserver {

// JWT-shaped access tokens signed with HMAC-SHA256 under a key made at start, or under the
// key given.
class AccessTokens {
public:
    AccessTokens();
    explicit AccessTokens(QByteArray key);

    QString mint(const Json& claims) const;
    // The claims of a token with a valid signature whose "exp" lies after `nowSeconds`.
    std::optional<Json> verify(const QString& token, qint64 nowSeconds) const;

private:
    QByteArray sign(const QByteArray& signingInput) const;

    QByteArray _key;
};

} // namespace belmiq::devserver
