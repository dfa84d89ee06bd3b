/*
 * Keeps a bounded, process-wide map from user id to worn tag, filled by rememberClan() and read by
 * the lookups.
 */
#include "shared/clans/clan_cache.h"

#include "core/cache/lru_cache.h"
#include "shared/utils/cosmetic_caches.h"

namespace belmiq {

namespace {

LruCache<QString, std::optional<ClanTag>>& wornClans() {
    static LruCache<QString, std::optional<ClanTag>> clans(kCosmeticCacheUsers);
    return clans;
}

} // namespace

void rememberClan(const QString& userId, const Json& profile) {
    if (userId.isEmpty() || !profile.is_object() || !profile.contains("clan_tag"))
        return;
    // An absent or invalid tag is stored too, as an empty optional, so it overwrites an older tag.
    wornClans().put(userId, ClanTag::fromProfile(profile));
}

std::optional<ClanTag> clanOf(const std::optional<QString>& userId) {
    if (!userId)
        return std::nullopt;
    // The cache answers an optional of an optional; this folds "not cached" and "cached as wearing
    // none" into one empty result.
    return wornClans().get(*userId).value_or(std::nullopt);
}

std::optional<ClanTag> clanFor(const QString& userId, const Json* profile) {
    if (profile && profile->is_object() && profile->contains("clan_tag"))
        return ClanTag::fromProfile(*profile);
    return clanOf(userId);
}

std::optional<ClanTag> clanForMember(const QString& userId, const Json* profile, bool isBot) {
    return isBot ? clanOf(userId) : clanFor(userId, profile);
}

} // namespace belmiq
