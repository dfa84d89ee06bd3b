/*
 * Checks the client-side send limit of SendCooldown: ten sends in a sliding window of ten seconds,
 * then a refusal and a countdown in whole seconds. A ManualClock replaces the global clock, so
 * both the age of the sends and the countdown's ticks follow the test's own advances.
 */
#include "core/utils/clock.h"
#include "features/chat/services/send_cooldown.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

using namespace belmiq;

namespace {

class SendCooldownTest : public ::testing::Test {
protected:
    // The clock is a member of the fixture and dies with it, so TearDown has to take the global
    // pointer back before that.
    void SetUp() override { Clock::setInstance(&clock); }
    void TearDown() override { Clock::setInstance(nullptr); }

    void sendTen() {
        for (int i = 0; i < SendCooldown::kSendsPerWindow; ++i) {
            ASSERT_TRUE(cooldown.admit()) << "send " << i;
            // Advances after the last send as well, so the helper ends 1000 ms after the first
            // send.
            clock.advance(100);
        }
    }

    ManualClock clock;
    SendCooldown cooldown;
};

TEST_F(SendCooldownTest, TheEleventhSendCountsDownFromTheOldestAndStopsAtZero) {
    sendTen(); // at 0 .. 900 ms
    clock.advance(3500 - 1000);
    QSignalSpy changes(&cooldown, &SendCooldown::secondsLeftChanged);
    EXPECT_FALSE(cooldown.admit()) << "3.5 s after the oldest of ten";
    // 10 s less 3.5 s leaves 6.5 s, rounded up to 7.
    EXPECT_EQ(cooldown.secondsLeft(), 7);
    clock.advance(1000);
    EXPECT_EQ(cooldown.secondsLeft(), 6);
    clock.advance(6000);
    EXPECT_EQ(cooldown.secondsLeft(), 0);
    EXPECT_EQ(clock.pendingTimers(), 0) << "the tick stops at zero";
    QList<int> seen;
    // The signal carries the new value, and the first one is the starting 7.
    for (const QList<QVariant>& change : changes)
        seen << change.first().toInt();
    EXPECT_EQ(seen, (QList<int>{7, 6, 5, 4, 3, 2, 1, 0}));
}

TEST_F(SendCooldownTest, ARefusedSendRestartsTheCountdownAndTheOldestSendFreesASlot) {
    sendTen();
    clock.advance(2000); // 3 s after the oldest
    EXPECT_FALSE(cooldown.admit());
    EXPECT_EQ(cooldown.secondsLeft(), 7);
    clock.advance(4500); // 7.5 s after the oldest; the countdown shows 3 and stays
    EXPECT_FALSE(cooldown.admit());
    // 2.5 s remain, which rounds up to 3.
    EXPECT_EQ(cooldown.secondsLeft(), 3);
    EXPECT_EQ(clock.pendingTimers(), 1) << "one countdown runs";
    clock.advance(2500); // exactly 10 s after the oldest still counts it
    EXPECT_FALSE(cooldown.admit());
    EXPECT_EQ(cooldown.secondsLeft(), 1) << "never less than a second";
    clock.advance(1);
    EXPECT_TRUE(cooldown.admit()) << "the oldest send is more than 10 s old";
}

} // namespace
