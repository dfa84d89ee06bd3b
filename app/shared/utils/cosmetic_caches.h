#pragma once

#include "core/models/cosmetic_cache_hooks.h"

#include <QMetaObject>

namespace belmiq {

class TokenManager;

// How many people each per-user cosmetic cache remembers at most; the least recently used go
// first, so a long session of member lists cannot grow them without end.
inline constexpr qsizetype kCosmeticCacheUsers = 4096;

// The cosmetic caches that reading profiles feeds: hat tints, worn weapons, worn banners and clan
// tags, and the global hat catalogue. They hold what other people wear, so they are bounded; all
// but the clan tags are forgotten when the user signs out.
class CosmeticCaches : public CosmeticCacheHooks {
public:
    // Installs the caches as the records' hooks and clears them at every sign-out of `session`.
    static void install(TokenManager& session);

    void rememberHatTint(const QString& userId, const std::optional<QString>& accent,
                         const std::optional<QString>& secondary) override;
    void rememberWeapon(const QString& userId, const Json& value) override;
    void rememberBanner(const QString& userId, const Json& value) override;
    void rememberKingsSwordVariant(const std::optional<QString>& variant) override;
    void rememberAvatarUrl(const QString& userId, const std::optional<QString>& avatarUrl) override;
    void rememberAvatarAnimation(const QString& userId, const Json& value) override;
    void rememberClan(const QString& userId, const Json& profile) override;
    std::optional<QString> resolveGlobalHat(const Json& value) const override;
    std::optional<QString> resolveBanner(const Json& value) const override;

    static void clear();
};

} // namespace belmiq
