#include "runner/top_level_window.h"
#include "tests/support/wait.h"

#include <gtest/gtest.h>

#include <QScreen>

using namespace belmiq;

namespace {

TEST(TopLevelWindow, ALaterLaunchBringsAHiddenOrMinimisedWindowBack) {
    runner::TopLevelWindow window;
    window.open(QStringLiteral("Belmiq"), QPoint(10, 10), QSize(640, 480));
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Belmiq"));
    EXPECT_EQ(window.size(), QSize(640, 480));
    EXPECT_FALSE(window.isVisible());

    window.comeForward();
    EXPECT_TRUE(window.isVisible());

    window.showMinimized();
    ASSERT_TRUE(window.isMinimized());
    window.comeForward();
    EXPECT_FALSE(window.isMinimized());
    EXPECT_TRUE(window.isVisible());
}

TEST(TopLevelWindow, TheFirstSizeFitsTheScreenItOpensOn) {
    const QRect asked(10, 10, 1280, 720);
    const struct {
        const char* screen;
        QRect available;
        QRect expected;
    } cases[] = {
        {"large enough", {0, 0, 1920, 1080}, asked},
        {"900 px wide", {0, 0, 900, 700}, {10, 10, 890, 690}},
        {"a panel along the top", {0, 32, 1366, 736}, {10, 32, 1280, 720}},
        {"a panel at the top of a small screen", {0, 32, 1024, 736}, {10, 32, 1014, 720}},
        {"unknown", {}, asked},
    };
    for (const auto& c : cases)
        EXPECT_EQ(runner::fittedToScreen(asked, c.available), c.expected) << c.screen;

    runner::TopLevelWindow window;
    window.open(QStringLiteral("Belmiq"), QPoint(10, 10), QSize(4000, 3000));
    const QRect screen = window.screen()->availableGeometry();
    EXPECT_TRUE(screen.contains(window.geometry())) << "a window larger than the screen is shown whole";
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
