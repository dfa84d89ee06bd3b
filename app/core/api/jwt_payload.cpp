/*
 * Reads claims out of a token and judges from its "exp" claim whether it is about to expire.
 * Malformed tokens end as none in decode, so the claim readers can rely on holding a JSON object.
 * Each reader still checks the claim's type and treats a wrong one like a missing claim.
 */
#include "core/api/jwt_payload.h"

#include <QByteArray>
#include <algorithm>

namespace belmiq {

namespace {
constexpr qint64 kExpiryMarginSeconds = 60;
}

std::optional<JwtPayload> JwtPayload::decode(const QString& token) {
    const QStringList parts = token.split(QLatin1Char('.'));
    if (parts.size() != 3)
        return std::nullopt;
    QByteArray encoded = parts[1].toLatin1();
    // A part of 10 characters gets two signs to reach 12.
    while (encoded.size() % 4 != 0)
        encoded.append('=');
    const auto decoded = QByteArray::fromBase64Encoding(
        encoded, QByteArray::Base64UrlEncoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    try {
        Json claims = parseJson(*decoded);
        if (!claims.is_object())
            return std::nullopt;
        return JwtPayload(std::move(claims));
    } catch (const JsonFormatError&) {
        return std::nullopt;
    }
}

std::optional<QString> JwtPayload::text(const char* claim) const {
    const auto it = _claims.find(claim);
    if (it == _claims.end() || !it->is_string())
        return std::nullopt;
    return jsonToQString(*it);
}

std::optional<QString> JwtPayload::subject() const {
    return text("sub");
}

std::optional<QString> JwtPayload::email() const {
    return text("email");
}

bool JwtPayload::isGuest() const {
    const auto it = _claims.find("guest");
    return it != _claims.end() && it->is_boolean() && it->get<bool>();
}

std::optional<qint64> JwtPayload::expiresAt() const {
    const auto it = _claims.find("exp");
    if (it == _claims.end() || !it->is_number())
        return std::nullopt;
    return jsonLooseInt(*it);
}

bool isExpiringSoon(const QString& token, qint64 nowSeconds, std::optional<qint64> arrivedAtSeconds) {
    const auto payload = JwtPayload::decode(token);
    const auto expiry = payload ? payload->expiresAt() : std::nullopt;
    // A token that does not decode ends here too and counts as not expiring.
    if (!expiry)
        return false;
    // Arrival at 1000 and expiry at 1040 give a margin of 20, so the token counts as expiring from
    // 1020. A life of 300 s gives 150, cut to 60; an expiry before the arrival gives 0.
    const qint64 margin = arrivedAtSeconds
                              ? std::clamp((*expiry - *arrivedAtSeconds) / 2, qint64(0), kExpiryMarginSeconds)
                              : kExpiryMarginSeconds;
    return nowSeconds + margin >= *expiry;
}

} // namespace belmiq
