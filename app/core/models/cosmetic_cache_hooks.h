#pragma once

#include "core/utils/json.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace belmiq {

// The per-user cosmetic caches (worn hat tints, weapons, banners, avatar owners and animations,
// clan tags) that reading a profile feeds, and the global hat catalogue. The cosmetics feature
// installs its caches at start-up; until then every call does nothing and no hat resolves.
// Raw values are handed on as received (JSON null for a key sent as null).
class CosmeticCacheHooks {
public:
    virtual ~CosmeticCacheHooks() = default;

    static CosmeticCacheHooks& instance();
    // Not owning; nullptr restores the hooks that do nothing.
    static void setInstance(CosmeticCacheHooks* hooks);

    virtual void rememberHatTint(const QString& userId, const std::optional<QString>& accent,
                                 const std::optional<QString>& secondary);
    virtual void rememberWeapon(const QString& userId, const Json& value);
    virtual void rememberBanner(const QString& userId, const Json& value);
    virtual void rememberAvatarUrl(const QString& userId, const std::optional<QString>& avatarUrl);
    virtual void rememberAvatarAnimation(const QString& userId, const Json& value);
    // `profile` is the whole profile object.
    virtual void rememberClan(const QString& userId, const Json& profile);
    // The king's sword art the rewards chose; blank leaves the previous choice.
    virtual void rememberKingsSwordVariant(const std::optional<QString>& variant);
    // The value when it names a hat of the global catalogue, else none.
    virtual std::optional<QString> resolveGlobalHat(const Json& value) const;
    // The value when it names a banner of the catalogue, else none.
    virtual std::optional<QString> resolveBanner(const Json& value) const;
};

enum class ClanCache { skip, feed };

// Feeds the caches from a profile object that has been read without error, keyed by `userId`:
// the hat tint when "accent_color" is present (null included), the weapon and banner when their
// keys are present, always the avatar owner, the avatar animation when present, and (with
// ClanCache::feed) the clan.
void feedCosmeticCaches(const QString& userId, const JsonReader& profile, ClanCache clan);

// Records the clan and worn banner of each bot in `botIds` (empty ids skipped) from its record
// in `clans` (by bot id); a bot without a record wears neither.
void applyBotClans(const QStringList& botIds, const Json& clans);

} // namespace belmiq
