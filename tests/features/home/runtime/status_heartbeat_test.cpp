/*
 * Checks when the heartbeat reports the user's status to the core server and when it turns an idle
 * user away and back. Time moves only through the test clock, and the voice call is a plain field
 * that the services read through a callback, so a case can change it between ticks. The
 * parameterized cases cross chosen status, call and idle time, while the others cover activity, a
 * call that starts later and keyboard input. Sent statuses are read from the devserver and
 * compared without regard to order.
 */
#include "features/home/runtime/status_heartbeat.h"
#include "features/home/runtime/user_activity_filter.h"
#include "tests/features/home/runtime/runtime_fixture.h"
#include "tests/support/case_name.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>

namespace belmiq {
namespace {

using testing::NamedCase;
using testing::RuntimeTest;
using testing::waitUntil;

class HeartbeatTest : public RuntimeTest {
protected:
    void SetUp() override {
        RuntimeTest::SetUp();
        heartbeat = std::make_unique<StatusHeartbeat>(state, *services_);
    }
    // Moves time on tick by tick, letting each tick's status reach the server.
    void tick(int count) {
        for (int i = 0; i < count; ++i) {
            clock.advance(StatusHeartbeat::kTickMs);
            settleRequests();
        }
    }

    // Sets the shown status along with the chosen one, so a case starts with the two in agreement.
    void choose(const QString& status) {
        state.update([&](HomeStateData& data) {
            data.chosenStatus = status;
            data.currentStatus = status;
        });
    }
    // The statuses the core server was sent, in order, once `count` arrived.
    QStringList sentStatuses(int count) {
        // Waits for at least the given count but returns everything that arrived, so a surplus
        // status shows up in the comparison.
        EXPECT_TRUE(waitUntil([&] { return int(server->account().presenceUpdates.size()) >= count; }));
        QStringList sent;
        for (const Json& update : server->account().presenceUpdates)
            sent << QString::fromStdString(update.value("status", ""));
        return sent;
    }

    std::unique_ptr<StatusHeartbeat> heartbeat;
};

enum class Call { none, micOn, pushToTalk, deafened, micOff };

struct AwayCase {
    std::string name;
    QString chosen;
    Call call;
    qint64 idleMs; // since the last noted activity, at the tick that checks
    QString expectShown;
};

VoiceCallState callOf(Call kind) {
    VoiceCallState call;
    call.connected = kind != Call::none;
    // Deafened keeps the microphone on, so that case proves deafening alone ends the protection of
    // a call. Push to talk has it off and is protected all the same.
    call.micEnabled = kind == Call::micOn || kind == Call::deafened;
    call.pushToTalk = kind == Call::pushToTalk;
    call.deafened = kind == Call::deafened;
    return call;
}

class AutoAwayTest : public HeartbeatTest, public ::testing::WithParamInterface<AwayCase> {};

TEST_P(AutoAwayTest, AnIdleOnlineUserOutsideAnActiveCallTurnsAway) {
    const AwayCase& c = GetParam();
    choose(c.chosen);
    call = callOf(c.call);
    heartbeat->start();
    // The division drops a remainder, so idle times have to be multiples of the tick to be checked
    // at the moment they name.
    tick(int(c.idleMs / StatusHeartbeat::kTickMs));
    // An away the user chose is not an automatic one, so autoAway must stay false for it.
    const bool turnedAway = c.expectShown == u"away" && c.chosen != u"away";
    EXPECT_EQ(state.data().currentStatus, c.expectShown);
    EXPECT_EQ(state.data().autoAway, turnedAway);
    // Every tick sends the shown status; turning away sends "away" once more. Requests may
    // reach the server in any order.
    const int ticks = int(c.idleMs / StatusHeartbeat::kTickMs);
    // There is no arrival to wait for here. The count can be read directly because each tick has
    // already let its requests settle.
    if (c.chosen == u"offline") {
        EXPECT_EQ(server->account().presenceUpdates.size(), 0u);
    } else {
        // Turning away at the last tick adds one update to that tick's own, hence ticks + 1.
        const QStringList sent = sentStatuses(ticks + (turnedAway ? 1 : 0));
        const QSet<QString> expected = turnedAway ? QSet<QString>{c.chosen, QStringLiteral("away")} : QSet<QString>{c.chosen};
        EXPECT_EQ(QSet<QString>(sent.begin(), sent.end()), expected);
    }
}

// The first two cases sit on either side of the limit: exactly 300 s is still online, and the tick
// at 330 s is past it.
INSTANTIATE_TEST_SUITE_P(
    StatusCallIdle, AutoAwayTest,
    ::testing::Values(AwayCase{"online idle 300 s stays online", "online", Call::none, 300'000, "online"},
                      AwayCase{"online idle 330 s turns away", "online", Call::none, 330'000, "away"},
                      AwayCase{"online in a call with the mic on stays", "online", Call::micOn, 600'000, "online"},
                      AwayCase{"online in push to talk stays", "online", Call::pushToTalk, 600'000, "online"},
                      AwayCase{"deafened in a call turns away", "online", Call::deafened, 330'000, "away"},
                      AwayCase{"connected with the mic off turns away", "online", Call::micOff, 330'000, "away"},
                      AwayCase{"busy stays busy", "busy", Call::none, 900'000, "busy"},
                      AwayCase{"chosen away stays away", "away", Call::none, 900'000, "away"},
                      AwayCase{"offline sends nothing", "offline", Call::none, 900'000, "offline"}),
    NamedCase{});

TEST_F(HeartbeatTest, ActivityIsNotedEveryTwoSecondsAndEndsTheAwayAtOnce) {
    choose(QStringLiteral("online"));
    clock.advance(1900);
    heartbeat->onUserActivity(); // 1.9 s after the start: not noted
    // Brings the total to 1,900 + 298,101 = 300,001 ms, just over the limit. Had the activity at
    // 1.9 s been noted, only 298,101 ms would count as idle and the user would stay online.
    clock.advance(300'000 - 1900 + 1);
    // The check is called directly and the heartbeat is never started, so no tick adds a status of
    // its own to those counted.
    heartbeat->checkIdleStatus();
    EXPECT_EQ(state.data().currentStatus, u"away");
    EXPECT_EQ(sentStatuses(1), QStringList{"away"});

    // More than two seconds have passed since the last noted activity, so this one counts, and the
    // status returns without a tick.
    heartbeat->onUserActivity();
    EXPECT_EQ(state.data().currentStatus, u"online");
    EXPECT_FALSE(state.data().autoAway);
    QStringList sent = sentStatuses(2);
    // The two requests may arrive in either order, so the list is sorted before comparing.
    sent.sort();
    EXPECT_EQ(sent, (QStringList{"away", "online"}));
}

TEST_F(HeartbeatTest, ATickInAnActiveCallBringsTheAwayUserBack) {
    choose(QStringLiteral("online"));
    heartbeat->start();
    tick(11);
    ASSERT_EQ(state.data().currentStatus, u"away");
    // The services ask for the call anew through their callback, so the next tick sees this
    // change.
    call = callOf(Call::micOn);
    tick(1);
    EXPECT_EQ(state.data().currentStatus, u"online");
    EXPECT_FALSE(state.data().autoAway);
}

TEST_F(HeartbeatTest, KeyboardInputAnywhereCountsAsActivity) {
    choose(QStringLiteral("online"));
    heartbeat->start();
    // Nothing links the field to the heartbeat except this filter, so a key press that ends the
    // away must have passed through it.
    UserActivityFilter filter([this] { heartbeat->onUserActivity(); });
    QLineEdit field;
    // Shown before the idle time passes, so that events from showing the field cannot be what ends
    // the away.
    field.show();
    tick(11);
    ASSERT_EQ(state.data().currentStatus, u"away");
    QTest::keyClick(&field, Qt::Key_A);
    EXPECT_EQ(state.data().currentStatus, u"online");
}

} // namespace
} // namespace belmiq
