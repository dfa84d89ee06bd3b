/*
 * Checks the strip of collected rewards: which grants it counts, how its header opens and closes
 * the tiles, and which tiles are outlined as worn. Widgets are looked up by object name, so
 * renaming one in the strip breaks these tests. The animation follows the manual clock, so a test
 * advances the time, activates the layout and then measures a height. The palette is set before a
 * strip is built, since outlines are compared by exact colour.
 */
#include "core/constants/app_colors.h"
#include "core/l10n/translations.h"
#include "core/theme/theme_palette.h"
#include "core/utils/clock.h"
#include "features/rewards/widgets/reward_collection_strip.h"
#include "shared/hats/hat_catalog.h"
#include "shared/rewards/reward_texts.h"
#include "shared/widgets/size_reveal.h"

#include <QAbstractButton>
#include <QLayout>
#include <QTest>
#include <algorithm>
#include <gtest/gtest.h>

using namespace belmiq;

namespace {

// Sets neither a name nor a rarity, so what a tile shows of those has to come from elsewhere.
RewardGrant grantOf(const QString& kind, const QString& ref,
                    const QString& source = QStringLiteral("register")) {
    RewardGrant grant;
    grant.itemId = kind + u':' + ref;
    grant.kind = kind;
    grant.ref = ref;
    grant.source = source;
    return grant;
}

// The tiles in the order they stand: by their keys.
QStringList tileKeys(const RewardCollectionStrip& strip) {
    // The first entry is null when no tiles widget exists, so this may be called only for a strip
    // that has tiles.
    QList<QWidget*> tiles = strip.findChildren<QWidget*>(QStringLiteral("reward_collection_tiles"))
                                .value(0)
                                ->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    // Compares y before x, which gives reading order, row by row, whatever order the tiles were
    // created in.
    std::sort(tiles.begin(), tiles.end(), [](const QWidget* a, const QWidget* b) {
        return std::pair(a->y(), a->x()) < std::pair(b->y(), b->x());
    });
    QStringList keys;
    for (const QWidget* tile : tiles)
        keys.append(tile->objectName());
    return keys;
}

class RewardCollectionStripTest : public ::testing::Test {
protected:
    void SetUp() override {
        AppColors::setPalette(paletteFor(AppThemeType::blue, false));
        Clock::setInstance(&clock);
    }
    void TearDown() override { Clock::setInstance(nullptr); }

    // How much of the tiles the strip shows: 0 closed.
    static int revealed(const RewardCollectionStrip& strip) {
        // The height of the revealing widget is the measure, because the tiles inside keep their
        // own size while it grows.
        return strip.findChild<SizeReveal*>(QStringLiteral("reward_collection_reveal"))->height();
    }

    ManualClock clock;
};

TEST_F(RewardCollectionStripTest, StartsClosedAndTheHeaderOpensHatsThenWeaponsWithTheWornOnesOutlined) {
    RewardCollection collection;
    // Three of these five count: the banner and the unknown hat are left out. The weapon stands
    // first here so that hats coming before it in the strip must be the strip's own doing.
    collection.owned = {grantOf("weapon", "dagger"), grantOf("hat", "beanie"), grantOf("banner", "red"),
                        grantOf("hat", "no_such_hat"), grantOf("hat", "top_hat", "referral")};
    // Passed on as it is, not worked out from the grants: the header reads 3 of 40.
    collection.total = 40;
    RewardCollectionStrip strip(collection, QStringLiteral("top_hat"), QStringLiteral("dagger"), false);
    strip.resize(300, 200);
    strip.show();
    auto* header = strip.findChild<QAbstractButton*>(QStringLiteral("reward_collection_header"));
    ASSERT_TRUE(header);
    EXPECT_TRUE(header->accessibleName().endsWith(l10n::trArgs(
        QStringLiteral("rewards_collected"), {{QStringLiteral("n"), "3"}, {QStringLiteral("total"), "40"}})))
        << "only catalogue hats and weapons count; the total is the server's";
    EXPECT_FALSE(strip.isExpanded());
    EXPECT_EQ(revealed(strip), 0);

    // The tiles open downwards over 160 ms, easing out, and stay where they stand meanwhile.
    QTest::mouseClick(header, Qt::LeftButton);
    ASSERT_TRUE(strip.isExpanded());
    auto* beanie = strip.findChild<QWidget*>(QStringLiteral("collection_hat_beanie"));
    // openHeight is the full height, which is known while the animation is still running.
    const int open = strip.findChild<SizeReveal*>()->openHeight();
    EXPECT_EQ(open, 8 + 40) << "one row of tiles under 8 of space";
    // 48 of 160 ms is 30 % of the way. At an even speed about 14 of the 48 pixels would show;
    // easing out has to show more than 24.
    clock.advance(48);
    // Applies the new height at once; otherwise it would wait for the event loop and the old one
    // would be measured.
    strip.layout()->activate();
    const int early = revealed(strip);
    auto* reveal = strip.findChild<SizeReveal*>();
    EXPECT_EQ(beanie->mapTo(reveal, QPoint()), QPoint(0, 8)) << "anchored at the top, under 8 of space";
    EXPECT_GT(early, open / 2) << "eased out: more than half shown after a third of the time";
    EXPECT_LT(early, open);
    // 48 and 120 make 168 ms, just past the end of the animation.
    clock.advance(120);
    strip.layout()->activate();
    EXPECT_EQ(revealed(strip), open);
    EXPECT_EQ(beanie->mapTo(reveal, QPoint()), QPoint(0, 8));
    EXPECT_EQ(tileKeys(strip),
              QStringList({"collection_hat_beanie", "collection_hat_top_hat", "collection_weapon_dagger"}));
    auto* topHat = strip.findChild<QWidget*>(QStringLiteral("collection_hat_top_hat"));
    // The tooltip uses the neutral wording, which doesn't address the owner.
    EXPECT_EQ(topHat->toolTip(),
              rewardTooltip(hatDisplayName(*hatById(QStringLiteral("top_hat"))), "rare",
                            rewardReasonNeutral(QStringLiteral("referral"), "hat:top_hat")));

    // The worn hat and the worn weapon both wear the primary outline; the others a thin divider.
    const auto edge = [&](const char* key) {
        // Samples a point 20 pixels in and one pixel below the top, where the outline runs.
        return strip.findChild<QWidget*>(key)->grab().toImage().pixelColor(20, 1);
    };
    EXPECT_EQ(edge("collection_hat_top_hat"), AppColors::primary());
    EXPECT_EQ(edge("collection_weapon_dagger"), AppColors::primary());
    EXPECT_NE(edge("collection_hat_beanie"), AppColors::primary());

    QTest::mouseClick(header, Qt::LeftButton);
    EXPECT_FALSE(strip.isExpanded());
    // Closing is animated too, so the height is read only after more than 160 ms have passed.
    clock.advance(170);
    EXPECT_EQ(revealed(strip), 0);
}

TEST_F(RewardCollectionStripTest, NoCatalogueHatOrWeaponShowsNoStrip) {
    RewardCollection collection;
    collection.owned = {grantOf("banner", "red"), grantOf("hat", "no_such_hat"),
                        grantOf("weapon", "no_such_blade")};
    // The total is above zero, so it is the lack of drawable hats and weapons that keeps the strip
    // away.
    collection.total = 3;
    RewardCollectionStrip strip(collection, std::nullopt, std::nullopt, true);
    // A maximum size of zero takes no room in a layout, and no header is built that could be
    // clicked.
    EXPECT_EQ(strip.maximumSize(), QSize(0, 0));
    EXPECT_EQ(strip.findChild<QAbstractButton*>(), nullptr);
}

} // namespace
