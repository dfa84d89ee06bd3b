/*
 * Drives a HomeLifecycle through scripted app states and clock movements and checks what it asks
 * for in return. Refreshes are counted through its refreshDue signal; resyncs and video recoveries
 * are read from the recording voice session. run() turns each case's comma-separated steps into
 * lifecycle calls or clock movements, so a whole sequence takes no real waiting.
 */
#include "core/utils/clock.h"
#include "features/home/models/home_state.h"
#include "features/home/services/home_lifecycle.h"
#include "tests/features/home/services/home_fixture.h"
#include "tests/support/case_name.h"

#include <gtest/gtest.h>

namespace belmiq {
namespace {

using testing::NamedCase;
using testing::RecordingVoice;

// Steps: "hide", "inactive", "resume", "wait:<ms>" (time passes, timers run) and
// "sleep:<ms>" (the machine sleeps: time jumps, then the next tick notices it).
struct ResumeCase {
    std::string name;
    QString steps;
    int expectRefreshes;
    // The reasons in call order: "resume" for a return to the app, "wake" for a sleep noticed
    // while visible.
    QStringList expectResyncs;
    int expectVideoRecoveries;
};

class ResumeGateTest : public ::testing::TestWithParam<ResumeCase> {
protected:
    void SetUp() override {
        // Connected before start(), so a refresh emitted while starting would be counted too.
        QObject::connect(&lifecycle, &HomeLifecycle::refreshDue, [this] { ++refreshes; });
        view.show();
        lifecycle.start(&view);
    }
    void run(const QString& steps) {
        for (const QString& step : steps.split(u',')) {
            const QStringList parts = step.split(u':');
            if (parts[0] == u"hide")
                lifecycle.onLifecycleChanged(AppLifecycle::hidden);
            else if (parts[0] == u"inactive")
                lifecycle.onLifecycleChanged(AppLifecycle::inactive);
            else if (parts[0] == u"resume")
                lifecycle.onLifecycleChanged(AppLifecycle::resumed);
            else if (parts[0] == u"wait")
                clock.advance(parts[1].toLongLong());
            else if (parts[0] == u"sleep") {
                // Both calls are needed: the jump opens the gap, and the 5000 ms after it let a
                // timer fire and notice it.
                clock.jump(parts[1].toLongLong());
                clock.advance(5000);
            } else
                FAIL() << "unknown step " << step.toStdString();
        }
    }

    // The clock, state and voice stand before the lifecycle that is built from them, so they also
    // outlive it.
    ManualClock clock;
    HomeState state{false};
    RecordingVoice voice;
    QWidget view;
    HomeLifecycle lifecycle{state, voice, clock};
    int refreshes = 0;
};

TEST_P(ResumeGateTest, RefreshesOnlyAfterLongEnoughAwayAndAtMostOncePer15s) {
    const ResumeCase& c = GetParam();
    run(c.steps);
    EXPECT_EQ(refreshes, c.expectRefreshes);
    EXPECT_EQ(voice.resyncs, c.expectResyncs);
    EXPECT_EQ(voice.videoRecoveries, c.expectVideoRecoveries);
    // Each sequence ends visible, so a flag still set here means a resume was missed.
    EXPECT_FALSE(state.data().appHidden);
}

// In the third case the second return comes 6 s after the first refresh, so the count stays 1
// although both returns resync. The fourth waits 10 s more, which makes 16 s and allows a second
// refresh.
INSTANTIATE_TEST_SUITE_P(
    Sequences, ResumeGateTest,
    ::testing::Values(
        ResumeCase{"hidden 3 s does not refresh", "hide,wait:3000,resume", 0, {"resume"}, 1},
        ResumeCase{"hidden 6 s refreshes", "hide,wait:6000,resume", 1, {"resume"}, 1},
        ResumeCase{"a second 6 s within 15 s of the refresh does not",
                   "hide,wait:6000,resume,hide,wait:6000,resume", 1, {"resume", "resume"}, 2},
        ResumeCase{"a second 6 s after 15 s does", "hide,wait:6000,resume,wait:10000,hide,wait:6000,resume", 2,
                   {"resume", "resume"}, 2},
        ResumeCase{"inactive and back restores videos without a refresh", "inactive,resume", 0, {"resume"}, 1},
        ResumeCase{"a sleep while visible refreshes", "sleep:40000", 1, {"wake"}, 0},
        ResumeCase{"a sleep while hidden leaves it to the resume", "hide,sleep:40000,resume", 1, {"resume"}, 1},
        ResumeCase{"a sleep after coming back is noticed again", "hide,wait:6000,resume,wait:16000,sleep:40000", 2,
                   {"resume", "wake"}, 1},
        ResumeCase{"normal ticks are no sleep", "wait:60000", 0, {}, 0}),
    NamedCase());

// Hidden, the lifecycle keeps no timer of its own that would wake the app.
TEST_F(ResumeGateTest, NothingTicksWhileHidden) {
    // Shows that timers exist at all; otherwise the zero below would prove nothing.
    EXPECT_GT(clock.pendingTimers(), 0);
    run("hide");
    EXPECT_EQ(clock.pendingTimers(), 0);
    run("resume");
    EXPECT_GT(clock.pendingTimers(), 0);
}

} // namespace
} // namespace belmiq
