#pragma once

#include "core/utils/json.h"

#include <QString>

#include <optional>

namespace belmiq {

// The claims of a JSON Web Token, read without checking its signature (the server does that).
class JwtPayload {
public:
    // The payload of a token of exactly three dot-separated parts whose middle part is
    // base64url (padding optional) of a UTF-8 JSON object; anything else gives none.
    static std::optional<JwtPayload> decode(const QString& token);

    // "sub" and "email" when they are texts.
    std::optional<QString> subject() const;
    std::optional<QString> email() const;
    // True only for the literal true.
    bool isGuest() const;
    // "exp" in seconds since 1970, a real cut toward zero.
    std::optional<qint64> expiresAt() const;

private:
    explicit JwtPayload(Json claims) : _claims(std::move(claims)) {}
    std::optional<QString> text(const char* claim) const;

    Json _claims;
};

// Expiring soon: within 60 s of `nowSeconds` or past. A token without "exp" never expires.
// A token known to have arrived at `arrivedAtSeconds` counts as expiring only in the second
// half of the life it arrived with when that is shorter than two minutes: a server that hands
// out tokens living under a minute would otherwise be asked for a new one at every request.
bool isExpiringSoon(const QString& token, qint64 nowSeconds,
                    std::optional<qint64> arrivedAtSeconds = std::nullopt);

} // namespace belmiq
