/*
 * Drives the tray and window behaviour of the desktop app with a fake tray and a hand-moved clock,
 * so the limits on quitting, the delayed hiding at login and the pauses between refreshes are met
 * to the millisecond without real waiting. The fixture shows a window, hands the fake tray to the
 * listener and then plays the user by emitting the tray's signals. The refresh gate needs neither,
 * as it takes its times as arguments.
 */
#include "core/utils/clock.h"
#include "core/utils/debug_print.h"
#include "core/utils/platform/desktop_tray.h"
#include "core/utils/platform/desktop_window_listener.h"
#include "core/utils/platform/resume_refresh_gate.h"

#include <gtest/gtest.h>

#include <QCoro/QCoroTask>
#include <QWidget>
#include <QWindow>

#include <stdexcept>

using namespace belmiq;

namespace {

// Records each set-up call and can be told to throw from chosen ones, as a desktop without a tray
// would. The name is noted before the throw, so a failed call still shows up in the list of calls.
class FakeTray : public DesktopTray {
public:
    explicit FakeTray(QStringList failing = {})
        : _failing(std::move(failing)) {}

    void setIcon(const QIcon&) override { call("setIcon"); }
    void setToolTip(const QString& text) override {
        call("setToolTip");
        // Reached only if the call above did not throw, so a failing tray keeps its old text.
        toolTip = text;
    }
    void setContextMenu(const QList<TrayMenuItem>& items) override {
        call("setContextMenu");
        menu = items;
    }
    void popUpContextMenu() override { ++menuPopUps; }

    QString toolTip;
    QList<TrayMenuItem> menu;
    QStringList calls;
    int menuPopUps = 0;

private:
    void call(const QString& name) {
        calls << name;
        if (_failing.contains(name))
            throw std::runtime_error("no tray here");
    }
    QStringList _failing;
};

class DesktopWindowListenerTest : public ::testing::Test {
protected:
    DesktopWindowListenerTest() { Clock::setInstance(&clock); }
    // The window is destroyed while the manual clock is still installed, so nothing that ends with
    // it falls back to another clock. The QPointer turns null if the window is already gone, and
    // deleting null does nothing.
    ~DesktopWindowListenerTest() override {
        delete window.data();
        Clock::setInstance(nullptr);
    }

    DesktopWindowListener* listen(QuitActions quit = {}, std::function<void(const QString&)> hide = {},
                                  QStringList failing = {}) {
        auto fake = std::make_unique<FakeTray>(std::move(failing));
        // Ownership moves to the listener two lines down. This plain pointer is kept for the test
        // to look at and emit from, and is good only as long as the listener keeps the tray.
        tray = fake.get();
        window->show();
        return new DesktopWindowListener(window, std::move(fake), std::move(quit), std::move(hide));
    }

    ManualClock clock;
    QPointer<QWidget> window = new QWidget;
    FakeTray* tray = nullptr;
};

TEST_F(DesktopWindowListenerTest, TheTrayGetsItsTooltipAndMenu) {
    listen();
    EXPECT_EQ(tray->calls, (QStringList{"setIcon", "setToolTip", "setContextMenu"}));
    EXPECT_EQ(tray->toolTip, "Belmiq");
    ASSERT_EQ(tray->menu.size(), 3);
    EXPECT_EQ(tray->menu[0].key, "show_window");
    EXPECT_EQ(tray->menu[0].label, "Show Belmiq");
    EXPECT_TRUE(tray->menu[1].isSeparator());
    EXPECT_EQ(tray->menu[2].key, "exit_app");
    EXPECT_EQ(tray->menu[2].label, "Exit");
}

TEST_F(DesktopWindowListenerTest, AFailedTrayCallDoesNotStopTheOthers) {
    DebugPrintCapture capture;
    // Only the icon fails: the tooltip and the menu must still be set, and the failure is logged
    // once.
    listen({}, {}, {"setIcon"});
    EXPECT_EQ(tray->calls, (QStringList{"setIcon", "setToolTip", "setContextMenu"}));
    EXPECT_EQ(capture.lines(), QStringList{"[Tray] setIcon unavailable on this desktop: no tray here"});
    EXPECT_EQ(tray->menu.size(), 3);
}

TEST_F(DesktopWindowListenerTest, ClosingHidesToTheTrayAndALeftPressBringsItBack) {
    listen();
    window->close();
    EXPECT_TRUE(window);
    EXPECT_FALSE(window->isVisible());

    // Minimised while hidden, so the press has to undo both states to bring the window back.
    window->setWindowState(Qt::WindowMinimized);
    DebugPrintCapture capture;
    emit tray->iconPressed(Qt::LeftButton);
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(window->windowState() & Qt::WindowMinimized);
    EXPECT_EQ(capture.lines(), QStringList{"[tray] _bringToFront"});

    emit tray->iconPressed(Qt::RightButton);
    EXPECT_EQ(tray->menuPopUps, 1);
}

TEST_F(DesktopWindowListenerTest, WithoutATrayClosingQuits) {
    int exits = 0;
    // One failed set-up call is enough for the listener to treat the tray as absent, so closing
    // must quit instead of hiding a window that nothing could bring back.
    listen(QuitActions{{}, [&] { ++exits; }}, {}, {"setIcon"});
    window->close(); // nothing to stop first: quitting is immediate
    EXPECT_EQ(exits, 1);
    ASSERT_TRUE(window); // the runner owns it
    EXPECT_FALSE(window->isVisible());
}

TEST_F(DesktopWindowListenerTest, MenuClicksAreLoggedAndShowTheWindow) {
    listen();
    window->hide();
    DebugPrintCapture capture;
    emit tray->menuItemClicked("show_window");
    EXPECT_TRUE(window->isVisible());
    emit tray->menuItemClicked("something_else");
    EXPECT_TRUE(capture.contains("[tray] menu click: show_window"));
    EXPECT_TRUE(capture.contains("[tray] menu click: something_else"));
}

TEST_F(DesktopWindowListenerTest, ExitWaitsAtMostTwoSecondsForActivityDetection) {
    int exits = 0;
    bool activityStopped = false;
    QuitActions quit{
        [&]() -> QCoro::Task<> {
            // The captures are reached through the lambda object, so that object must stay alive
            // while the coroutine is suspended here; listen() moves it into the listener.
            co_await clock.delay(60000); // hangs for a minute
            activityStopped = true;
        },
        [&] { ++exits; },
    };
    listen(std::move(quit));
    emit tray->menuItemClicked("exit_app");
    // 1.9 s is still within the two-second limit, so nothing may have happened yet; the 200 ms
    // further down bring it to 2.1 s.
    clock.advance(1900);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(exits, 0);
    clock.advance(200);
    ASSERT_TRUE(window); // the runner owns it
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(window->windowHandle()->handle(), nullptr); // native window destroyed
    EXPECT_EQ(exits, 1);
    EXPECT_FALSE(activityStopped);
    clock.advance(60000); // the detection was not cancelled: it finishes, and quits nothing again
    EXPECT_TRUE(activityStopped);
    EXPECT_EQ(exits, 1);
}

TEST_F(DesktopWindowListenerTest, ExitGoesOnAtOnceWhenActivityStopsQuickly) {
    int exits = 0;
    listen(QuitActions{[]() -> QCoro::Task<> { co_return; }, [&] { ++exits; }});
    emit tray->menuItemClicked("exit_app");
    // No time passes: a stop that finishes at once must not cost the two seconds.
    clock.advance(0);
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(exits, 1);
}

TEST_F(DesktopWindowListenerTest, ALaunchAtLoginHidesTheWindowAfterTheFirstFrame) {
    QStringList logged;
    // Passing a hide callback is what marks this launch as one from autostart; it receives the
    // line to log.
    listen({}, [&](const QString& line) { logged << line; });
    EXPECT_TRUE(window->isVisible());
    // The hiding is queued and not done in the constructor, so the window is visible until the
    // clock lets due work run, even with zero milliseconds added.
    clock.advance(0);
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(logged, QStringList{"[boot] hiding the window: this launch came from autostart"});
}

TEST(ResumeRefreshGate, RefreshesNeedFiveSecondsHiddenAndFifteenBetween) {
    ResumeRefreshGate gate;
    gate.hidden(0);
    EXPECT_FALSE(gate.visible(3000)); // hidden 3 s
    gate.hidden(10000);
    EXPECT_TRUE(gate.visible(16000)); // hidden 6 s: first refresh at 16 s
    gate.hidden(20000);
    EXPECT_FALSE(gate.visible(26000)); // hidden 6 s but only 10 s after the refresh
    gate.hidden(30000);
    // Hidden for 6 s and 20 s after the refresh at 16 s, so both conditions hold. The refused
    // attempt at 26 s did not restart the fifteen seconds.
    EXPECT_TRUE(gate.visible(36000));
}

TEST(ResumeRefreshGate, TheFirstHideOfAStretchCounts) {
    ResumeRefreshGate gate;
    EXPECT_EQ(gate.hidden(1000), 1000);
    // A second hide in the same stretch returns the first time. At 6000 the stretch is therefore 5
    // s long, exactly enough; counted from 4000 it would be 2 s.
    EXPECT_EQ(gate.hidden(4000), 1000);
    EXPECT_TRUE(gate.visible(6000));
}

TEST(ResumeRefreshGate, AWakeRefreshesOnlyWhileVisible) {
    ResumeRefreshGate gate;
    gate.hidden(0);
    // Refused because the window is hidden, and it uses nothing up: becoming visible at the same
    // moment still refreshes.
    EXPECT_FALSE(gate.wake(10000));
    EXPECT_TRUE(gate.visible(10000));
    EXPECT_FALSE(gate.wake(20000)); // 10 s after the refresh
    // 15 s after the refresh at 10 s; the limit itself is enough.
    EXPECT_TRUE(gate.wake(25000));
}

TEST(AppResumeRefresh, ListenersHearEachResumeUntilTheyGo) {
    int heard = 0;
    auto* listener = new QObject;
    // The object bounds the subscription: once it is deleted, the second notice must not reach the
    // callback.
    AppResumeRefresh::listen(listener, [&] { ++heard; });
    AppResumeRefresh::notifyAppResumed();
    delete listener;
    AppResumeRefresh::notifyAppResumed();
    EXPECT_EQ(heard, 1);
}

} // namespace
