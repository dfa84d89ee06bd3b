/*
 * Passes cosmetic values found in profiles and bot records on to one replaceable set of hooks.
 * feedCosmeticCaches and applyBotClans ask instance() for the hooks on each call, so a set
 * installed later receives the calls that follow but not the values handed out before. The base
 * class methods have empty bodies or return none, which lets profiles be read before anything is
 * installed.
 */
#include "core/models/cosmetic_cache_hooks.h"

#include "core/models/record_reading.h"

namespace belmiq {

namespace {

// Whoever installs hooks must keep them alive until they are replaced or reset with nullptr,
// because instance() dereferences this pointer.
CosmeticCacheHooks* installedHooks = nullptr;

} // namespace

CosmeticCacheHooks& CosmeticCacheHooks::instance() {
    static CosmeticCacheHooks fallback;
    return installedHooks ? *installedHooks : fallback;
}

void CosmeticCacheHooks::setInstance(CosmeticCacheHooks* hooks) {
    installedHooks = hooks;
}

void CosmeticCacheHooks::rememberHatTint(const QString&, const std::optional<QString>&, const std::optional<QString>&) {}
void CosmeticCacheHooks::rememberWeapon(const QString&, const Json&) {}
void CosmeticCacheHooks::rememberBanner(const QString&, const Json&) {}
void CosmeticCacheHooks::rememberAvatarUrl(const QString&, const std::optional<QString>&) {}
void CosmeticCacheHooks::rememberAvatarAnimation(const QString&, const Json&) {}
void CosmeticCacheHooks::rememberClan(const QString&, const Json&) {}
void CosmeticCacheHooks::rememberKingsSwordVariant(const std::optional<QString>&) {}

std::optional<QString> CosmeticCacheHooks::resolveGlobalHat(const Json&) const {
    return std::nullopt;
}

std::optional<QString> CosmeticCacheHooks::resolveBanner(const Json&) const {
    return std::nullopt;
}

// The hasKey tests separate an absent key, which makes no call, from a key sent as null, which is
// passed on. The avatar address has no such test, so its hook is called for each profile, with
// none when there is no address.
void feedCosmeticCaches(const QString& userId, const JsonReader& profile, ClanCache clan) {
    CosmeticCacheHooks& hooks = CosmeticCacheHooks::instance();
    if (hasKey(profile, "accent_color"))
        hooks.rememberHatTint(userId, profile.optText("accent_color"), profile.optText("accent_secondary"));
    if (hasKey(profile, "worn_weapon_id"))
        hooks.rememberWeapon(userId, rawMember(profile, "worn_weapon_id"));
    if (hasKey(profile, "worn_banner_id"))
        hooks.rememberBanner(userId, rawMember(profile, "worn_banner_id"));
    hooks.rememberAvatarUrl(userId, profile.optText("avatar_url"));
    if (hasKey(profile, "avatar_animated_until"))
        hooks.rememberAvatarAnimation(userId, rawMember(profile, "avatar_animated_until"));
    if (clan == ClanCache::feed)
        hooks.rememberClan(userId, profile.json());
}

void applyBotClans(const QStringList& botIds, const Json& clans) {
    CosmeticCacheHooks& hooks = CosmeticCacheHooks::instance();
    for (const QString& botId : botIds) {
        if (botId.isEmpty())
            continue;
        // When `clans` is not an object, each bot counts as unknown. An entry that is not an
        // object, such as a number, is treated the same way, because value() below needs an
        // object. Unknown bots still get both calls, with an empty object and null.
        const auto record = clans.is_object() ? clans.find(botId.toStdString()) : clans.end();
        const bool known = record != clans.end() && record->is_object();
        // A bot record reads like a profile: its "clan_tag" is the clan it wears.
        hooks.rememberClan(botId, known ? *record : Json::object());
        hooks.rememberBanner(botId, known ? record->value("worn_banner_id", Json()) : Json());
    }
}

} // namespace belmiq
