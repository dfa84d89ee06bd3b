/*
 * Checks the weapon catalogue, the weapon remembered per user, and the geometry and pictures drawn
 * from them. The king's sword depends on a global variant that changes its art and scale, so tests
 * set it through a guard object that restores the old value. Geometry is checked for a 40 px
 * avatar against fixed numbers.
 */
#include "shared/weapons/weapon_catalog.h"
#include "shared/weapons/weapon_art.h"
#include "shared/weapons/weapon_overlay.h"

#include <gtest/gtest.h>

#include <QPainter>

using namespace belmiq;

namespace {

// The expected geometry is written to four decimals, so rounding alone can shift a value by up to
// 0.00005.
constexpr double kPlacementTolerance = 1e-4;

// Sets the global variant for one scope. The previous value is saved in the initialiser list,
// before the body overwrites it, and put back on destruction, also when a failed assertion leaves
// the test early.
class KingsSwordVariant {
public:
    explicit KingsSwordVariant(const QString& variant) : _previous(kingsSwordVariant()) {
        rememberKingsSwordVariant(variant);
    }
    ~KingsSwordVariant() { rememberKingsSwordVariant(_previous); }

private:
    QString _previous;
};

void expectInsets(const CosmeticInsets& actual, const CosmeticInsets& expected) {
    EXPECT_NEAR(actual.left, expected.left, kPlacementTolerance);
    EXPECT_NEAR(actual.top, expected.top, kPlacementTolerance);
    EXPECT_NEAR(actual.right, expected.right, kPlacementTolerance);
    EXPECT_NEAR(actual.bottom, expected.bottom, kPlacementTolerance);
}

TEST(WeaponCatalog, HoldsTheTwelveWeapons) {
    const QList<Weapon>& weapons = weaponCatalog();
    // Stops the test on a mismatch, because reading the first and last entries of an empty list
    // would be undefined.
    ASSERT_EQ(weapons.size(), 12);
    EXPECT_EQ(weapons.front().id, "wooden_sword");
    EXPECT_EQ(weapons.back().id, "usurper_sword");
    EXPECT_EQ(weaponById(QStringLiteral("war_hammer"))->stats, (WeaponStats{14, 4, 4}));
    EXPECT_EQ(weaponDisplayName(*weaponById(QStringLiteral("kings_sword"))), "King's Sword");
    // Evaluated while compiling, so the stats lookup has to stay usable in constant expressions.
    static_assert(weaponStatsOf("spear") == WeaponStats{10, 9, 2});
}

TEST(WeaponCatalog, ResolvesExactIdsOnly) {
    for (const Json& value : {Json("Sword"), Json(""), Json(3), Json(nullptr)})
        EXPECT_EQ(resolveWeapon(value), std::nullopt) << value.dump();
    EXPECT_EQ(resolveWeapon("sword"), "sword");
}

TEST(WornWeapons, RememberWhatProfilesSay) {
    rememberWeapon(QStringLiteral("u1"), "axe");
    EXPECT_EQ(weaponOf(QStringLiteral("u1")), "axe");
    // An id that does not resolve erases the axe remembered before instead of leaving it in place.
    rememberWeapon(QStringLiteral("u1"), "Sword");
    EXPECT_EQ(weaponOf(QStringLiteral("u1")), std::nullopt);
    // An empty user id is not stored, so users without an id cannot share an entry.
    rememberWeapon(QString(), "axe");
    EXPECT_EQ(weaponOf(QString()), std::nullopt);
    rememberWeapon(QStringLiteral("u2"), "katana");
    clearWornWeapons();
    EXPECT_EQ(weaponOf(QStringLiteral("u2")), std::nullopt);
}

TEST(KingsSword, VariantChoosesArtAndScales) {
    const Weapon& sword = *weaponById(QStringLiteral("kings_sword"));
    struct Case {
        const char* variant;
        const char* art;
        double held, scale;
    };
    // "gold" has no picture of its own here and draws the regal one. "big" keeps the held scale of
    // 0.8 like "pink", but multiplies the size by 5.
    for (const Case& c : {Case{"pink", "pink", 0.8, 1}, Case{"big", "big", 0.8, 5}, Case{"gold", "regal", 1, 1},
                          Case{"regal", "regal", 1, 1}}) {
        SCOPED_TRACE(c.variant);
        // Lives for one pass of the loop, so the earlier variant is back before the next case
        // begins.
        KingsSwordVariant variant(QString::fromLatin1(c.variant));
        EXPECT_TRUE(sword.svg().contains(QString::fromUtf8(kingsSwordArtFor(c.art))));
        EXPECT_DOUBLE_EQ(sword.heldScale(), c.held);
        EXPECT_DOUBLE_EQ(sword.variantScale(), c.scale);
    }
    // Surrounding spaces are trimmed. Blank text and a missing value are ignored, so neither
    // resets the variant already set.
    KingsSwordVariant small(QStringLiteral("  small "));
    EXPECT_EQ(kingsSwordVariant(), "small");
    rememberKingsSwordVariant(QStringLiteral("   "));
    rememberKingsSwordVariant(std::nullopt);
    EXPECT_EQ(kingsSwordVariant(), "small");
}

TEST(WeaponStats, InBattleAndText) {
    // Battle figures differ from the catalogue's: the war hammer's 14, 4, 4 become 11, 2, 2.
    EXPECT_EQ(weaponById(QStringLiteral("war_hammer"))->stats.inBattle(), (WeaponStats{11, 2, 2}));
    // Fractions are kept, as in 8.25, while whole numbers print without decimals.
    EXPECT_EQ(weaponStatsText(weaponById(QStringLiteral("dagger"))->stats),
              "In Riraza Riravud battles:\nDamage 8.25\nReach 1\nWeight (slows you down) 0");
}

TEST(WeaponReach, MatchesTheHeldGeometry) {
    struct Case {
        const char* id;
        bool alternate;
        CosmeticInsets reach;
    };
    // Reach is how far the weapon sticks out past each side of the avatar, with 0 where it does
    // not. The alternate grip moves the wooden sword further left, from 14.1974 to 21.0836, and
    // further down.
    for (const Case& c : {Case{"wooden_sword", false, {14.1974, 0, 0, 0.3929}},
                          Case{"wooden_sword", true, {21.0836, 0, 0, 7.8419}}, Case{"dagger", false, {11.4678, 0, 0, 0}},
                          Case{"spear", false, {16.3811, 0, 0, 1.1120}}}) {
        SCOPED_TRACE(c.id);
        expectInsets(weaponReach(QString::fromLatin1(c.id), c.alternate, 40), c.reach);
    }
    KingsSwordVariant big(QStringLiteral("big"));
    // At five times the size the sword extends past all four sides, while an unknown weapon needs
    // no room at all.
    expectInsets(weaponReach(QStringLiteral("kings_sword"), false, 40), {49.9928, 42.5993, 8.5944, 53.7234});
    expectInsets(weaponReach(QStringLiteral("no_such_weapon"), false, 40), {});
}

TEST(WeaponOverlay, HoldsTheWeaponAtTheGrip) {
    const HeldWeapon held = HeldWeapon::of(*weaponById(QStringLiteral("wooden_sword")), false, 40);
    EXPECT_NEAR(held.side, 36.8, kPlacementTolerance);
    EXPECT_NEAR(held.topLeft.x(), -14.4, kPlacementTolerance);
    EXPECT_NEAR(held.topLeft.y(), 3.488, kPlacementTolerance);
    // The pivot stays where the grip is.
    const QPointF pivot = held.transform.map(QPointF(held.side / 2, 0.84 * held.side));
    EXPECT_NEAR(pivot.x(), 4, kPlacementTolerance);
    EXPECT_NEAR(pivot.y(), 34.4, kPlacementTolerance);

    EXPECT_TRUE(WeaponOverlay(40, QStringLiteral("no_such_weapon"), false).isEmpty());
    // Declared before the overlay, so the overlay is destroyed first and detaches itself; the
    // other way round the stage would delete a stack object.
    QWidget stage;
    stage.resize(200, 200);
    WeaponOverlay overlay(40, QStringLiteral("sword"), false, &stage);
    overlay.placeOn(QPointF(80, 80));
    EXPECT_TRUE(overlay.geometry().contains(held.bounds().translated(80, 80).toRect().adjusted(1, 1, -1, -1)));
    QImage image(stage.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    stage.render(&image);
    int ink = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ink += qAlpha(image.pixel(x, y)) > 0;
    EXPECT_GT(ink, 100);
}

TEST(WeaponArt, IsAPictureOfTheRequestedSize) {
    EXPECT_EQ(weaponArt(*weaponById(QStringLiteral("axe")), 48).size(), QSize(48, 48));
    KingsSwordVariant big(QStringLiteral("big"));
    // The variant scale enlarges the picture itself: 48 times 5 is 240.
    EXPECT_EQ(weaponArt(*weaponById(QStringLiteral("kings_sword")), 48).size(), QSize(240, 240));
}

} // namespace
