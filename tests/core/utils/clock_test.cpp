/*
 * Checks the two clocks behind Clock: ManualClock, whose time moves only when a test moves it, and
 * SystemClock, which runs in real time. The manual clock runs due callbacks inside advance(), so
 * its tests can expect exact times and orders. The system clock's tests have to wait and use loose
 * bounds. Clock::instance() gives the system clock unless a test has put another in its place.
 */
#include "core/utils/clock.h"

#include "tests/support/mark_when_done.h"
#include "tests/support/wait.h"

#include <QCoro/QCoroTask>

#include <gtest/gtest.h>

#include <memory>

using namespace belmiq;
using belmiq::testing::markWhenDone;

TEST(ManualClock, FiresDueTimersInTimeOrderThenCreationOrder) {
    ManualClock clock;
    QStringList fired;
    // Created first but due last, so creation order alone would give the wrong result. The window
    // of advance(300) includes its end: 300 fires and 301 does not.
    clock.singleShot(300, nullptr, [&] { fired << "c300"; });
    clock.singleShot(100, nullptr, [&] { fired << "a100"; });
    clock.singleShot(100, nullptr, [&] { fired << "b100"; });
    clock.singleShot(301, nullptr, [&] { fired << "late"; });

    clock.advance(300);
    EXPECT_EQ(fired, (QStringList{"a100", "b100", "c300"}));
    EXPECT_EQ(clock.monotonicMs(), 300);
    clock.advance(1);
    EXPECT_EQ(fired.last(), "late");
}

TEST(ManualClock, TimeInsideACallbackIsTheTimersDueTime) {
    ManualClock clock;
    const QDateTime start = clock.now();
    qint64 seenMonotonic = -1;
    QDateTime seenWall;
    clock.singleShot(250, nullptr, [&] {
        seenMonotonic = clock.monotonicMs();
        seenWall = clock.now();
    });
    // Time stops at 250 for the callback and runs on to 1000 only after it, so the callback does
    // not see the end of the window.
    clock.advance(1000);
    EXPECT_EQ(seenMonotonic, 250);
    EXPECT_EQ(start.msecsTo(seenWall), 250);
    EXPECT_EQ(start.msecsTo(clock.now()), 1000);
}

TEST(ManualClock, CancelledTimersAndTimersOfDeadContextsNeverFire) {
    ManualClock clock;
    int fired = 0;
    const int cancelled = clock.singleShot(10, nullptr, [&] { ++fired; });
    auto context = std::make_unique<QObject>();
    clock.periodic(10, context.get(), [&] { ++fired; });
    // A timer cancelled by an earlier timer in the same window does not fire either.
    int victim = 0;
    // Takes victim by reference and so sees the id assigned on the next line. At 5 it cancels the
    // timer due at 20, while advance(100) is already under way.
    clock.singleShot(5, nullptr, [&] { clock.cancel(victim); });
    victim = clock.singleShot(20, nullptr, [&] { ++fired; });

    clock.cancel(cancelled);
    context.reset();
    clock.advance(100);
    EXPECT_EQ(fired, 0);
    EXPECT_EQ(clock.pendingTimers(), 0);
    clock.cancel(12345); // unknown ids are ignored
}

TEST(ManualClock, TimersScheduledWhileFiringFireWithinTheWindow) {
    ManualClock clock;
    QList<qint64> at;
    clock.singleShot(100, nullptr, [&] {
        at << clock.monotonicMs();
        // Counted from the time inside the callback: 100 + 50 is 150 and falls within the window,
        // while 100 + 500 is 600 and does not.
        clock.singleShot(50, nullptr, [&] { at << clock.monotonicMs(); });
        clock.singleShot(500, nullptr, [&] { at << clock.monotonicMs(); });
    });
    clock.advance(200);
    EXPECT_EQ(at, (QList<qint64>{100, 150}));
}

TEST(ManualClock, PeriodicTimersRepeatUntilCancelled) {
    ManualClock clock;
    QList<qint64> at;
    int id = 0;
    // The callback cancels its own timer while it is firing. It does so at 300, so the periods
    // from 400 to 1000 stay silent.
    id = clock.periodic(100, nullptr, [&] {
        at << clock.monotonicMs();
        if (at.size() == 3)
            clock.cancel(id);
    });
    clock.advance(1000);
    EXPECT_EQ(at, (QList<qint64>{100, 200, 300}));
}

TEST(ManualClock, JumpMakesTimersFireOnceAndLate) {
    ManualClock clock;
    QList<qint64> at;
    clock.periodic(50, nullptr, [&] { at << clock.monotonicMs(); });
    clock.advance(50);
    // After firing at 50 the timer is next due at 100. The jump to 220 passes 100, 150 and 200,
    // yet only one call follows, at 220, and the next is counted from there: 270.
    clock.jump(170);
    clock.advance(0);
    clock.advance(50);
    EXPECT_EQ(at, (QList<qint64>{50, 220, 270}));
}

TEST(ManualClock, SetNowMovesOnlyTheWallClock) {
    ManualClock clock;
    int fired = 0;
    clock.singleShot(10, nullptr, [&] { ++fired; });
    const QDateTime later = clock.now().addSecs(3600);
    // Timers follow monotonic time, so an hour on the wall clock does not make a 10 ms timer due.
    clock.setNow(later);
    EXPECT_EQ(clock.now(), later);
    EXPECT_EQ(clock.monotonicMs(), 0);
    EXPECT_EQ(fired, 0);
}

TEST(ManualClock, DelayResumesWhenTimeReachesIt) {
    ManualClock clock;
    bool done = false;
    auto task = markWhenDone(clock.delay(1000), done);
    clock.advance(999);
    EXPECT_FALSE(done);
    // The waiting task resumes inside this call, so done is already set when it returns.
    clock.advance(1);
    EXPECT_TRUE(done);
}

TEST(Clock, InstanceIsTheSystemClockUnlessReplaced) {
    ManualClock manual;
    Clock& system = Clock::instance();
    Clock::setInstance(&manual);
    EXPECT_EQ(&Clock::instance(), &manual);
    // A null pointer brings back the very same system clock, not a new one.
    Clock::setInstance(nullptr);
    EXPECT_EQ(&Clock::instance(), &system);
    EXPECT_EQ(system.now().timeSpec(), Qt::UTC);
}

TEST(SystemClock, FiresSingleShotsAndPeriodicsAndHonoursCancel) {
    SystemClock clock;
    int single = 0, periodic = 0, cancelled = 0;
    clock.singleShot(10, nullptr, [&] { ++single; });
    const int id = clock.singleShot(10, nullptr, [&] { ++cancelled; });
    clock.cancel(id);
    // Declared after the counters, so it is destroyed before them and takes the periodic timer
    // with it.
    QObject context;
    clock.periodic(5, &context, [&] { ++periodic; });
    ASSERT_TRUE(belmiq::testing::waitUntil([&] { return single == 1 && periodic >= 3; }));
    EXPECT_EQ(cancelled, 0);
}

TEST(SystemClock, ATimerDiesWithItsContext) {
    SystemClock clock;
    int fired = 0;
    auto context = std::make_unique<QObject>();
    clock.singleShot(5, context.get(), [&] { ++fired; });
    context.reset();
    bool later = false;
    // Marks a moment well after 5 ms, by which the first timer would have fired had it outlived
    // its context.
    clock.singleShot(30, nullptr, [&] { later = true; });
    ASSERT_TRUE(belmiq::testing::waitUntil([&] { return later; }));
    EXPECT_EQ(fired, 0);
}

TEST(SystemClock, DelayWaitsRealTime) {
    SystemClock clock;
    const qint64 start = clock.monotonicMs();
    QCoro::waitFor(clock.delay(30));
    // Allows 5 ms for a timer that wakes a little early.
    EXPECT_GE(clock.monotonicMs() - start, 25);
}
