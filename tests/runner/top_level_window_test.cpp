#include "runner/top_level_window.h"
#include "tests/support/wait.h"

#include <gtest/gtest.h>

using namespace belmiq;

namespace {

TEST(TopLevelWindow, ALaterLaunchBringsAHiddenOrMinimisedWindowBack) {
    runner::TopLevelWindow window;
    window.open(QStringLiteral("Belmiq"), QPoint(10, 10), QSize(1280, 720));
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Belmiq"));
    EXPECT_EQ(window.size(), QSize(1280, 720));
    EXPECT_FALSE(window.isVisible());

    window.comeForward();
    EXPECT_TRUE(window.isVisible());

    window.showMinimized();
    ASSERT_TRUE(window.isMinimized());
    window.comeForward();
    EXPECT_FALSE(window.isMinimized());
    EXPECT_TRUE(window.isVisible());
}

TEST(TopLevelWindow, ARootViewLeftHiddenInAShownWindowIsShown) {
    runner::TopLevelWindow window;
    window.open(QStringLiteral("Belmiq"), QPoint(10, 10), QSize(640, 480));
    EXPECT_FALSE(window.ensureViewShown()); // no view yet
    auto* view = new QWidget;
    window.setRootView(view);
    view->hide();
    EXPECT_FALSE(window.ensureViewShown()); // the window itself is not on screen
    window.show();
    view->hide();
    EXPECT_TRUE(window.ensureViewShown());
    EXPECT_TRUE(view->isVisible());
    EXPECT_FALSE(window.ensureViewShown());
    EXPECT_TRUE(window.describeState().contains(QStringLiteral("| view 640x480 at (0,0) visible=1 own=1")))
        << window.describeState().toStdString();
}

} // namespace
