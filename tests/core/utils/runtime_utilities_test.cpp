/*
 * Tests small runtime helpers: wake and stall detection, delayed saving, JSON comparison, snapshot
 * reuse, layout widths, retry delays and preference writes. The timed ones are given a
 * ManualClock, so a test decides when a timer fires. There, advance moves the time and runs what
 * is due, while setNow and jump shift it without running timers, which imitates a changed wall
 * clock or a blocked process. After a jump, advance(0) lets the overdue timer run.
 */
#include "core/utils/autosave.h"
#include "core/utils/platform/app_exit.h"
#include "core/utils/breakpoints.h"
#include "core/utils/deep_equals.h"
#include "core/utils/prefs_put.h"
#include "core/utils/preferences.h"
#include "core/utils/retry_delay.h"
#include "core/utils/stable_snapshot.h"
#include "core/utils/ui_stall_log.h"
#include "core/utils/wake_detector.h"

#include <QHash>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdio>

using namespace belmiq;
using namespace std::chrono_literals;

namespace {

// The order of the members matters: the detector is built on the clock and the spy on the
// detector, and they are destroyed in reverse.
class WakeDetectorTest : public ::testing::Test {
protected:
    WakeDetectorTest() : detector(5s, 30s, clock), spy(&detector, &WakeDetector::onWake) {}

    // Reads the first argument of the i-th signal; i must be below spy.count().
    std::chrono::milliseconds gap(int i) const { return spy.at(i).at(0).value<std::chrono::milliseconds>(); }

    ManualClock clock;
    WakeDetector detector;
    QSignalSpy spy;
};

} // namespace

TEST_F(WakeDetectorTest, ReportsGapsFromTheThresholdOn) {
    detector.start();
    clock.advance(5000);
    // The shift and the next tick add up: 24999 + 5000 = 29999 ms, one below the threshold.
    clock.setNow(clock.now().addMSecs(24999)); // next tick comes 29.999 s after this one
    clock.advance(5000);
    EXPECT_EQ(spy.count(), 0);
    // 25000 + 5000 = 30000 ms, so a gap equal to the threshold counts as a wake.
    clock.setNow(clock.now().addMSecs(25000)); // exactly 30 s
    clock.advance(5000);
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(gap(0), 30s);
}

TEST_F(WakeDetectorTest, FollowsWallClockJumpsForwardOnly) {
    detector.start();
    clock.setNow(clock.now().addSecs(120));
    clock.advance(5000);
    ASSERT_EQ(spy.count(), 1);
    // The reported gap is the whole time between two ticks, 120 + 5 s, with the normal interval
    // included.
    EXPECT_EQ(gap(0), 125s);
    // Going back gives a gap of -600 + 5 = -595 s, which must not be reported.
    clock.setNow(clock.now().addSecs(-600));
    clock.advance(5000);
    EXPECT_EQ(spy.count(), 1);
}

TEST_F(WakeDetectorTest, ASuspendedProcessIsReported) {
    detector.start();
    clock.advance(5000);
    clock.jump(40000);
    // Runs the one tick that fell due during the jump; the eight intervals that passed give a
    // single report.
    clock.advance(0);
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(gap(0), 40s);
}

TEST_F(WakeDetectorTest, RestartsNeverReportTheStoppedTime) {
    detector.start();
    // A second start must not add a second timer.
    detector.start();
    EXPECT_EQ(clock.pendingTimers(), 1);
    detector.stop();
    clock.setNow(clock.now().addSecs(3600));
    // Starting again measures from now, so the hour that passed while stopped is not taken for a
    // gap.
    detector.start();
    clock.advance(5000);
    EXPECT_EQ(spy.count(), 0);
    detector.dispose();
    // Disposing is final: a later start leaves the detector stopped and sets no timer.
    detector.start();
    EXPECT_FALSE(detector.isRunning());
    EXPECT_EQ(clock.pendingTimers(), 0);
}

TEST(UiStallLog, ReportsBeatsLateByAtLeast100Ms) {
    ManualClock clock;
    QStringList lines;
    UiStallLog log([&](const QString& line) { lines << line; }, clock);
    log.start();
    log.start();
    clock.advance(1000); // beats on time
    EXPECT_TRUE(lines.isEmpty());
    // A blocked loop: the next beat arrives 149 ms after the last one, 99 ms late.
    clock.jump(149);
    clock.advance(0);
    EXPECT_TRUE(lines.isEmpty());
    // 150 ms since the last beat is 100 ms late, the smallest delay that is logged. The stall
    // before it left no line, so lateness does not add up over beats.
    clock.jump(150);
    clock.advance(0);
    EXPECT_EQ(lines, QStringList{"[belmiq] ui stall: 100 ms"});
    EXPECT_EQ(clock.pendingTimers(), 1);
}

TEST(Autosave, RunsOnlyTheLastActionAfterTheDelay) {
    ManualClock clock;
    Autosave autosave(1000, clock);
    QStringList ran;
    autosave.schedule([&] { ran << "first"; });
    clock.advance(400);
    autosave.schedule([&] { ran << "second"; });
    clock.advance(400);
    autosave.schedule([&] { ran << "third"; });
    // The third action was scheduled at 800 ms and is due at 1800. This reaches 1799, long past
    // the times at which the first two would have run.
    clock.advance(999);
    EXPECT_TRUE(ran.isEmpty());
    clock.advance(1);
    EXPECT_EQ(ran, QStringList{"third"});
    EXPECT_FALSE(autosave.isPending());
}

TEST(Autosave, FlushRunsThePendingActionAtOnceAndOnlyOnce) {
    ManualClock clock;
    Autosave autosave(1500, clock);
    int ran = 0;
    // With nothing scheduled, flushing does nothing.
    autosave.flush();
    autosave.schedule([&] { ++ran; });
    autosave.flush();
    EXPECT_EQ(ran, 1);
    // Goes past the original delay: the flush must have dropped the timer too, or the action would
    // run again.
    clock.advance(5000);
    EXPECT_EQ(ran, 1);
    EXPECT_EQ(clock.pendingTimers(), 0);
}

TEST(Autosave, QuittingRunsThePendingSavesOfLiveAutosaves) {
    // The block runs in a child process, because exitApp ends the process. The pattern is matched
    // against stderr, which is why the actions write there.
    EXPECT_EXIT(
        {
            ManualClock clock;
            Autosave kept(1000, clock);
            kept.schedule([] { std::fputs("draft saved\n", stderr); });
            {
                Autosave gone(1000, clock);
                gone.schedule([] { std::fputs("never\n", stderr); });
            }
            Autosave idle(1000, clock);
            exitApp();
        },
        ::testing::ExitedWithCode(0), "draft saved\n$"); // and nothing after it
}

// The order of object keys does not matter but that of array items does. 2 equals 2.0, a key
// holding null differs from a missing key, and true is not 1.
TEST(DeepEquals, ComparesStructure) {
    const struct {
        const char* a;
        const char* b;
        bool equal;
    } cases[] = {
        {R"({"x": [1, {"n": 2}], "y": "s"})", R"({"y": "s", "x": [1, {"n": 2.0}]})", true},
        {"[1, 2]", "[2, 1]", false},
        {R"({"k": null})", "{}", false},
        {"{}", "[]", false},
        {"null", "null", true},
        {"2", "2.5", false},
        {"true", "1", false},
        {R"({"a": 1})", R"({"a": 1, "b": 2})", false},
        {R"({"a": 1, "b": 2})", R"({"a": 1, "c": 2})", false},
        {"[[]]", "[[]]", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
        EXPECT_EQ(deepEquals(parseJson(c.a), parseJson(c.b)), c.equal);
        // Compared in both directions, since a check that walked just the keys of the first object
        // would find {"a": 1} equal to {"a": 1, "b": 2}.
        EXPECT_EQ(deepEquals(parseJson(c.b), parseJson(c.a)), c.equal);
    }
}

// Compares addresses, not contents: the functions return a reference to one of their two
// arguments, so the result is valid no longer than that argument.
TEST(StableSnapshot, KeepsThePreviousObjectWhileEqual) {
    const QSet<QString> previousSet{"a", "b"};
    EXPECT_EQ(&keepSetWhileEqual(&previousSet, QSet<QString>{"b", "a"}), &previousSet);
    const QSet<QString> grown{"a", "b", "c"};
    EXPECT_EQ(&keepSetWhileEqual(&previousSet, grown), &grown);
    // As large as the previous set, so comparing sizes alone would not tell them apart.
    const QSet<QString> swapped{"a", "c"};
    EXPECT_EQ(&keepSetWhileEqual(&previousSet, swapped), &swapped);
    // Without a previous object the new one is returned. The type is spelled out because it can't
    // be deduced from nullptr.
    EXPECT_EQ(&keepSetWhileEqual<QSet<QString>>(nullptr, grown), &grown);

    const QHash<QString, int> previousMap{{"a", 1}, {"b", 2}};
    const QHash<QString, int> same{{"b", 2}, {"a", 1}};
    const QHash<QString, int> changed{{"a", 1}, {"b", 3}};
    // Same size and values but another key, while changed keeps the keys and alters a value.
    const QHash<QString, int> renamed{{"a", 1}, {"c", 2}};
    EXPECT_EQ(&keepMapWhileEqual(&previousMap, same), &previousMap);
    EXPECT_EQ(&keepMapWhileEqual(&previousMap, changed), &changed);
    EXPECT_EQ(&keepMapWhileEqual(&previousMap, renamed), &renamed);
    using Map = QHash<QString, int>;
    EXPECT_EQ(&keepMapWhileEqual<Map>(nullptr, same), &same);
}

// 992 is the first width that is not narrow. A dialog in a 500 px window gets 500 - 32 = 468,
// capped at the wanted 520. Narrow bubbles get the width less 48, so 991 gives 943, and wide ones
// 60 percent, so 1000 gives 600.
TEST(Breakpoints, FollowTheWindowWidth) {
    EXPECT_TRUE(isNarrowScreen(991.0));
    EXPECT_FALSE(isNarrowScreen(992.0));
    EXPECT_EQ(clampDialogWidth(500.0, 520), 468);
    EXPECT_EQ(clampDialogWidth(1200.0, 520), 520);
    EXPECT_EQ(messageMediaMaxWidth(991.0), 360);
    EXPECT_DOUBLE_EQ(messageMediaMaxWidth(992.0), 446.4);
    EXPECT_EQ(messageMediaMaxWidth(300.0), 252);
    // 30 - 48 would be negative, so the width stops at 0.
    EXPECT_EQ(messageMediaMaxWidth(30.0), 0);
    EXPECT_EQ(messageBubbleMaxWidth(991.0), 943);
    EXPECT_DOUBLE_EQ(messageBubbleMaxWidth(1000.0), 600);

    QWidget window;
    window.resize(700, 400);
    // The child is 50 px wide, yet the answer is 700 - 48 = 652: the width of its window counts,
    // not its own.
    auto* child = new QWidget(&window);
    child->resize(50, 50);
    EXPECT_TRUE(isNarrowScreen(child));
    EXPECT_EQ(messageBubbleMaxWidth(child), 652);
}

// The delay is 5 s doubled once per attempt: attempt 3 gives 40 s, and attempt 4 would give 80 but
// is capped at 60. Negative attempts count as 0, and 1000 must not overflow.
TEST(RetryDelay, DoublesFromFiveSecondsUpToAMinute) {
    const struct {
        int attempt;
        std::chrono::milliseconds delay;
    } cases[] = {{-3, 5s}, {0, 5s}, {1, 10s}, {2, 20s}, {3, 40s}, {4, 60s}, {1000, 60s}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.attempt);
        EXPECT_EQ(retryDelay(c.attempt), c.delay);
    }
}

TEST(PrefsPut, WritesOnlyChanges) {
    QTemporaryDir dir;
    Preferences store(dir.filePath("p.json"));
    QSignalSpy writes(&store, &Preferences::changed);

    // Putting nullopt removes the key. Here there is none, so nothing is written and the call
    // still succeeds.
    EXPECT_TRUE(PrefsPut::putString(store, "draft", std::nullopt));
    EXPECT_EQ(writes.count(), 0);
    EXPECT_TRUE(PrefsPut::putString(store, "draft", QString("hi")));
    EXPECT_TRUE(PrefsPut::putString(store, "draft", QString("hi")));
    EXPECT_EQ(writes.count(), 1);
    EXPECT_TRUE(PrefsPut::putString(store, "draft", std::nullopt));
    EXPECT_FALSE(store.contains("draft"));
    EXPECT_EQ(writes.count(), 2);

    // Stores the text "true", not a boolean. Putting the boolean therefore counts as a change and
    // is written once; the second put finds it there already.
    store.setString("flag", "true");
    writes.clear();
    EXPECT_TRUE(PrefsPut::putBool(store, "flag", true));
    EXPECT_EQ(store.getBool("flag"), true);
    EXPECT_TRUE(PrefsPut::putBool(store, "flag", true));
    EXPECT_EQ(writes.count(), 1);
}
