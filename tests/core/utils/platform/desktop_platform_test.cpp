/*
 * Small desktop services are checked through what an outsider can observe: the exit code and error
 * output of a child process, the calls an overlay receives, a rectangle in screen coordinates, a
 * list of notices. The overlay and the notices are process-wide state.
 */
#include "core/utils/platform/app_exit.h"
#include "core/utils/platform/open_source_notices.h"
#include "core/utils/platform/share_origin.h"
#include "core/utils/platform/taskbar_badge.h"

#include <gtest/gtest.h>

#include <QWidget>

#include <cstdio>

using namespace belmiq;

namespace {

TEST(AppExit, FlushesRunBeforeTheProcessEndsWithZero) {
    // The block runs in a child process, as it ends the process. The second flush throws, and the
    // pattern needs the text of the third as well, so one failing flush may stop neither the rest
    // nor the exit with zero.
    EXPECT_EXIT(
        {
            addExitFlush([] { std::fputs("autosave flushed\n", stderr); });
            addExitFlush([] { throw std::runtime_error("disk full"); });
            addExitFlush([] { std::fputs("preferences flushed\n", stderr); });
            exitApp();
        },
        ::testing::ExitedWithCode(0), "autosave flushed\npreferences flushed");
}

struct RecordingOverlay : TaskbarOverlay {
    void setOverlayShown(bool shown) override { calls.push_back(shown); }
    std::vector<bool> calls;
};

TEST(TaskbarBadge, FollowsUnreadStateAndResets) {
    updateTaskbarBadge(true); // no overlay installed: nothing happens
    RecordingOverlay overlay;
    setTaskbarOverlay(&overlay);
    updateTaskbarBadge(true);
    updateTaskbarBadge(false);
    resetTaskbarBadge();
    // The overlay lives on this stack frame, so it is taken out before it goes.
    setTaskbarOverlay(nullptr);
    // The last false comes from the reset; the call made before the overlay was installed left no
    // entry.
    EXPECT_EQ(overlay.calls, (std::vector<bool>{true, false, false}));
}

TEST(SharePositionOrigin, ALaidOutViewGivesItsOwnRectangle) {
    QWidget window;
    window.resize(400, 300);
    auto* button = new QWidget(&window);
    button->setGeometry(10, 20, 50, 30);
    window.show();
    const QRectF origin = sharePositionOrigin(button);
    EXPECT_EQ(origin.size(), QSizeF(50, 30));
    EXPECT_EQ(origin.topLeft(), QPointF(button->mapToGlobal(QPoint(0, 0))));
}

TEST(SharePositionOrigin, AViewNotShownYetGivesTheMiddleOfItsWindow) {
    QWidget window;
    window.resize(400, 300);
    auto* hidden = new QWidget(&window);
    // The middle of 400x300 is (200, 150), and a 1x1 rectangle centred there starts half a pixel
    // earlier on both axes.
    EXPECT_EQ(sharePositionOrigin(hidden), QRectF(199.5, 149.5, 1, 1));
    EXPECT_EQ(sharePositionOrigin(nullptr), QRectF(0.5, 0.5, 1, 1));
}

TEST(OpenSourceNotices, TheRingtoneNoticeIsListedOnceAndReadable) {
    OpenSourceNotices::add("Call ringtones (Android Open Source Project)", "sounds/ringtones/NOTICE.txt");
    OpenSourceNotices::add("Call ringtones (Android Open Source Project)", "sounds/ringtones/NOTICE.txt");
    const auto entries = OpenSourceNotices::entries();
    ASSERT_EQ(entries.size(), 1);
    EXPECT_TRUE(entries[0].text().contains("synthesised"));
}

} // namespace
