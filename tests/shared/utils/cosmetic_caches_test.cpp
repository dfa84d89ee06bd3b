/*
 * Follows a profile into the per-user cosmetic caches and out again. Installing the hooks on a
 * session makes profile parsing fill the hat, weapon, banner and clan caches, and the session's
 * sign-out signal clears the personal ones. The hooks and caches are global, so the test ends by
 * taking the hooks down.
 */
#include "shared/utils/cosmetic_caches.h"

#include "core/api/token_manager.h"
#include "core/models/user.h"
#include "shared/banners/banner_catalog.h"
#include "shared/clans/clan_cache.h"
#include "shared/hats/hat_tints.h"
#include "shared/weapons/weapon_catalog.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

using namespace belmiq;

namespace {

TEST(CosmeticCaches, ProfilesFillThemAndSignOutClearsThem) {
    TokenManager session;
    CosmeticCaches::install(session);
    const Json profile = {{"id", "u1"},
                          {"username", "ann"},
                          {"accent_color", "#ff0000"},
                          {"worn_weapon_id", "axe"},
                          {"worn_banner_id", "stars"},
                          {"worn_hat_id", "viking"},
                          {"clan_tag", "NRD"},
                          {"clan_server_name", "North Road"}};
    // The returned user is dropped on purpose: parsing alone has to fill the caches, through the
    // hooks installed above.
    User::fromJson(profile);
    EXPECT_EQ(hatTintOf(QStringLiteral("u1"))->accent, QColor(0xFFFF0000));
    EXPECT_EQ(weaponOf(QStringLiteral("u1")), "axe");
    EXPECT_EQ(bannerOf(QStringLiteral("u1")), "stars");
    EXPECT_EQ(clanOf(QStringLiteral("u1")), (ClanTag{"NRD", "", "North Road"}));
    EXPECT_EQ(CosmeticCacheHooks::instance().resolveGlobalHat("viking"), "viking");
    // What the rewards services hand down through the hooks.
    EXPECT_EQ(CosmeticCacheHooks::instance().resolveBanner("stars"), "stars");
    EXPECT_EQ(CosmeticCacheHooks::instance().resolveBanner("no-such-banner"), std::nullopt);
    CosmeticCacheHooks::instance().rememberKingsSwordVariant(QStringLiteral("gold"));
    EXPECT_EQ(kingsSwordVariant(), "gold");

    // Signing in must leave the entries alone; the banner is still known afterwards. The clearing
    // belongs to the unauthenticated state that follows.
    emit session.authStateChanged(AuthStatus::authenticated);
    EXPECT_TRUE(bannerKnown(QStringLiteral("u1")));
    emit session.authStateChanged(AuthStatus::unauthenticated);
    // A forgotten hat tint reads as the default one, whereas a forgotten weapon reads as no value.
    EXPECT_EQ(hatTintOf(QStringLiteral("u1")), defaultHatTint());
    EXPECT_EQ(weaponOf(QStringLiteral("u1")), std::nullopt);
    EXPECT_FALSE(bannerKnown(QStringLiteral("u1")));
    EXPECT_EQ(clanOf(QStringLiteral("u1"))->tag, "NRD") << "a worn tag is public: signing out keeps it";

    CosmeticCacheHooks::setInstance(nullptr);
    // Delivers the queued calls still waiting on the banner notifier, so none is left over to run
    // during a later test.
    QCoreApplication::sendPostedEvents(&bannerChanges(), QEvent::MetaCall);
}

} // namespace
