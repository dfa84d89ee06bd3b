/*
 * Passes the profile readers' hook calls on to the free functions that own the separate cosmetic
 * caches, so this class holds no data itself. install() registers one shared instance and ties
 * clear() to the session's sign-out.
 */
#include "shared/utils/cosmetic_caches.h"

#include "core/api/token_manager.h"
#include "shared/avatar/avatar_animation.h"
#include "shared/banners/banner_catalog.h"
#include "shared/clans/clan_cache.h"
#include "shared/hats/hat_tints.h"
#include "shared/weapons/weapon_catalog.h"

namespace belmiq {

void CosmeticCaches::install(TokenManager& session) {
    // The hooks are given this object's address, so it has to outlive the call.
    static CosmeticCaches caches;
    static QMetaObject::Connection signOut;
    CosmeticCacheHooks::setInstance(&caches);
    // Without this a repeated install() would leave the previous connection working beside the new
    // one. On the first call the handle is empty and nothing is disconnected.
    QObject::disconnect(signOut);
    signOut = QObject::connect(&session, &TokenManager::authStateChanged, &session, [](AuthStatus status) {
        if (status == AuthStatus::unauthenticated)
            clear();
    });
}

void CosmeticCaches::rememberHatTint(const QString& userId, const std::optional<QString>& accent,
                                     const std::optional<QString>& secondary) {
    // The namespace qualifier selects the free function; the bare name would find this member
    // first and call itself without end. The same holds for the forwarding methods below.
    belmiq::rememberHatTint(userId, accent, secondary);
}

void CosmeticCaches::rememberWeapon(const QString& userId, const Json& value) {
    belmiq::rememberWeapon(userId, value);
}

void CosmeticCaches::rememberBanner(const QString& userId, const Json& value) {
    belmiq::rememberBanner(userId, value);
}

void CosmeticCaches::rememberKingsSwordVariant(const std::optional<QString>& variant) {
    belmiq::rememberKingsSwordVariant(variant);
}

void CosmeticCaches::rememberAvatarUrl(const QString& userId, const std::optional<QString>& avatarUrl) {
    belmiq::rememberAvatarUrl(userId, avatarUrl);
}

void CosmeticCaches::rememberAvatarAnimation(const QString& userId, const Json& value) {
    belmiq::rememberAvatarAnimation(userId, value);
}

void CosmeticCaches::rememberClan(const QString& userId, const Json& profile) {
    belmiq::rememberClan(userId, profile);
}

std::optional<QString> CosmeticCaches::resolveGlobalHat(const Json& value) const {
    return belmiq::resolveGlobalHat(value);
}

std::optional<QString> CosmeticCaches::resolveBanner(const Json& value) const {
    return belmiq::resolveBanner(value);
}

void CosmeticCaches::clear() {
    clearHatTints();
    clearWornWeapons();
    clearWornBanners();
}

} // namespace belmiq
