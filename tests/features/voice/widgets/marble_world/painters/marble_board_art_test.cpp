/*
 * Checks the static drawing helpers by the numbers they return rather than by comparing pictures:
 * peg hits, slot colours and labels, coin counts, scales and the size and place of the battle
 * window. Most need no widget, just plain values in and out. Two pieces of state outlive a test,
 * the label cache and the dragged window place, so the tests that use them reset them first.
 */
#include "features/voice/widgets/marble_world/marble_board_art.h"
#include "features/voice/widgets/marble_world/marble_world_battle_window.h"
#include "features/voice/widgets/marble_world/world_battle_art.h"
#include "features/voice/widgets/marble_world/world_board_painter.h"
#include "features/voice/widgets/marble_world/world_map_painter.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

namespace belmiq {
namespace {

TEST(MarbleBoardArtTest, PegsLightOnlyCloserThanNineteenAndAHalf) {
    // The image is never filled: the test reads the returned pair alone, whose second number
    // counts the lit pegs.
    QImage image(640, 438, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    EXPECT_EQ(MarbleBoardArt::pegs(painter, {}, 9), std::pair(76 + 8, 0));
    // The first peg stands at (32, 96).
    EXPECT_EQ(MarbleBoardArt::pegs(painter, {QPointF(32 + 19.5, 96)}, 9).second, 0);
    // Exactly one peg lights, so its neighbours lie outside the limit.
    EXPECT_EQ(MarbleBoardArt::pegs(painter, {QPointF(32 + 19.4, 96)}, 9).second, 1);
}

TEST(MarbleBoardArtTest, SlotsBlendTowardsParchmentOrGold) {
    const QColor amber = QColor::fromRgba(0xFFE2B355);
    // The second argument runs from 0, at rest, to 1, fully lit. Green at rest: 179 + (215 - 179)
    // * 0.12 = 183.3 of 255. Blue when lit: 85 + (138 - 85) * 0.4 = 106.2. The tolerance of 0.005
    // is a little over one step of 255, which leaves room for rounding to whole colour levels.
    const QColor plain = MarbleBoardArt::slotFill(WorldSlot::quadruple, 0);
    const QColor lit = MarbleBoardArt::slotFill(WorldSlot::quadruple, 1);
    // 12 % towards parchment (0xE6D7B5) at rest; 40 % towards gold (0xE8C98A) when fully lit.
    EXPECT_NEAR(plain.greenF(), amber.greenF() + (0xD7 / 255.0 - amber.greenF()) * 0.12, 0.005);
    EXPECT_NEAR(lit.blueF(), amber.blueF() + (0x8A / 255.0 - amber.blueF()) * 0.4, 0.005);
    EXPECT_EQ(MarbleBoardArt::slotLabel(WorldSlot::double_), QString::fromUtf8("\u00D72"));
    EXPECT_EQ(MarbleBoardArt::slotLabel(WorldSlot::quarter), QString::fromUtf8("\u00F74"));
}

TEST(MarbleBoardArtTest, CoinsAndEffectScale) {
    // Coins fly for the slots that multiply or add; halving, quartering and staying the same give
    // none.
    const std::pair<WorldSlot, int> coins[] = {{WorldSlot::quadruple, 64}, {WorldSlot::double_, 26},
                                               {WorldSlot::plusThree, 12}, {WorldSlot::plusTwo, 8},
                                               {WorldSlot::halve, 0},      {WorldSlot::quarter, 0},
                                               {WorldSlot::same, 0}};
    for (auto [slot, count] : coins)
        EXPECT_EQ(WorldBoardPainter::coinsFor(slot), count) << MarbleBoardArt::slotLabel(slot).toStdString();
    // The effect grows as the scale shrinks: 0.3 / 0.2 = 1.5 and 0.3 / 0.3 = 1. At 0.05 the same
    // division would give 6, and the result stops at 2.6.
    EXPECT_DOUBLE_EQ(WorldBoardPainter::effectScale(0.2), 1.5);
    EXPECT_DOUBLE_EQ(WorldBoardPainter::effectScale(0.3), 1.0);
    EXPECT_DOUBLE_EQ(WorldBoardPainter::effectScale(0.05), 2.6);
}

TEST(MarbleMapPainterTest, RadiiAndSpriteScales) {
    // The tap radius is 20 / s, which stays 20 on the screen at any of these scales. The marker
    // follows 8.5 / s within 5.5 and 14: at 2 it would be 4.25, at 0.5 it would be 17.
    const std::tuple<double, double, double> radii[] = {{1, 8.5, 20}, {2, 5.5, 10}, {0.5, 14, 40}};
    for (auto [s, marker, tap] : radii) {
        EXPECT_DOUBLE_EQ(WorldMapPainter::markerRadius(s), marker) << s;
        EXPECT_DOUBLE_EQ(WorldMapPainter::tapRadius(s), tap) << s;
    }
    EXPECT_DOUBLE_EQ(WorldBattleArt::spriteScale(1.0), 1.0);
    // Scales snap to quarter powers of two: log2(1.1) is about 0.14 and goes to 0.25, and 2^0.25 =
    // 1.189207. The ends are 2^-4 = 0.0625 and 2^4 = 16.
    EXPECT_NEAR(WorldBattleArt::spriteScale(1.1), 1.189207, 1e-6);
    EXPECT_DOUBLE_EQ(WorldBattleArt::spriteScale(0.01), 0.0625);
    EXPECT_DOUBLE_EQ(WorldBattleArt::spriteScale(40), 16);
    EXPECT_EQ(WorldBattleArt::weaponKey("kings_sword"), "weapon:kings_sword@regal");
}

TEST(MarbleMapPainterTest, LabelsAreCachedUpToTheirLimit) {
    // The cache is static, so labels measured by earlier tests would spoil the counts.
    MarbleText::clearCache();
    for (int i = 0; i < MarbleText::kCacheLimit; ++i)
        MarbleText::width(QString::number(i), 10);
    EXPECT_EQ(MarbleText::cacheSize(), MarbleText::kCacheLimit);
    MarbleText::width(QString::number(0), 10);
    EXPECT_EQ(MarbleText::cacheSize(), MarbleText::kCacheLimit) << "a cached label is reused";
    MarbleText::width(QStringLiteral("new"), 10);
    EXPECT_EQ(MarbleText::cacheSize(), 1) << "the next new label empties the cache";
}

TEST(MarbleBattleWindowTest, SizeAndPlaceFollowTheArea) {
    struct Case {
        QSizeF area;
        QSizeF window;
    };
    // In each row the height is 0.59 * width + 40.92. The first two are set by the width: 440 at
    // most, or 300 - 16 = 284, which gives 208.48. The last two are set by the height, and the
    // width follows: (240 - 40.92) / 0.59 = 337.42. The last window, 108 high, is taller than its
    // area.
    const Case cases[] = {
        {{1000, 800}, {440, 300.52}},
        {{300, 800}, {284, 208.48}},
        {{1000, 300}, {337.42, 240}},
        {{1000, 100}, {113.69, 108}},
    };
    for (const Case& c : cases) {
        const QSizeF size = MarbleWorldBattleWindow::sizeFor(c.area);
        EXPECT_NEAR(size.width(), c.window.width(), 0.01) << c.area.width() << "x" << c.area.height();
        EXPECT_NEAR(size.height(), c.window.height(), 0.01) << c.area.width() << "x" << c.area.height();
    }
    // The dragged place is shared by all windows; a leftover would replace the default place
    // checked next, the top right corner 8 in from both edges: 1000 - 440 - 8 = 552.
    MarbleWorldBattleWindow::draggedPlace().reset();
    EXPECT_EQ(MarbleWorldBattleWindow::placeFor({1000, 800}, {440, 300.52}, std::nullopt), QPointF(552, 8));
    // The window is taller than the area, so it starts at the top edge rather than above it.
    EXPECT_EQ(MarbleWorldBattleWindow::placeFor({1000, 100}, {113.69, 108}, std::nullopt).y(), 0);
    MarbleWorldBattleWindow::draggedPlace() = QPointF(900, 20);
    EXPECT_EQ(MarbleWorldBattleWindow::placeFor({1000, 800}, {440, 300}, std::nullopt), QPointF(560, 20))
        << "a place dragged past the edge stops with the window's side at the edge";
    // Leaves no dragged place behind for later tests.
    MarbleWorldBattleWindow::draggedPlace().reset();
}

} // namespace
} // namespace belmiq
