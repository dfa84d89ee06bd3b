/*
 * Decides which hat a person wears from JSON records and keeps the colours that other people's
 * hats are painted in. The resolvers treat missing or wrongly typed fields as absent. Colours
 * enter through rememberHatTint, stay in one bounded cache keyed by user id, and are read back by
 * hatTintOf.
 */
#include "shared/hats/hat_tints.h"

#include "core/cache/lru_cache.h"
#include "core/models/member.h"
#include "core/models/record_context.h"
#include "shared/hats/hat_catalog.h"
#include "shared/utils/cosmetic_caches.h"

#include <QRegularExpression>

namespace belmiq {

namespace {

// Created on first use. When the cache is full, the least recently used person drops out and
// hatTintOf gives the default tint for them again.
LruCache<QString, HatTint>& hatTintCache() {
    static LruCache<QString, HatTint> tints(kCosmeticCacheUsers);
    return tints;
}

// An empty string stays a value and does not become none, since legacyResolveWornHat tells "" from
// no choice.
std::optional<QString> jsonTextOrNone(const Json& value) {
    if (!value.is_string())
        return std::nullopt;
    return jsonToQString(value);
}

// The pointer leads into object, so it is valid only while that object lives unchanged.
const Json* jsonMember(const Json& object, const char* key) {
    if (!object.is_object())
        return nullptr;
    const auto found = object.find(key);
    return found == object.end() ? nullptr : &*found;
}

} // namespace

QString HatTint::toString() const {
    return QStringLiteral("HatTint(%1, %2)").arg(accent.name(QColor::HexRgb), second.name(QColor::HexRgb));
}

size_t qHash(const HatTint& tint, size_t seed) {
    return qHashMulti(seed, tint.accent.rgba(), tint.second.rgba());
}

HatTint defaultHatTint() {
    return {QColor(0xFF8445EE), QColor(0xFF0ABCEA)};
}

std::optional<QString> resolveGlobalHat(const Json& value) {
    const std::optional<QString> id = jsonTextOrNone(value);
    return hatById(id) ? id : std::nullopt;
}

std::optional<QString> resolveHatFromProfile(const Json& profile) {
    const Json* worn = jsonMember(profile, "worn_hat_id");
    return worn ? resolveGlobalHat(*worn) : std::nullopt;
}

std::optional<QString> legacyResolveWornHat(const QList<Role>& roles, const Json& wornHatId) {
    return legacyResolveWornHat(roles, jsonTextOrNone(wornHatId));
}

std::optional<QString> resolveWornHatFromMember(const Json& member) {
    if (const Json* profile = jsonMember(member, "profiles")) {
        if (auto global = resolveHatFromProfile(*profile))
            return global;
    }
    QList<Role> roles;
    // Entries that are not objects or do not parse are skipped one by one, so a bad role does not
    // cost the member the hats of the others.
    if (const Json* list = jsonMember(member, "roles"); list && list->is_array()) {
        for (const Json& entry : *list) {
            if (!entry.is_object())
                continue;
            try {
                roles.append(Role::fromJson(entry));
            } catch (const JsonFormatError&) {
                // A role that does not read grants nothing.
            }
        }
    }
    const Json* worn = jsonMember(member, "worn_hat_id");
    // A missing key is passed on as JSON null, which is not text and so counts as no choice.
    return legacyResolveWornHat(roles, worn ? *worn : Json());
}

std::optional<QColor> parseAccentColor(const std::optional<QString>& text) {
    static const QRegularExpression hexColour(QStringLiteral("^#[0-9a-fA-F]{6}$"));
    if (!text || !hexColour.match(*text).hasMatch())
        return std::nullopt;
    // The pattern has already ensured six hex digits, so toUInt cannot fail: "#0ABCEA" gives
    // 0xFF0ABCEA.
    return QColor(QRgb(0xFF000000u | text->mid(1).toUInt(nullptr, 16)));
}

std::optional<QColor> parseAccentColor(const Json& value) {
    return parseAccentColor(jsonTextOrNone(value));
}

void rememberHatTint(const QString& userId, const std::optional<QString>& accent,
                     const std::optional<QString>& second) {
    if (userId.isEmpty())
        return;
    const std::optional<QColor> parsedAccent = parseAccentColor(accent);
    if (!parsedAccent) {
        hatTintCache().remove(userId);
        return;
    }
    // Without a valid second colour the accent serves for both.
    hatTintCache().put(userId, HatTint{*parsedAccent, parseAccentColor(second).value_or(*parsedAccent)});
}

std::optional<HatTint> hatTintOf(const std::optional<QString>& userId) {
    if (!userId || userId->isEmpty() || *userId == RecordContext::instance().signedInUserId())
        return std::nullopt;
    return hatTintCache().get(*userId).value_or(defaultHatTint());
}

void clearHatTints() {
    hatTintCache().clear();
}

} // namespace belmiq
