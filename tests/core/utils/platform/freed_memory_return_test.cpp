/*
 * Runs the memory return on a manual clock and counts its callbacks, so each wait is checked to
 * the millisecond. A test makes a FreedMemoryReturn once the fixture has installed the clock, then
 * moves time, changes whether the app is in sight or notes a freeing, and compares the running
 * count. The clock and the sight state are shared by the whole process, so the fixture puts both
 * back when a test ends.
 */
#include "core/utils/clock.h"
#include "core/utils/platform/app_sight.h"
#include "core/utils/platform/freed_memory_return.h"

#include <gtest/gtest.h>
#include <memory>

using namespace belmiq;

namespace {

class FreedMemoryReturnTest : public ::testing::Test {
protected:
    FreedMemoryReturnTest() { Clock::setInstance(&clock); }
    ~FreedMemoryReturnTest() override {
        // The next test expects to start in sight. The clock is uninstalled before the member it
        // points to is destroyed.
        AppSight::instance().setInSight(true);
        Clock::setInstance(nullptr);
    }

    // What one step does and how many times the memory was given back after it.
    struct Step {
        const char* name;
        std::function<void()> act;
        // A running total since the test began, so a step that gives nothing back repeats the
        // number before it.
        int givenBack;
    };
    void play(const QList<Step>& steps) {
        for (const Step& step : steps) {
            SCOPED_TRACE(step.name);
            step.act();
            EXPECT_EQ(givenBack, step.givenBack);
        }
        EXPECT_EQ(clock.pendingTimers(), 0) << "nothing left to wake the app";
    }

    ManualClock clock;
    int givenBack = 0;
};

TEST_F(FreedMemoryReturnTest, GivesBackOnceTheStartAndEachTimeOutOfSightHaveSettledAndNeverWakesOtherwise) {
    constexpr qint64 kSettle = FreedMemoryReturn::kSettleMs;
    FreedMemoryReturn giving([this] { ++givenBack; });
    play({
        {"the start has not settled yet", [&] { clock.advance(kSettle - 1); }, 0},
        {"the start has settled", [&] { clock.advance(1); }, 1},
        {"nothing more while the app stays in sight", [&] { clock.advance(10 * kSettle); }, 1},
        {"out of sight, not settled yet",
         [&] {
             AppSight::instance().setInSight(false);
             clock.advance(kSettle / 2);
         },
         1},
        {"back in sight and out again: the wait starts over",
         [&] {
             AppSight::instance().setInSight(true);
             // Half a settle has passed by now. Had the first wait gone on, the kSettle - 1 below
             // would end it and the total would be 2.
             AppSight::instance().setInSight(false);
             clock.advance(kSettle - 1);
         },
         1},
        {"settled out of sight", [&] { clock.advance(1); }, 2},
        {"out of sight for long", [&] { clock.advance(10 * kSettle); }, 2},
    });
}

TEST_F(FreedMemoryReturnTest, ABusySpellInSightGivesBackOnceAfterItsLastFreeing) {
    constexpr qint64 kSettle = FreedMemoryReturn::kSettleMs;
    FreedMemoryReturn giving([this] { ++givenBack; });
    clock.advance(kSettle);
    ASSERT_EQ(givenBack, 1) << "the start";
    play({
        {"messages go while the traffic goes on",
         [&] {
             for (int i = 0; i < 20; ++i) {
                 FreedMemoryReturn::noteFreed();
                 // Twenty quarters make five whole settles, yet no gap between freeings is long
                 // enough. After the last pass a quarter has already gone by, which the next step
                 // subtracts.
                 clock.advance(kSettle / 4);
             }
         },
         1},
        {"not yet settled since the last", [&] { clock.advance(kSettle - kSettle / 4 - 1); }, 1},
        {"the traffic has stopped", [&] { clock.advance(1); }, 2},
        {"quiet after it", [&] { clock.advance(10 * kSettle); }, 2},
        {"another spell",
         [&] {
             FreedMemoryReturn::noteFreed();
             clock.advance(kSettle);
         },
         3},
    });
}

TEST_F(FreedMemoryReturnTest, OnlyTheFirstReturnMadeAnswersAFreeingAndNoneAfterItGoes) {
    int secondGaveBack = 0;
    // Held by pointer so that it can be destroyed while the second one lives on.
    auto first = std::make_unique<FreedMemoryReturn>([this] { ++givenBack; });
    FreedMemoryReturn second([&] { ++secondGaveBack; });
    clock.advance(FreedMemoryReturn::kSettleMs);
    FreedMemoryReturn::noteFreed();
    clock.advance(FreedMemoryReturn::kSettleMs);
    EXPECT_EQ(givenBack, 2);
    EXPECT_EQ(secondGaveBack, 1) << "its start only";
    first.reset();
    // The second object does not take over from the destroyed first one, so its count stays at 1.
    FreedMemoryReturn::noteFreed();
    clock.advance(FreedMemoryReturn::kSettleMs);
    EXPECT_EQ(secondGaveBack, 1);
}

TEST_F(FreedMemoryReturnTest, AWaitEndsWithItsObject) {
    {
        FreedMemoryReturn giving([this] { ++givenBack; });
    }
    clock.advance(FreedMemoryReturn::kSettleMs);
    EXPECT_EQ(givenBack, 0);
}

} // namespace
