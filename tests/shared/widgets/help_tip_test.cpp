/*
 * Checks a help mark and its pop-up panel in two parts. A table drives the pure placement function
 * with plain rectangles and needs no widgets, while a fixture with a real window drives the mark
 * by enter, leave and click events and watches it open, pin and close. The events go straight to
 * the mark, so the hover state follows from the order of calls in each test.
 */
#include "core/constants/app_colors.h"
#include "shared/widgets/help_tip.h"
#include "tests/support/case_name.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QEnterEvent>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using namespace belmiq;
using belmiq::testing::NamedCase;

namespace {

// One row of the placement table. The anchor and the expected panel are in window coordinates, so
// the window is given by its size alone.
struct PlacementCase {
    std::string name;
    QRect anchor;
    QSize panel;
    QSize window;
    QRect expected;
};

class HelpTipPlacementTest : public ::testing::TestWithParam<PlacementCase> {};

TEST_P(HelpTipPlacementTest, ThePanelStaysInsideTheWindowNextToItsMark) {
    const PlacementCase& c = GetParam();
    EXPECT_EQ(helpTipPanelRect(c.anchor, c.panel, c.window), c.expected);
}

// The panel goes 6 px under the mark and keeps 8 px from the edges. Below: 100 + 24 + 6 = 130.
// Above: 590 + 80 passes 600, so 560 - 6 - 80 = 474. Neither way: 90 + 100 passes 150 and 60 - 106
// is negative, so 150 - 8 - 100 = 42. Too tall: the height is cut to 100 - 16 = 84. Right edge:
// 800 - 8 - 200 = 592.
INSTANTIATE_TEST_SUITE_P(
    Placements, HelpTipPlacementTest,
    ::testing::Values(
        PlacementCase{"below the mark", {100, 100, 24, 24}, {200, 80}, {800, 600}, {100, 130, 200, 80}},
        PlacementCase{"above it near the bottom", {100, 560, 24, 24}, {200, 80}, {800, 600}, {100, 474, 200, 80}},
        PlacementCase{"against the bottom when it fits neither way", {100, 60, 24, 24}, {200, 100}, {800, 150}, {100, 42, 200, 100}},
        PlacementCase{"8 px from the top when taller than the window", {100, 40, 24, 24}, {200, 300}, {800, 100}, {100, 8, 200, 84}},
        PlacementCase{"pushed left at the right edge", {780, 100, 24, 24}, {200, 80}, {800, 600}, {592, 130, 200, 80}},
        PlacementCase{"at least 8 px from the left", {2, 100, 24, 24}, {200, 80}, {800, 600}, {8, 130, 200, 80}},
        PlacementCase{"at most 280 wide", {100, 100, 24, 24}, {500, 80}, {800, 600}, {100, 130, 280, 80}},
        PlacementCase{"at most the window less 16 wide", {0, 100, 24, 24}, {500, 80}, {200, 600}, {8, 130, 184, 80}},
        PlacementCase{"an unplaced mark anchors at the origin", {}, {200, 80}, {800, 600}, {8, 6, 200, 80}}),
    NamedCase{});

// A window with a labelled help mark and a button beside it.
class HelpTipTest : public ::testing::Test {
protected:
    void SetUp() override {
        window.resize(400, 300);
        labelled = new LabelWithHelp(QStringLiteral("Quality"), QStringLiteral("Higher quality needs more bandwidth."), &window);
        labelled->move(20, 20);
        labelled->adjustSize();
        elsewhere = new QPushButton(QStringLiteral("Elsewhere"), &window);
        elsewhere->setGeometry(20, 240, 120, 32);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        // The mark is made inside the labelled widget, so it is looked up in the tree once that
        // exists.
        tip = labelled->findChild<HelpTip*>();
        ASSERT_TRUE(tip);
    }
    void enter() {
        // Enter events carry the same point three times: in the mark's, the window's and the
        // screen's coordinates.
        QEnterEvent event(QPointF(12, 12), tip->mapTo(&window, QPointF(12, 12)), tip->mapToGlobal(QPointF(12, 12)));
        QApplication::sendEvent(tip, &event);
    }
    void leave() {
        QEvent event(QEvent::Leave);
        QApplication::sendEvent(tip, &event);
    }
    void click() { QTest::mouseClick(tip, Qt::LeftButton, {}, QPoint(12, 12)); }
    // Samples the middle column one pixel below the glyph's top edge, on a fresh rendering, so the
    // colour reflects the state at the time of the call.
    QColor glyph() { return tip->grab().toImage().pixelColor(HelpTip::kSide / 2, (HelpTip::kSide - HelpTip::kGlyph) / 2 + 1); }

    // Owns the widgets pointed to below through Qt's parent tree; nothing here deletes them.
    QWidget window;
    LabelWithHelp* labelled = nullptr;
    QPushButton* elsewhere = nullptr;
    HelpTip* tip = nullptr;
};

TEST_F(HelpTipTest, HoverOpensAndLeavingCloses) {
    EXPECT_EQ(tip->size(), QSize(HelpTip::kSide, HelpTip::kSide));
    EXPECT_EQ(tip->accessibleName(), "Higher quality needs more bandwidth.");
    EXPECT_EQ(tip->cursor().shape(), Qt::WhatsThisCursor);
    const QColor closed = glyph();
    enter();
    ASSERT_TRUE(tip->isOpen());
    // Mapped to the window, because the panel's position is compared in those coordinates.
    // QRect::bottom() is the last row inside, hence the 1 before the 6 px gap.
    const QRect mark(tip->mapTo(&window, QPoint()), tip->size());
    EXPECT_EQ(tip->panelCard()->topLeft(), QPoint(mark.left(), mark.bottom() + 1 + 6));
    EXPECT_LE(tip->panelCard()->width(), HelpTip::kMaxPanelWidth);
    EXPECT_NE(glyph(), closed) << "the accent colour while open";
    leave();
    EXPECT_FALSE(tip->isOpen());
}

TEST_F(HelpTipTest, AClickPinsUntilAnyOtherPressWhichStillLandsThere) {
    QSignalSpy clicks(elsewhere, &QPushButton::clicked);
    enter();
    // The hover has opened the panel already; this click pins it, so the leave that follows must
    // not close it.
    click();
    leave();
    EXPECT_TRUE(tip->isOpen()) << "pinned";
    EXPECT_TRUE(tip->isPinned());
    QTest::mouseClick(elsewhere, Qt::LeftButton);
    EXPECT_FALSE(tip->isOpen());
    EXPECT_FALSE(tip->isPinned());
    EXPECT_EQ(clicks.count(), 1);

    // Unpinned while the pointer rests on it: open until the pointer leaves.
    enter();
    // The first click pins and the second unpins, but the hover that came before still holds the
    // panel open.
    click();
    click();
    EXPECT_FALSE(tip->isPinned());
    EXPECT_TRUE(tip->isOpen());
    leave();
    EXPECT_FALSE(tip->isOpen());
}

} // namespace
