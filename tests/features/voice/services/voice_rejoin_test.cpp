/*
 * Runs a live voice session against the test media server, ends or drops its room from the server
 * side, and checks whether the session rejoins, lets the room recover or stops. A test joins a
 * channel, tells the server what to do through its control paths, and then moves the test clock
 * until the session reaches the expected state. The fixture listens to the session's change signal
 * to note when joins began and whether the reconnect banner showed. Server counts taken before the
 * fault tell a real new room join from a session that merely looks connected.
 */
#include "tests/features/voice/services/voice_session_fixture.h"

#include <QSignalSpy>

using namespace belmiq;
using belmiq::testing::awaitTask;
using belmiq::testing::kVoiceConnect;
using belmiq::testing::waitUntil;

namespace {

// The media server's reasons for ending a participant's session (the protocol's numbers).
constexpr int kDuplicateIdentity = 2;
constexpr int kServerShutdown = 3;
constexpr int kParticipantRemoved = 4;

class VoiceRejoinTest : public belmiq::testing::VoiceSessionTest {
protected:
    // The base set-up creates the session, so the listener can only be attached after it.
    void SetUp() override {
        VoiceSessionTest::SetUp();
        // Listening only: no microphone to publish in rooms without media.
        grant(kVoiceConnect);
        // The signal can come several times during one join, so a start is noted only when
        // `isJoining` turns from false to true. `joining` has to be updated after that comparison,
        // or no start would be seen.
        QObject::connect(session.get(), &VoiceSession::changed, &view, [this] {
            if (session->isJoining() && !joining)
                joinStarts.append(clock.monotonicMs());
            joining = session->isJoining();
            sawBanner = sawBanner || session->isReconnecting();
        });
    }

    // The server reports how many sessions it told; anything but 1 means the user was not in a
    // room. The assertion returns from this helper only, not from the calling test.
    void serverLeave(int reason) {
        ASSERT_EQ(mediaControl(QStringLiteral("/_test/livekit/leave"),
                               {{"identity", userId().toStdString()}, {"reason", reason}})["sent"],
                  1);
    }
    int roomJoins() { return roomsReport()["joins"].get<int>(); }
    // Moves the clock until `done` holds or `limitMs` passed.
    bool passUntil(const std::function<bool()>& done, qint64 limitMs = 120000) {
        // The limit is time on the test clock, not real time: the default 120000 ms is at most 480
        // steps of 250 ms. The condition is checked before the first step, so one that already
        // holds costs no time.
        for (qint64 moved = 0; moved < limitMs && !done(); moved += 250)
            pass(250);
        return done();
    }

    bool joining = false;
    // Stays true once the banner was seen, since a short banner could come and go between two
    // polls. A test that wants a fresh answer resets it.
    bool sawBanner = false;
    QList<qint64> joinStarts;
};

TEST_F(VoiceRejoinTest, AServerShutdownRejoinsWithGrowingWaitsUntilLive) {
    join(QStringLiteral("v1"));
    ASSERT_TRUE(session->isConnected());
    // Drops the start of the user's own join, so index 0 below is the first rejoin attempt.
    joinStarts.clear();
    // The first two rejoins find the media server refusing (three room tries each).
    mediaControl(QStringLiteral("/_test/livekit/refuse-joins"), {{"count", 6}});
    const int joinsBefore = roomJoins();
    serverLeave(kServerShutdown);

    ASSERT_TRUE(passUntil([&] { return session->isRejoining(); }, 5000));
    EXPECT_TRUE(session->isReconnecting()) << "the banner shows while rejoining";
    ASSERT_TRUE(session->connectedChannel().has_value()) << "the channel stays the user's voice room";
    ASSERT_TRUE(passUntil([&] { return !session->isRejoining(); }));

    EXPECT_TRUE(session->isConnected());
    EXPECT_FALSE(session->isReconnecting());
    EXPECT_EQ(session->channelId(), QStringLiteral("v1"));
    // Six refusals went before the successful try, yet the count rises by 1: refused tries are not
    // counted as joins.
    EXPECT_EQ(roomJoins(), joinsBefore + 1);
    // A user's own join that fails three times gives an error notice; failed attempts of the
    // rejoin loop stay silent.
    EXPECT_TRUE(notices.isEmpty()) << notices.join(" | ").toStdString();
    // Each failed attempt spends 1 s + 2 s on its own room tries; the loop then waits 1 s, then 2 s.
    ASSERT_EQ(joinStarts.size(), 3);
    // With the first rejoin at 0 s, the second starts at 3 + 1 = 4 s and the third at 4 + 3 + 2 =
    // 9 s. The tolerance is wider than the 250 ms clock step.
    EXPECT_NEAR(double(joinStarts[1] - joinStarts[0]), 4000.0, 400.0);
    EXPECT_NEAR(double(joinStarts[2] - joinStarts[1]), 5000.0, 400.0);
    EXPECT_TRUE(waitUntil([&] { return seated(QStringLiteral("v1")); }));
}

TEST_F(VoiceRejoinTest, LeavingOrJoiningElsewhereDuringTheWaitsEndsTheLoop) {
    join(QStringLiteral("v1"));
    mediaControl(QStringLiteral("/_test/livekit/refuse-joins"), {{"count", 1000}});
    serverLeave(kServerShutdown);
    ASSERT_TRUE(passUntil([&] { return joinStarts.size() == 2; }));
    // In the wait after the second attempt.
    pass(3500);
    // An attempt spends 3 s on its three room tries and the shortest wait after it is 1 s, so 3.5
    // s after its start no join is running but the loop is.
    ASSERT_TRUE(session->isRejoining());
    awaitTask(session->leaveVoice());
    // Longer than the 30 s cap of the rejoin backoff, so a loop that survived the leave would have
    // started another attempt by now.
    pass(40000);
    EXPECT_FALSE(session->isRejoining());
    EXPECT_FALSE(session->isConnected());
    EXPECT_FALSE(session->isReconnecting());
    EXPECT_FALSE(session->target());
    EXPECT_EQ(joinStarts.size(), 2) << "no attempt after the leave";

    // Again, this time the user opens another channel meanwhile.
    mediaControl(QStringLiteral("/_test/livekit/refuse-joins"), {{"count", 0}});
    join(QStringLiteral("v1"));
    // Three refusals are used up by one rejoin attempt, which leaves the join to v2 free to
    // succeed.
    mediaControl(QStringLiteral("/_test/livekit/refuse-joins"), {{"count", 3}});
    serverLeave(kServerShutdown);
    ASSERT_TRUE(passUntil([&] { return session->isRejoining() && !session->isJoining(); }));
    driveToEnd(session->connectToVoice(channelMap(QStringLiteral("v2")), std::nullopt));
    // The loop can still be sleeping when v2 is live. On waking it has to end without pulling the
    // user back to v1.
    ASSERT_TRUE(passUntil([&] { return !session->isRejoining(); }, 10000));
    EXPECT_TRUE(session->isConnected());
    EXPECT_EQ(session->channelId(), QStringLiteral("v2"));
    EXPECT_FALSE(session->isReconnecting());
    EXPECT_TRUE(waitUntil([&] { return seated(QStringLiteral("v2")); }));
}

// One way the server ends a session for good. `name` becomes part of the test's name, so it may
// hold only letters and digits.
struct EndCase {
    const char* name;
    int reason;
    const char* notice;
    bool beacon; // the leave beacon goes out
};

class VoiceRoomEndTest : public VoiceRejoinTest, public ::testing::WithParamInterface<EndCase> {};

TEST_P(VoiceRoomEndTest, EndsTheSessionWithItsNotice) {
    join(QStringLiteral("v1"));
    const int joinsBefore = roomJoins();
    serverLeave(GetParam().reason);
    ASSERT_TRUE(passUntil([&] { return !session->isConnected(); }, 5000));
    // Gives a rejoin that should not happen the time to start and reach the server before the
    // counts are read.
    pass(5000);
    EXPECT_FALSE(session->isRejoining());
    EXPECT_EQ(roomJoins(), joinsBefore) << "not joined again";
    EXPECT_EQ(notices, QStringList{l10n::tr(QString::fromLatin1(GetParam().notice))});
    if (GetParam().beacon)
        EXPECT_TRUE(waitUntil([&] { return state().voice.leaveBeacons == 1; }));
    else
        EXPECT_FALSE(waitUntil([&] { return state().voice.leaveBeacons != 0; }, 500))
            << "the other device holds the seat";
}

INSTANTIATE_TEST_SUITE_P(
    Reasons, VoiceRoomEndTest,
    ::testing::Values(EndCase{"SameIdentityElsewhere", kDuplicateIdentity, "voice_moved_to_other_device",
                              false},
                      EndCase{"RemovedByTheServer", kParticipantRemoved, "voice_call_ended", true}),
    [](const ::testing::TestParamInfo<EndCase>& info) { return std::string(info.param.name); });

TEST_F(VoiceRejoinTest, AResumeRejoinsADeadRoomAndLeavesALiveOneAlone) {
    join(QStringLiteral("v1"));
    const int joinsBefore = roomJoins();
    session->resyncVoiceAfterResume(QStringLiteral("resume"));
    pass(3000);
    EXPECT_EQ(roomJoins(), joinsBefore);
    EXPECT_FALSE(session->isRejoining());

    // The room ends while the home screen is away (the machine slept): nothing reacts to it.
    auto away = std::make_unique<QObject>();
    session->attachView(away.get(), {});
    away.reset();
    serverLeave(kServerShutdown);
    // The room is down but the session still calls itself connected, because no view was there to
    // react. This is the stale state the resume has to find.
    ASSERT_TRUE(
        passUntil([&] { return session->room()->state() == RoomConnectionState::disconnected; }, 5000));
    EXPECT_TRUE(session->isConnected());
    session->attachView(&view, {});
    session->resyncVoiceAfterResume(QStringLiteral("wake"));
    ASSERT_TRUE(passUntil([&] { return session->isConnected() && !session->isRejoining(); }, 20000));
    // `isConnected` was already true over the dead room, so the join count and the room's own
    // state are what prove the rejoin.
    EXPECT_EQ(roomJoins(), joinsBefore + 1);
    EXPECT_EQ(session->room()->state(), RoomConnectionState::connected);
}

TEST_F(VoiceRejoinTest, AReconnectedRoomClearsTheBannerAndAnnouncesTheSeatAgain) {
    join(QStringLiteral("v1"));
    QSignalSpy reconnecting(session->room(), &RoomClient::reconnecting);
    // The server lost the seat meanwhile; the voice_join after the reconnect takes it back.
    state().voice.seats.remove(userId());
    ASSERT_EQ(mediaControl(QStringLiteral("/_test/livekit/drop"),
                           {{"identity", userId().toStdString()}})["dropped"],
              1);
    // No banner is also the state before the drop is noticed, so the wait needs `sawBanner` to
    // know that the reconnect came and went.
    ASSERT_TRUE(passUntil([&] { return sawBanner && !session->isReconnecting(); }, 20000));
    EXPECT_TRUE(session->isConnected());
    EXPECT_FALSE(session->isRejoining()) << "the room recovered itself";
    EXPECT_EQ(reconnecting.size(), 1);
    EXPECT_TRUE(waitUntil([&] { return seated(QStringLiteral("v1")); }));
}

TEST_F(VoiceRejoinTest, AMicrophoneThatCannotBePublishedAfterAReconnectLeavesTheUserListening) {
    grant(kVoiceConnect | belmiq::testing::kVoiceSpeak);
    setting(QStringLiteral("voice_push_to_talk"), QStringLiteral("true"));
    join(QStringLiteral("v1"));
    ASSERT_TRUE(session->isConnected());
    ASSERT_FALSE(session->micPublished()) << "rooms without media publish nothing";
    // The first join already left its own notice about the microphone; the rounds below count from
    // an empty list.
    notices.clear();
    // Two reconnects in a row: one republish each, both giving up at once (not a publisher reset).
    for (int round = 1; round <= 2; ++round) {
        // Without the reset, the banner of round 1 would satisfy the wait of round 2 before its
        // drop was noticed.
        sawBanner = false;
        ASSERT_EQ(mediaControl(QStringLiteral("/_test/livekit/drop"),
                               {{"identity", userId().toStdString()}})["dropped"],
                  1);
        ASSERT_TRUE(passUntil([&] { return sawBanner && !session->isReconnecting(); }, 20000));
        ASSERT_TRUE(passUntil([&] { return notices.size() == round; }, 5000));
    }
    EXPECT_EQ(notices, QStringList(2, l10n::tr(QStringLiteral("voice_mic_unavailable_listening"))));
    EXPECT_TRUE(session->isConnected()) << "listening on";
    EXPECT_FALSE(session->micEnabled());
}

} // namespace
