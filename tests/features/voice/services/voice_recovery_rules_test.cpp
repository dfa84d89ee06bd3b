/*
 * Checks the rules that bring a voice room back after a lost connection. A manual clock stands in
 * as the shared `Clock`, so the watchdog ticks only when a test advances time; each tick asks a
 * predicate whether the room is up, and the handler runs after five such ticks in a row. The
 * backoff, error and republish rules are plain functions and are checked against tables without a
 * clock.
 */
#include "core/livekit/reconnect_republish.h"
#include "core/livekit/reconnect_watchdog.h"
#include "core/utils/clock.h"

#include <gtest/gtest.h>

using namespace belmiq;

namespace {

class ReconnectWatchdogTest : public ::testing::Test {
protected:
    // The clock must be in place before a watchdog is armed, and it is withdrawn before the
    // fixture destroys `clock`.
    void SetUp() override { Clock::setInstance(&clock); }
    void TearDown() override { Clock::setInstance(nullptr); }

    // Runs one second per entry of `connected` and gives the second at which `onLost` ran (0: never).
    int run(const std::vector<bool>& connected) {
        size_t second = 0;
        int lostAt = 0;
        // The predicate reads the entry of the second being run. After the loop `second` equals
        // the size, so the bounds check answers "down" instead of reading past the end.
        ReconnectWatchdog watchdog([&] { return second < connected.size() && connected[second]; });
        watchdog.arm([&] { lostAt = int(second) + 1; });
        for (second = 0; second < connected.size(); ++second)
            clock.advance(ReconnectWatchdog::kTickMs);
        EXPECT_EQ(watchdog.armed(), false) << "done or given up by the end of every case";
        return lostAt;
    }

    ManualClock clock;
};

TEST_F(ReconnectWatchdogTest, ActsAfterFiveConnectedSecondsInARowAndGivesUpAtNinety) {
    // Five seconds connected from the start.
    EXPECT_EQ(run(std::vector<bool>(5, true)), 5);
    // A break resets the count: 4 up, 1 down, then 5 up.
    std::vector<bool> broken{true, true, true, true, false, true, true, true, true, true};
    EXPECT_EQ(run(broken), 10);
    // Never connected: silent at 90 s, nothing more after it.
    std::vector<bool> never(95, false);
    EXPECT_EQ(run(never), 0);
    // Connected from second 88 on: the give-up is only taken while the room is down, so the
    // five seconds still count across the 90 s mark.
    std::vector<bool> late(100, false);
    for (size_t i = 87; i < late.size(); ++i)
        late[i] = true;
    // Index 87 is second 88: the streak stands at 3 when the 90 s mark passes and reaches 5 at
    // second 92.
    EXPECT_EQ(run(late), 92);
}

TEST_F(ReconnectWatchdogTest, ArmingAgainStartsOverAndCancelStopsIt) {
    int lost = 0;
    bool up = true;
    ReconnectWatchdog watchdog([&] { return up; });
    watchdog.arm([&] { ++lost; });
    clock.advance(3000);
    // The handlers add different amounts, so the total tells which one ran: 10 is the second
    // alone, while 1 or 11 would mean the first ran too.
    watchdog.arm([&] { lost += 10; });
    clock.advance(4000);
    EXPECT_EQ(lost, 0) << "the second arm counts from zero";
    clock.advance(1000);
    EXPECT_EQ(lost, 10) << "only the newest handler runs";
    watchdog.arm([&] { ++lost; });
    watchdog.cancel();
    clock.advance(10000);
    EXPECT_EQ(lost, 10);
    EXPECT_EQ(clock.pendingTimers(), 0);
}

TEST(ReconnectRulesTest, BackoffsAndRepublishFailuresFollowTheirTables) {
    const std::vector<qint64> rejoin{1000, 2000, 4000, 8000, 16000, 30000, 30000, 30000};
    // The argument counts from 0 and doubles 1000 ms: index 4 gives 16000, and index 5 would give
    // 32000 but is capped at 30000.
    for (size_t i = 0; i < rejoin.size(); ++i)
        EXPECT_EQ(rejoinBackoffMs(int(i)), rejoin[i]) << "after attempt " << i;
    EXPECT_EQ(rejoinBackoffMs(62), 30000) << "a long loop does not overflow";
    EXPECT_EQ(micRepublishBackoffMs(1), 1000);
    EXPECT_EQ(micRepublishBackoffMs(2), 2000);
    EXPECT_EQ(micRepublishBackoffMs(5), 2000);

    for (const char* text :
         {"can't addTransceiver: x", "peerConnection is null", "the peerConnection not found",
          "publisher is closed", "Publisher connection reset by peer"})
        EXPECT_TRUE(isPublisherResetError(QString::fromLatin1(text))) << text;
    EXPECT_FALSE(isPublisherResetError(QStringLiteral("permission denied")));
    EXPECT_FALSE(isPublisherResetError(QStringLiteral("Publisher Is Closed")))
        << "the marks are case-sensitive";

    struct Case {
        int attempt;
        bool reset;
        bool settled;
        MicRepublishFailure expected;
    };
    // An error that is no publisher reset gives up at once. A reset waits while the publisher is
    // unsettled, even at attempt 5; once settled, attempts 1 and 2 retry and attempt 3 gives up.
    const Case cases[] = {
        {1, false, true, MicRepublishFailure::giveUp},
        {1, false, false, MicRepublishFailure::giveUp},
        {1, true, false, MicRepublishFailure::waitForSettle},
        {5, true, false, MicRepublishFailure::waitForSettle},
        {1, true, true, MicRepublishFailure::retry},
        {2, true, true, MicRepublishFailure::retry},
        {3, true, true, MicRepublishFailure::giveUp},
    };
    for (const Case& c : cases)
        EXPECT_EQ(onMicRepublishFailure(c.attempt, c.reset, c.settled), c.expected)
            << "attempt " << c.attempt << " reset " << c.reset << " settled " << c.settled;
}

} // namespace
