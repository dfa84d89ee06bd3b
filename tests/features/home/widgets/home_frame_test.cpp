/*
 * Shows a HomeFrame at 1280 px, where the panels sit side by side, or at 900 px, where they move
 * into drawers, and checks where each part ends up. The fixture builds the frame from a left panel
 * and a centre label; the tests add side panels, resize, drag with the mouse and read the geometry
 * back. Panels made by trackedPanel report their destruction into one list, which tells a panel
 * that was moved from one that was deleted. Layout and drawer changes can take effect later, so
 * several checks wait for a condition first.
 */
#include "features/home/widgets/home_app_bar.h"
#include "features/home/widgets/home_frame.h"
#include "features/home/widgets/left_panel.h"
#include "features/home/widgets/slide_drawer.h"
#include "shared/widgets/drawer_swipe_exclusion.h"
#include "tests/support/wait.h"

#include <QLabel>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace belmiq;
using belmiq::testing::waitUntil;

namespace {

class HomeFrameTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto* rail = new QWidget;
        rail->setObjectName(QStringLiteral("rail"));
        left = new LeftPanel(rail, new QWidget);
        centre = new QLabel(QStringLiteral("centre"));
        frame = std::make_unique<HomeFrame>(left, centre);
    }

    void showAt(int width) {
        frame->resize(width, 800);
        frame->show();
        // ASSERT returns from this helper alone, so after a failure here the calling test still
        // runs on.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
    }

    // A panel that says when it goes.
    QWidget* trackedPanel(const QString& name) {
        auto* panel = new QLabel(name);
        panel->setObjectName(name);
        // The lambda holds its own copy of the name and writes into the fixture, so the fixture's
        // list has to be alive whenever a panel dies.
        QObject::connect(panel, &QObject::destroyed, [this, name] { deleted << name; });
        return panel;
    }

    // The parent check proves that the panel itself was moved into the drawer, not merely that
    // some drawer is open.
    bool drawerShows(const SlideDrawer& drawer, QWidget* panel) const {
        return drawer.isOpen() && drawer.isVisible() && panel->parentWidget() == &drawer;
    }

    QStringList deleted; // outlives the frame, whose panels write to it as they go
    LeftPanel* left = nullptr;
    QLabel* centre = nullptr;
    // Declared last because members are destroyed in reverse order: the frame and its panels go
    // first, while the list they write to still exists.
    std::unique_ptr<HomeFrame> frame;
};

TEST_F(HomeFrameTest, WideWindowsPlaceThePanelsSideBySide) {
    showAt(1280);
    QWidget* side = trackedPanel(QStringLiteral("members"));
    frame->setSidePanel(side);
    EXPECT_FALSE(frame->isNarrow());
    EXPECT_FALSE(frame->appBar().isVisible());
    // Geometry is read only once the panel is visible, since a panel that was just added may not
    // be laid out yet.
    ASSERT_TRUE(waitUntil([&] { return side->isVisible(); }));
    EXPECT_EQ(left->width(), LeftPanel::kWidth);
    EXPECT_EQ(side->width(), HomeFrame::kSidePanelWidth);
    // QRect::right() is left + width - 1, so 1 is added to get the x where the neighbour must
    // start. Equal values mean neither a gap nor an overlap.
    EXPECT_EQ(left->geometry().right() + 1, centre->geometry().left());
    EXPECT_EQ(centre->geometry().right() + 1, side->geometry().left());
    EXPECT_EQ(side->geometry().right() + 1, 1280);
}

TEST_F(HomeFrameTest, NarrowWindowsMoveThePanelsIntoDrawersAndBack) {
    showAt(900);
    QWidget* side = trackedPanel(QStringLiteral("members"));
    frame->setSidePanel(side);
    ASSERT_TRUE(frame->isNarrow());
    EXPECT_TRUE(frame->appBar().isVisible());
    EXPECT_FALSE(left->isVisible());
    EXPECT_EQ(centre->geometry().width(), 900);

    QTest::mouseClick(frame->appBar().findChild<QToolButton*>(QStringLiteral("home_menu_button")), Qt::LeftButton);
    // The drawer counts as open while the panel may still be sliding, so the wait also asks for
    // the resting position x = 0.
    ASSERT_TRUE(waitUntil([&] { return drawerShows(frame->startDrawer(), left) && left->x() == 0; }));
    QTest::keyClick(&frame->startDrawer(), Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return !frame->startDrawer().isVisible(); }));

    frame->openEndDrawer();
    // At rest the panel starts at x = 900 - 340 = 560, which puts its right edge on the window's.
    ASSERT_TRUE(waitUntil([&] { return drawerShows(frame->endDrawer(), side) && side->x() == 900 - 340; }));
    EXPECT_EQ(side->width(), HomeFrame::kEndDrawerWidth);

    // The window widens while the end drawer is still open, so the frame has to close the drawer
    // and take the panel back at its wide-layout width.
    frame->resize(1280, 800);
    ASSERT_TRUE(waitUntil([&] { return !frame->isNarrow() && left->isVisible() && side->isVisible(); }));
    EXPECT_FALSE(frame->endDrawer().isVisible());
    EXPECT_EQ(side->width(), HomeFrame::kSidePanelWidth);
    EXPECT_TRUE(deleted.isEmpty());

    // A panel laid out for another width keeps it through the narrow layout and back.
    QWidget* pins = trackedPanel(QStringLiteral("pins"));
    frame->setSidePanel(pins, HomeFrame::kListPanelWidth);
    ASSERT_TRUE(waitUntil([&] { return pins->isVisible(); }));
    EXPECT_EQ(pins->width(), HomeFrame::kListPanelWidth);
    frame->resize(900, 800);
    ASSERT_TRUE(waitUntil([&] { return frame->isNarrow(); }));
    frame->resize(1280, 800);
    ASSERT_TRUE(waitUntil([&] { return !frame->isNarrow() && pins->isVisible(); }));
    EXPECT_EQ(pins->width(), HomeFrame::kListPanelWidth);
}

TEST_F(HomeFrameTest, AQuickDragFromTheStartEdgeOpensTheLeftPanel) {
    showAt(900);
    // From the middle: nothing.
    QTest::mousePress(centre, Qt::LeftButton, {}, QPoint(450, 400));
    // The last argument waits 50 ms before the release, so the pointer covers 400 px in 50 ms,
    // fast enough for a fling. Only the starting point keeps the drawer shut.
    QTest::mouseRelease(centre, Qt::LeftButton, {}, QPoint(850, 400), 50);
    // Runs pending events before the negative check, so that an opening that was merely queued
    // would be noticed.
    QCoreApplication::processEvents();
    EXPECT_FALSE(frame->startDrawer().isOpen());
    // Without a side panel a backward fling has no drawer to open.
    QTest::mousePress(centre, Qt::LeftButton, {}, QPoint(850, 400));
    QTest::mouseRelease(centre, Qt::LeftButton, {}, QPoint(450, 400), 50);
    EXPECT_FALSE(frame->endDrawer().isOpen());

    QTest::mousePress(centre, Qt::LeftButton, {}, QPoint(40, 400));
    QTest::mouseRelease(centre, Qt::LeftButton, {}, QPoint(400, 400), 50);
    EXPECT_TRUE(frame->startDrawer().isOpen());
}

TEST_F(HomeFrameTest, ADragThatPansAnExcludedAreaOpensNoDrawerUnlessItStartsAtTheEdge) {
    showAt(900);
    new DrawerSwipeExclusion(*centre);
    // The same quick drag that opens the left panel above pans the area instead.
    QTest::mousePress(centre, Qt::LeftButton, {}, QPoint(40, 400));
    QTest::mouseRelease(centre, Qt::LeftButton, {}, QPoint(400, 400), 50);
    QCoreApplication::processEvents();
    EXPECT_FALSE(frame->startDrawer().isOpen());
    EXPECT_FALSE(DrawerSwipeExclusion::claims(0)); // the release gave the pointer back

    // The edge strip stays the drawer's.
    QTest::mousePress(centre, Qt::LeftButton, {}, QPoint(10, 400));
    QTest::mouseRelease(centre, Qt::LeftButton, {}, QPoint(400, 400), 50);
    EXPECT_TRUE(frame->startDrawer().isOpen());
}

// The limits themselves belong to the area: at width 900, x = 20 and x = 880 are claimed, while
// 19.9 and 880.1 are not. An infinite width has no end strip, so x = 5000 is claimed.
TEST(DrawerSwipeExclusion, OnlyTheTwentyPixelEdgeStripsStayTheDrawers) {
    struct Case {
        double x;
        double width;
        bool claimed;
    };
    for (const Case& c : {Case{0, 900, false}, Case{19.9, 900, false}, Case{20, 900, true}, Case{450, 900, true},
                          Case{880, 900, true}, Case{880.1, 900, false}, Case{5000, qInf(), true}})
        EXPECT_EQ(DrawerSwipeExclusion::claimsPressAt(c.x, c.width), c.claimed) << c.x << " of " << c.width;
}

TEST_F(HomeFrameTest, ReplacedPanelsAndPagesAreDeleted) {
    showAt(1280);
    frame->setSidePanel(trackedPanel(QStringLiteral("members")));
    frame->setSidePanel(trackedPanel(QStringLiteral("search")));
    // Nothing runs the event loop in between, so the old panel must be gone by the time
    // setSidePanel returns.
    EXPECT_EQ(deleted, QStringList{QStringLiteral("members")});
    frame->setSidePanel(nullptr);
    EXPECT_EQ(deleted.size(), 2);

    QWidget* loading = trackedPanel(QStringLiteral("loading"));
    frame->setLoadingPage(loading);
    EXPECT_TRUE(loading->isVisible());
    EXPECT_FALSE(centre->isVisible());
    frame->setLoadingPage(nullptr);
    EXPECT_TRUE(deleted.contains(QStringLiteral("loading")));
    EXPECT_TRUE(centre->isVisible());
}

TEST_F(HomeFrameTest, TheAppBarShowsChannelActionsOnlyBesideAChannel) {
    // A narrow window is needed: the app bar is hidden in a wide one, and a button in a hidden bar
    // never counts as visible.
    showAt(900);
    HomeAppBar& bar = frame->appBar();
    const auto shown = [&](const char* name) { return bar.findChild<QToolButton*>(QString::fromLatin1(name))->isVisible(); };
    EXPECT_FALSE(shown("home_pinned_button") || shown("home_members_button") || shown("home_threads_button"));
    bar.setChannelActions(true, false);
    EXPECT_TRUE(shown("home_pinned_button") && shown("home_search_button") && shown("home_members_button"));
    EXPECT_FALSE(shown("home_threads_button")) << "a thread has no threads button";
    bar.setChannelActions(true, true);
    EXPECT_TRUE(shown("home_threads_button"));
}

TEST_F(HomeFrameTest, LeftPanelKeepsOnlyItsKeptPage) {
    // QPointer turns null when its widget dies, so testing it below tells whether the kept page
    // survived being replaced.
    QPointer<QWidget> channels = trackedPanel(QStringLiteral("channels"));
    left->showPage(channels, true);
    left->showPage(trackedPanel(QStringLiteral("offline")));
    EXPECT_TRUE(channels);
    left->showPage(channels, true);
    EXPECT_EQ(deleted, QStringList{QStringLiteral("offline")});
    EXPECT_EQ(left->currentPage(), channels.data());
}

} // namespace
