/*
 * Drives ServerEntry on a manual clock to show the ways a wait for a server ends: a mark for that
 * server, a mark made shortly before the wait, or the wait's own time-out. startWait launches a
 * coroutine that sets a shared flag when its wait is over, so a test marks a server or advances
 * the clock and reads the flag straight after, with no event loop turn between. ServerEntry's
 * state is static, so the fixture resets it after each test. The last test covers the static
 * holders of a pending join and a hosted server, whose values can be taken once.
 */
#include "core/services/pending_join.h"
#include "core/services/server_entry.h"
#include "core/utils/clock.h"

#include <QCoro/QCoroTask>
#include <gtest/gtest.h>
#include <memory>

using namespace belmiq;

namespace {

// A wait that records when it completed.
struct Wait {
    // Shared with the coroutine, which may still be suspended when the Wait is gone, as with the
    // temporaries in startWait("a").done.
    std::shared_ptr<bool> done = std::make_shared<bool>(false);
};

// Both arguments are taken by value: a reference could dangle while the coroutine is suspended,
// since startWait has returned by then.
QCoro::Task<> waitFor(QString serverId, std::shared_ptr<bool> done) {
    co_await ServerEntry::waitReady(serverId);
    *done = true;
}

Wait startWait(const QString& serverId) {
    Wait wait;
    // The task is dropped on purpose. A QCoro task starts running at the call and goes on after
    // its handle is destroyed, so a wait that needs no suspension has set the flag before
    // startWait returns.
    waitFor(serverId, wait.done);
    return wait;
}

class ServerEntryTest : public ::testing::Test {
protected:
    void SetUp() override { Clock::setInstance(&clock); }
    void TearDown() override {
        // Reset comes before the clock is taken away, because waits left open by a test hold
        // timers on it.
        ServerEntry::reset();
        Clock::setInstance(nullptr);
    }
    ManualClock clock;
};

TEST_F(ServerEntryTest, AMarkReadyCompletesEveryWaitOfThatServerOnlyAndForgetsTheWaiter) {
    const Wait first = startWait("a");
    const Wait second = startWait("a");
    const Wait other = startWait("b");
    EXPECT_FALSE(*first.done);
    ServerEntry::markReady("a");
    EXPECT_TRUE(*first.done);
    EXPECT_TRUE(*second.done);
    EXPECT_FALSE(*other.done);
    // Their time-outs were cancelled with the waiter; b's stays.
    EXPECT_EQ(clock.pendingTimers(), 1);
    clock.advance(ServerEntry::kTimeoutMs);
    EXPECT_TRUE(*other.done);
}

TEST_F(ServerEntryTest, AnUnawaitedMarkIsRememberedForLessThanTwoSecondsAndConsumedOnce) {
    ServerEntry::markReady("a");
    // One millisecond inside the window, which excludes its end: exactly kLateWindowMs is already
    // too late, as the last part of the test shows.
    clock.advance(ServerEntry::kLateWindowMs - 1);
    EXPECT_TRUE(*startWait("a").done);
    // Consumed: the next wait waits again, up to eight seconds.
    const Wait again = startWait("a");
    EXPECT_FALSE(*again.done);
    clock.advance(ServerEntry::kTimeoutMs - 1);
    EXPECT_FALSE(*again.done);
    // The time-out fires at exactly kTimeoutMs, not one millisecond later.
    clock.advance(1);
    EXPECT_TRUE(*again.done);

    ServerEntry::markReady("a");
    clock.advance(ServerEntry::kLateWindowMs);
    EXPECT_FALSE(*startWait("a").done) << "two seconds late is too late";
}

TEST_F(ServerEntryTest, AMarkForAnotherServerReplacesTheRememberedOne) {
    ServerEntry::markReady("a");
    ServerEntry::markReady("b");
    // There is room for one remembered mark. The mark for b pushed out a's, so a's wait stays
    // open, and that wait leaves b's mark for the next line to consume.
    EXPECT_FALSE(*startWait("a").done);
    EXPECT_TRUE(*startWait("b").done);
}

TEST_F(ServerEntryTest, AMarkAfterATimeOutOnlyRemembersTheServer) {
    const Wait timedOut = startWait("a");
    clock.advance(ServerEntry::kTimeoutMs);
    EXPECT_TRUE(*timedOut.done);
    ServerEntry::markReady("a");
    EXPECT_TRUE(*startWait("a").done) << "the mark found no waiter and was remembered";
}

TEST_F(ServerEntryTest, TheFirstTimeOutOfASharedWaiterRemovesIt) {
    const Wait early = startWait("a");
    clock.advance(3000);
    const Wait late = startWait("a");
    // The waits share a waiter but each has its own time-out: early began at 0 and ends at
    // kTimeoutMs, late began at 3000 and ends 3000 ms after that.
    clock.advance(ServerEntry::kTimeoutMs - 3000);
    EXPECT_TRUE(*early.done);
    EXPECT_FALSE(*late.done);
    // The waiter is gone: this mark completes nothing and is remembered instead.
    ServerEntry::markReady("a");
    EXPECT_FALSE(*late.done);
    clock.advance(3000);
    EXPECT_TRUE(*late.done);
}

TEST(PendingJoinTest, EmptyTextsAreKeptAsNoneAndTheJoinedServerIsTakenOnce) {
    PendingJoin::set("cave", "", "");
    EXPECT_EQ(PendingJoin::slug(), "cave");
    EXPECT_EQ(PendingJoin::inviteCode(), std::nullopt);
    EXPECT_EQ(PendingJoin::channelId(), std::nullopt);

    PendingJoin::markJoined("s9", QString());
    // Clearing the waiting join drops the slug but must leave the joined server for takeJoined.
    PendingJoin::clearWaiting();
    EXPECT_EQ(PendingJoin::slug(), std::nullopt);
    EXPECT_EQ(PendingJoin::joinedServerId(), "s9");
    EXPECT_EQ(PendingJoin::joinedChannelId(), std::nullopt);
    const std::optional<PendingJoin::Joined> joined = PendingJoin::takeJoined();
    ASSERT_TRUE(joined);
    EXPECT_EQ(joined->serverId, "s9");
    EXPECT_FALSE(PendingJoin::takeJoined());

    PendingHostedServer::set("h1");
    EXPECT_EQ(PendingHostedServer::take(), "h1");
    EXPECT_EQ(PendingHostedServer::take(), std::nullopt);
}

} // namespace
