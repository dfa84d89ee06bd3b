/*
 * Feeds plain box sizes to MarbleLayout and checks the rectangles that come back, with no widget
 * shown. The first test covers the choice between the phone, side-by-side and stacked
 * arrangements, the second the phone's board and battle area, the third the roster grid. Many
 * expected values are written as the sums they come from, so a changed margin points to its term.
 */
#include "features/voice/widgets/conquest/marble_layout.h"

#include <gtest/gtest.h>
#include <limits>

namespace belmiq {
namespace {

TEST(MarbleLayoutTest, TheBoxChoosesTheArrangement) {
    struct Case {
        QSizeF size;
        bool phone;
        bool sideBySide; // when not phone
    };
    // 1000 x 800 and 719 x 575.2 both have a width of 1.25 times the height, which pins that ratio
    // as still side by side; 900 x 800 (1.125) is stacked. A NaN width must not count as a phone.
    for (const Case& c : {Case{{1000, 800}, false, true}, Case{{719, 575.2}, false, true},
                          Case{{719, 900}, true, false}, Case{{900, 800}, false, false},
                          Case{{std::numeric_limits<double>::quiet_NaN(), 10}, false, false}}) {
        EXPECT_EQ(MarbleLayout::phoneLayout(c.size), c.phone) << c.size.width() << " x " << c.size.height();
        if (c.phone || std::isnan(c.size.width()))
            continue;
        const MarbleLayout layout = MarbleLayout::of(c.size, 3, false, false);
        EXPECT_EQ(layout.map.left() >= layout.board.right(), c.sideBySide) << c.size.width();
        EXPECT_DOUBLE_EQ(layout.board.width(), 640 * layout.scale);
        EXPECT_DOUBLE_EQ(layout.board.height(), 438 * layout.scale);
    }
    // An unbounded or empty box is laid out as 640 x 520.
    const MarbleLayout unbounded =
        MarbleLayout::of({std::numeric_limits<double>::infinity(), 0}, 2, false, false);
    EXPECT_EQ(unbounded.map.width(), 640);
    EXPECT_EQ(unbounded.bar.bottom(), 520);
}

TEST(MarbleLayoutTest, PhoneBoardsAndTheirBattleArea) {
    struct Case {
        QSizeF size;
        bool full;
        QRectF board;
    };
    // Full board: 300 less 8 px on either side is 284. Thumbnail: 132, or 104 when the box is 120
    // wide. In the 300 x 300 box the height rules: the board stops at half of it, 150, and its
    // width follows at about 219.
    for (const Case& c : {Case{{300, 800}, true, {8, 60, 284, 284 * 438.0 / 640}},
                          Case{{300, 800}, false, {8, 60, 132, 132 * 438.0 / 640}},
                          Case{{120, 800}, false, {8, 60, 104, 104 * 438.0 / 640}},
                          Case{{300, 300}, true, {8, 60, 150 * 640.0 / 438, 150}}}) {
        const MarbleLayout layout = MarbleLayout::of(c.size, 2, c.full, true);
        EXPECT_NEAR(layout.board.left(), c.board.left(), 1e-9);
        EXPECT_NEAR(layout.board.top(), c.board.top(), 1e-9);
        EXPECT_NEAR(layout.board.width(), c.board.width(), 1e-9);
        EXPECT_NEAR(layout.board.height(), c.board.height(), 1e-9);
        EXPECT_EQ(layout.map, QRectF(QPointF(0, 0), c.size));
    }
    const QSizeF phone(300, 800);
    EXPECT_EQ(MarbleLayout::of(phone, 2, false, true).battleArea(phone).top(), 52);
    const MarbleLayout full = MarbleLayout::of(phone, 2, true, true);
    EXPECT_EQ(full.battleArea(phone).top(), full.board.bottom());
    EXPECT_EQ(full.battleArea(phone).bottom(), 800 - 104);
}

TEST(MarbleLayoutTest, RosterRowsAreCentredOverTheMap) {
    MarbleLayout layout;
    layout.map = QRectF(0, 0, 200, 100);
    layout.rosterRows = 3;
    const QVector<QPointF> corners = layout.rosterSlots(7);
    ASSERT_EQ(corners.size(), 7);
    // Seven chips in three rows make three a row, 62 px apart. A full row takes 186 of the 200 px
    // and starts at 7; the last row's lone chip starts at (200 - 62) / 2 = 69.
    EXPECT_EQ(corners[0], QPointF(7, 0));
    EXPECT_EQ(corners[2], QPointF(131, 0));
    EXPECT_EQ(corners[3], QPointF(7, 26));
    EXPECT_EQ(corners[6], QPointF(69, 52));
    EXPECT_TRUE(layout.rosterSlots(0).isEmpty());
    EXPECT_EQ(MarbleLayout::of({300, 400}, 0, false, false).rosterRows, 1);
    // Seven chips at 58 px each over 200 px: three a row, three rows.
    EXPECT_EQ(MarbleLayout::of({200, 700}, 7, false, false).rosterRows, 3);

    // A very short stacked box keeps the board at a tenth and the map at least 1 px high.
    const MarbleLayout tiny = MarbleLayout::of({100, 90}, 3, false, false);
    EXPECT_DOUBLE_EQ(tiny.scale, 0.1);
    EXPECT_EQ(tiny.map.height(), 1);
}

} // namespace
} // namespace belmiq
