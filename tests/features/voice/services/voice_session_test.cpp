/*
 * Follows a voice session from join to leave against the test community server and its media
 * server: attempts and waits, rights, overtaken joins, leaving, and what moderators do to it. A
 * test sets rights, stored settings and server faults first, then joins, and compares the
 * session's getters with what the server holds: seats, rooms, token requests, departures and leave
 * beacons. Time is the test's own clock, so a 30 s timeout passes in steps. Socket events and
 * beacons arrive on their own time, which is why such checks wait for a state. Where nothing is
 * expected to happen, a later event with a visible effect shows that the earlier ones were
 * handled.
 */
#include "core/api/ws_client.h"
#include "tests/features/voice/services/voice_session_fixture.h"

#include <QSignalSpy>

using namespace belmiq;
using belmiq::testing::awaitTask;
using belmiq::testing::kVoiceConnect;
using belmiq::testing::kVoiceSpeak;
using belmiq::testing::PeerUser;
using belmiq::testing::waitUntil;

namespace {

class VoiceJoinTest : public belmiq::testing::VoiceSessionTest {
protected:
    // When each attempt the view shows began, on the test's clock.
    void recordAttempts() {
        // Several changes can come during one attempt, so an entry is added only when the shown
        // number differs from the last one. A token step and a room step that both succeed on
        // attempt 1 therefore leave a single entry, while a token step that needed three attempts
        // followed by the room step reads 1, 2, 3, 1.
        QObject::connect(session.get(), &VoiceSession::changed, &view, [this] {
            if (session->joinAttempt() != 0 &&
                (attempts.isEmpty() || attempts.last().first != session->joinAttempt()))
                attempts.append({session->joinAttempt(), clock.monotonicMs()});
        });
    }
    // The attempt number as shown, and the clock time at which it first appeared.
    QList<std::pair<int, qint64>> attempts;
};

// One row of the join table: the rights and server faults set before the join, then the state
// expected after it. In the rows below, a join that goes live ends with the microphone off and one
// that fails ends with it on.
struct JoinCase {
    const char* name;
    qint64 permissions;
    int heldTokens;   // token requests that never get an answer (each times out after 30 s)
    int refusedJoins; // room joins the media server closes at once
    bool live;
    bool micEnabled;
    // Attempt numbers as shown, and the wait before each after the first (0: not checked).
    QList<int> attempts;
    // Entry i is the time between the starts of attempts i and i + 1, so it includes the time the
    // earlier attempt took to fail.
    QList<qint64> gapsMs;
    const char* notice; // the translation key, or "error_prefix" for the error notice; empty for none
};

class VoiceJoinScenarioTest : public VoiceJoinTest, public ::testing::WithParamInterface<JoinCase> {};

TEST_P(VoiceJoinScenarioTest, EndsAsTheTableSays) {
    const JoinCase& c = GetParam();
    grant(c.permissions);
    // The faults have to be set before the join, because the server applies them to the next
    // requests it gets.
    if (c.heldTokens)
        mediaControl(QStringLiteral("/_test/livekit/hold-tokens"), {{"count", c.heldTokens}});
    if (c.refusedJoins)
        mediaControl(QStringLiteral("/_test/livekit/refuse-joins"), {{"count", c.refusedJoins}});
    // Attached before the join, or the first attempt would be missed.
    recordAttempts();

    join(QStringLiteral("v1"));

    EXPECT_EQ(session->isConnected(), c.live);
    EXPECT_FALSE(session->isJoining());
    // The attempt number and the joining id are cleared however the join ended; a leftover id
    // would make a later join to the same channel look like one already running.
    EXPECT_EQ(session->joinAttempt(), 0);
    EXPECT_FALSE(session->guard().joiningId.has_value());
    EXPECT_EQ(session->micEnabled(), c.micEnabled);
    EXPECT_FALSE(session->micPublished()) << "a room without media publishes nothing";
    QList<int> shown;
    for (const auto& [attempt, at] : attempts)
        shown << attempt;
    EXPECT_EQ(shown, c.attempts);
    // The comparison above does not stop the test, so fewer attempts than the table lists can get
    // here. The second bound keeps `i + 1` inside the recorded list.
    for (qsizetype i = 0; i < c.gapsMs.size() && i + 1 < attempts.size(); ++i) {
        if (c.gapsMs[i] == 0)
            continue;
        // The tolerance is a little more than the 250 ms step in which the clock moves during a
        // join.
        EXPECT_NEAR(double(attempts[i + 1].second - attempts[i].second), double(c.gapsMs[i]), 300.0)
            << "wait before attempt " << attempts[i + 1].first;
    }
    const QString expected = QString::fromLatin1(c.notice);
    if (expected.isEmpty()) {
        EXPECT_TRUE(notices.isEmpty()) << notices.join(" | ").toStdString();
    } else if (expected == QLatin1String("error_prefix")) {
        // Stops the test when there is no notice, since `first()` needs a list that is not empty.
        // The text after the prefix carries the error's detail, so only the start is compared.
        ASSERT_EQ(notices.size(), 1) << notices.join(" | ").toStdString();
        EXPECT_TRUE(notices.first().startsWith(l10n::tr(expected) + QStringLiteral(": ")))
            << notices.first().toStdString();
    } else
        EXPECT_EQ(notices, QStringList{l10n::tr(expected)});
    // The server takes the frames on its own time.
    EXPECT_TRUE(waitUntil([&] { return seated(QStringLiteral("v1")) == c.live; }))
        << "the server's seat follows the session";
}

// In TokenRetriesAtOneAndTwoSeconds attempt 1 starts at 0 s and times out at 30 s, so attempt 2
// starts at 31 s. It times out at 61 s and attempt 3 starts at 63 s, which gives the gaps 31000
// and 32000. The room step then shows attempt 1 again, and its gap of 0 is left unchecked. Refused
// room joins fail at once, so their gaps are the bare waits of 1 s and 2 s.
INSTANTIATE_TEST_SUITE_P(
    Scenarios, VoiceJoinScenarioTest,
    ::testing::Values(
        // Listen-only without Speak: live, the microphone off and nothing offered to publish.
        JoinCase{"ListenOnlyWithoutSpeak", kVoiceConnect, 0, 0, true, false, {1}, {}, ""},
        // With Speak, a microphone that cannot be published leaves the user live and listening.
        JoinCase{"FailedPublishJoinsListenOnly",
                 kVoiceConnect | kVoiceSpeak,
                 0,
                 0,
                 true,
                 false,
                 {1},
                 {},
                 "voice_mic_unavailable_listening"},
        JoinCase{"NoConnectRight", kVoiceSpeak, 0, 0, false, true, {1}, {}, "no_connect_permission"},
        // Two token requests time out (30 s each): the retries come 1 s and 2 s after them.
        JoinCase{"TokenRetriesAtOneAndTwoSeconds",
                 kVoiceConnect,
                 2,
                 0,
                 true,
                 false,
                 {1, 2, 3, 1},
                 {31000, 32000, 0},
                 ""},
        JoinCase{"ThreeTokenTimeoutsFail",
                 kVoiceConnect,
                 3,
                 0,
                 false,
                 true,
                 {1, 2, 3},
                 {31000, 32000},
                 "error_prefix"},
        // The room step counts its own attempts from 1, with the same waits.
        JoinCase{
            "RoomRetriesAtOneAndTwoSeconds", kVoiceConnect, 0, 2, true, false, {1, 2, 3}, {1000, 2000}, ""},
        JoinCase{"ThreeRoomFailuresFail",
                 kVoiceConnect,
                 0,
                 3,
                 false,
                 true,
                 {1, 2, 3},
                 {1000, 2000},
                 "error_prefix"}),
    [](const ::testing::TestParamInfo<JoinCase>& info) { return std::string(info.param.name); });

TEST_F(VoiceJoinTest, ThreeRoomFailuresLeaveAndDropTheRoomsTokens) {
    grant(kVoiceConnect);
    // A first join caches the room's token.
    join(QStringLiteral("v1"));
    ASSERT_TRUE(session->isConnected());
    awaitTask(session->leaveVoice());
    // A plain leave keeps the cached token; the failed join further down is what removes it.
    ASSERT_EQ(VoiceTokenCache::size(), 1);
    const int tokensBefore = roomsReport()["token_requests"].get<int>();

    // The watcher is connected before the failing join, so that it receives the presence change
    // the join causes.
    PeerUser& watcher = addPeer(QStringLiteral("watcher@example.com"));
    watcher.becomeMember();
    ASSERT_TRUE(watcher.connectSocket());
    // One join makes three room tries and uses up these refusals, so the last join of this test
    // gets through.
    mediaControl(QStringLiteral("/_test/livekit/refuse-joins"), {{"count", 3}});
    join(QStringLiteral("v1"));

    EXPECT_FALSE(session->isConnected());
    EXPECT_FALSE(session->target());
    // All three room tries ran on the token cached by the first join, so the server saw no further
    // token request.
    EXPECT_EQ(roomsReport()["token_requests"].get<int>(), tokensBefore) << "the cached token served the join";
    EXPECT_EQ(VoiceTokenCache::size(), 0) << "a failed join drops the room's tokens";
    // The join had been announced: the watcher saw the user come and go again.
    EXPECT_TRUE(watcher.waitForEvent(QStringLiteral("voice_presence_update"),
                                     [&](const Json& event) { return event["users"].size() == 1; }));
    // The seat goes with a message the server handles on its own time, so it can outlast the end
    // of the join for a moment.
    EXPECT_TRUE(waitUntil([&] { return !seated(QStringLiteral("v1")); }));
    join(QStringLiteral("v1"));
    EXPECT_TRUE(session->isConnected());
    EXPECT_EQ(roomsReport()["token_requests"].get<int>(), tokensBefore + 1)
        << "the next join fetched a new token";
}

TEST_F(VoiceJoinTest, PushToTalkAndDeafenedSettingsShapeTheMicrophone) {
    grant(kVoiceConnect);
    // Both settings are stored before the join, which takes its starting state from them. They
    // pull in different directions: the microphone is wanted on, but being deafened keeps it off.
    setting(QStringLiteral("voice_mic_enabled"), QStringLiteral("true"));
    setting(QStringLiteral("voice_deafened"), QStringLiteral("true"));
    join(QStringLiteral("v1"));
    ASSERT_TRUE(session->isConnected());
    EXPECT_TRUE(session->deafened());
    EXPECT_FALSE(session->micEnabled());
    EXPECT_TRUE(session->micEnabledBeforeDeafen()) << "undeafening gives the microphone back";
    ASSERT_TRUE(waitUntil([&] { return seated(QStringLiteral("v1")); }));
    const Json seat = state().voice.seats.value(userId()).user;
    // The fallback values are the opposite of what is expected, so a seat that lacks one of these
    // keys fails the check instead of passing by default.
    EXPECT_EQ(seat.value("deafened", false), true);
    EXPECT_EQ(seat.value("mic_enabled", true), false);
}

// The join's own steps, in the order a user sees them, and what goes with going live.
TEST_F(VoiceJoinTest, GoingLiveAnnouncesTheSeatAndStartsTheKeepAlive) {
    // The grant has one bit besides connect and speak, and of the three moderation getters below
    // only `canMuteMembers` answers true: each right is read on its own.
    grant(kVoiceConnect | kVoiceSpeak | 512);
    join(QStringLiteral("v1"));
    ASSERT_TRUE(session->isConnected());
    EXPECT_EQ(session->channelId(), QStringLiteral("v1"));
    EXPECT_TRUE(session->canSpeak());
    EXPECT_TRUE(session->canMuteMembers());
    EXPECT_FALSE(session->canDeafenMembers());
    EXPECT_FALSE(session->canDisconnectMembers());
    EXPECT_TRUE(session->inCall());
    EXPECT_TRUE(sounds.contains(SoundType::voiceChannelJoined));
    // The fixture records an event as its name, a space and the compact JSON of its properties, so
    // another property on this event would change the expected string.
    EXPECT_TRUE(events.contains(QStringLiteral("voice_joined {\"auto_rejoin\":false}")));
    EXPECT_TRUE(waitUntil([&] { return seated(QStringLiteral("v1")); }));
    ASSERT_EQ(session->participants().size(), 1);
    EXPECT_EQ(session->participants().first().identity, userId());
    // The server names a room after the channel id with `channel_` in front. The exact array also
    // shows that the user is in it once.
    EXPECT_EQ(roomsReport()["rooms"]["channel_v1"], Json::array({userId().toStdString()}));

    // The seat lives on the keep-alive: after a minute of pings it is still there.
    const qint64 before = state().voice.seats.value(userId()).lastPingMs;
    // Passes one full ping interval in small steps. A single jump would leave the room's own pings
    // unanswered for too long, and the room would take itself for lost.
    pass(VoiceSession::kPingIntervalMs);
    EXPECT_TRUE(waitUntil([&] { return state().voice.seats.value(userId()).lastPingMs > before; }));

    // Joining the live session's own channel again does nothing.
    const int joins = roomsReport()["joins"].get<int>();
    join(QStringLiteral("v1"));
    // An unchanged count shows that the call did not even reach the media server, where a leave
    // followed by a new join would have raised it.
    EXPECT_EQ(roomsReport()["joins"].get<int>(), joins);
}

TEST_F(VoiceJoinTest, NoRightsAndNoSessionMeanNoGetterHolds) {
    // Without a session there are no rights to read, whatever the server has granted, so a caller
    // can ask at any time and gets false.
    EXPECT_FALSE(session->canSpeak() || session->canUseCamera() || session->canStream() ||
                 session->canMuteMembers() || session->canDeafenMembers() || session->canDisconnectMembers());
    EXPECT_FALSE(session->inCall());
    // The connect bit is not granted here, yet the join succeeds: this bit covers the right to
    // connect as well.
    grant(64);
    join(QStringLiteral("v1"));
    EXPECT_TRUE(session->canSpeak() && session->canUseCamera() && session->canStream() &&
                session->canMuteMembers() && session->canDeafenMembers() && session->canDisconnectMembers())
        << "Administrator grants every bit";
    awaitTask(session->leaveVoice());
    // The grant at the server still stands. The getters answer false because the rights belong to
    // the session and go with it.
    EXPECT_FALSE(session->canSpeak());
    EXPECT_FALSE(session->inCall());
}

TEST_F(VoiceJoinTest, SwitchingRoomsLeavesTheOldOneFirstAndKeepsTheNewRights) {
    grant(kVoiceConnect);
    join(QStringLiteral("v1"));
    ASSERT_TRUE(session->isConnected());
    // The rights differ between the two joins, so `canSpeak` tells whose bits the session holds:
    // v1 was joined without Speak, v2 with it.
    grant(kVoiceConnect | kVoiceSpeak);
    join(QStringLiteral("v2"));
    ASSERT_TRUE(session->isConnected());
    EXPECT_EQ(session->channelId(), QStringLiteral("v2"));
    EXPECT_TRUE(session->canSpeak()) << "the teardown of the old room left the new join's bits";
    EXPECT_TRUE(waitUntil([&] { return seated(QStringLiteral("v2")); }));
    // Exactly one beacon: the switch gives up the seat in v1 and must not announce a leave for v2.
    EXPECT_TRUE(waitUntil([&] { return state().voice.leaveBeacons == 1; })) << "the old room's beacon";
    EXPECT_TRUE(waitUntil([&] { return !roomsReport()["rooms"].contains("channel_v1"); }));
}

// Epochs: whatever overtakes a join, the old join ends without touching what is newer.
TEST_F(VoiceJoinTest, AJoinOvertakenByANewerJoinEndsSilently) {
    grant(kVoiceConnect);
    mediaControl(QStringLiteral("/_test/livekit/hold-tokens"), {{"count", 1}});
    bool firstDone = false;
    // The lambda captures nothing and takes its data as parameters, because a coroutine keeps its
    // parameters alive but not the lambda object, which is gone after this statement. `done` is a
    // reference to a local of the test, so the task has to be finished before the test returns.
    auto first = [](QCoro::Task<> t, bool& done) -> QCoro::Task<> {
        co_await std::move(t);
        done = true;
    }(session->connectToVoice(channelMap(QStringLiteral("v1")), std::nullopt), firstDone);
    // Only one token request is held. Waiting until the server has it makes sure that it is the
    // one for v1, not the one for v2.
    ASSERT_TRUE(waitUntil([&] { return roomsReport()["token_requests"].get<int>() == 1; }));
    EXPECT_EQ(session->guard().joiningId, QStringLiteral("v1"));
    // The same key again while it runs does nothing.
    const quint64 epoch = session->guard().epoch;
    join(QStringLiteral("v1"));
    // A join that really starts moves the epoch on. The same value shows that the repeated call
    // returned without starting one.
    EXPECT_EQ(session->guard().epoch, epoch);

    // Overtakes the first join, which is still waiting for its token. From here on the newer epoch
    // belongs to v2.
    join(QStringLiteral("v2"));
    ASSERT_TRUE(session->isConnected());
    pass(30000); // the held token request times out; the old join wakes to a newer epoch
    ASSERT_TRUE(waitUntil([&] { return firstDone; }));
    awaitTask(std::move(first));
    EXPECT_TRUE(session->isConnected());
    EXPECT_EQ(session->channelId(), QStringLiteral("v2"));
    EXPECT_FALSE(session->guard().joiningId.has_value());
    EXPECT_TRUE(notices.isEmpty()) << notices.join(" | ").toStdString();
    // Compares the whole map of rooms, so a late entry into v1 by the old join would fail here
    // even with v2 live.
    EXPECT_EQ(roomsReport()["rooms"], Json({{"channel_v2", Json::array({userId().toStdString()})}}));
}

TEST_F(VoiceJoinTest, AJoinTheUserLeavesNeverConnectsNorPublishes) {
    grant(kVoiceConnect | kVoiceSpeak);
    mediaControl(QStringLiteral("/_test/livekit/hold-tokens"), {{"count", 1}});
    bool done = false;
    auto joining = [](QCoro::Task<> t, bool& flag) -> QCoro::Task<> {
        co_await std::move(t);
        flag = true;
    }(session->connectToVoice(channelMap(QStringLiteral("v1")), std::nullopt), done);
    ASSERT_TRUE(waitUntil([&] { return roomsReport()["token_requests"].get<int>() == 1; }));
    // The leave comes while the join waits for its token. The session is idle right away, but the
    // join's task runs on until its request times out.
    awaitTask(session->disconnect(false));
    EXPECT_FALSE(session->isJoining()) << "the view is idle at once";
    // Lets the held request reach its 30 s timeout, the point where the abandoned join wakes up
    // and has to notice that it is no longer wanted.
    pass(30000);
    ASSERT_TRUE(waitUntil([&] { return done; }));
    awaitTask(std::move(joining));
    EXPECT_FALSE(session->isConnected());
    EXPECT_FALSE(session->micPublished());
    EXPECT_EQ(roomsReport()["joins"].get<int>(), 0);
    EXPECT_FALSE(seated(QStringLiteral("v1")));
    // The timeout of a join the user has already left is not reported to them.
    EXPECT_TRUE(notices.isEmpty()) << notices.join(" | ").toStdString();
}

TEST_F(VoiceJoinTest, SigningOutLeavesTheSession) {
    grant(kVoiceConnect);
    join(QStringLiteral("v1"));
    ASSERT_TRUE(session->isConnected());
    // Clears the account's tokens without touching the session, which has to leave by itself.
    // `VoiceTokenCache` holds the separate tokens for rooms and has to be emptied too.
    awaitTask(tokens->clearTokens(QStringLiteral("signed out")));
    EXPECT_TRUE(waitUntil([&] { return !session->isConnected(); }));
    EXPECT_EQ(VoiceTokenCache::size(), 0) << "a new account never reuses the tokens";
}

// Leaving.
TEST_F(VoiceJoinTest, APlainLeaveAnnouncesAndPostsTheBeaconWhileTheViewIsIdleAtOnce) {
    grant(kVoiceConnect);
    join(QStringLiteral("v1"));
    ASSERT_TRUE(session->isConnected());
    bool idleBeforeRoomGone = false;
    QObject::connect(session.get(), &VoiceSession::changed, &view, [&] {
        if (!session->isConnected() && !session->target())
            idleBeforeRoomGone = roomsReport()["rooms"].contains("channel_v1");
    });
    awaitTask(session->leaveVoice());
    EXPECT_FALSE(session->isConnected());
    // Holds only if the server still listed the room at the moment the session announced itself
    // idle.
    EXPECT_TRUE(idleBeforeRoomGone) << "the view went idle before the room had left";
    EXPECT_TRUE(sounds.contains(SoundType::voiceChannelLeft));
    EXPECT_TRUE(waitUntil([&] { return state().voice.leaveBeacons == 1; }));
    EXPECT_FALSE(seated(QStringLiteral("v1")));
    // The room has to be empty before the departures are read, or the record of this one could
    // still be missing.
    EXPECT_TRUE(waitUntil([&] { return roomsReport()["rooms"].empty(); }));
    const Json departures = roomsReport()["departures"];
    ASSERT_EQ(departures.size(), 1u);
    EXPECT_EQ(departures[0]["leave_request"], true) << "the room was told before the socket closed";
}

// Moderators' events reach the session on its own socket and act on it.
class VoiceModerationTest : public belmiq::testing::VoiceSessionTest {
protected:
    void SetUp() override {
        VoiceSessionTest::SetUp();
        // Keeps a plain pointer to the peer for the tests to act through.
        moderator = &addPeer(QStringLiteral("mod@example.com"));
        // A moderator's role stands above the user's own, as moderation needs.
        moderator->becomeMember(64, belmiq::testing::kGrantedRolePosition + 10);
        ASSERT_TRUE(moderator->connectSocket());
        join(QStringLiteral("v1"));
        ASSERT_TRUE(session->isConnected());
        // The join with Speak leaves a notice about the microphone, since these rooms publish
        // nothing. Clearing it lets the tests compare the whole list with the one notice they
        // expect.
        notices.clear();
    }
    // Sends a request as the moderator against the session's user, whose id is added to the body
    // here, so callers pass only what is special to the action. Returns the HTTP status and the
    // answer.
    std::pair<int, Json> moderate(const QString& path, Json body) {
        body["user_id"] = userId().toStdString();
        return moderator->request("POST", path, body);
    }
    PeerUser* moderator = nullptr;
};

TEST_F(VoiceModerationTest, ServerMuteTurnsTheMicrophoneOffAndUnmuteLeavesItOff) {
    ASSERT_EQ(moderate(QStringLiteral("/voice/server-mute"), {{"muted", true}}).first, 200);
    // The answer to the moderator's request says nothing about the session, which learns of the
    // mute through its own socket, so its state has to be waited for.
    ASSERT_TRUE(waitUntil([&] { return session->serverMuted(); }));
    EXPECT_FALSE(session->micEnabled());
    EXPECT_EQ(notices, QStringList{l10n::tr(QStringLiteral("voice_server_muted_you"))});
    ASSERT_EQ(moderate(QStringLiteral("/voice/server-mute"), {{"muted", false}}).first, 200);
    ASSERT_TRUE(waitUntil([&] { return !session->serverMuted(); }));
    EXPECT_FALSE(session->micEnabled()) << "an unmute does not turn the microphone back on";
    EXPECT_EQ(notices.last(), l10n::tr(QStringLiteral("voice_server_unmuted_you")));
}

TEST_F(VoiceModerationTest, ServerDeafenDeafensAndUndeafenLeavesTheUserDeafened) {
    ASSERT_EQ(moderate(QStringLiteral("/voice/server-deafen"), {{"deafened", true}}).first, 200);
    ASSERT_TRUE(waitUntil([&] { return session->serverDeafened(); }));
    EXPECT_TRUE(session->deafened());
    EXPECT_FALSE(session->micEnabled());
    EXPECT_EQ(notices, QStringList{l10n::tr(QStringLiteral("voice_server_deafened_you"))});
    ASSERT_EQ(moderate(QStringLiteral("/voice/server-deafen"), {{"deafened", false}}).first, 200);
    // Lifting the server's deafen clears only the server's flag. The user's own deafened state,
    // which the first event switched on, stays as it is.
    ASSERT_TRUE(waitUntil([&] { return !session->serverDeafened(); }));
    EXPECT_TRUE(session->deafened()) << "only the user undeafens themselves";
    EXPECT_EQ(notices.last(), l10n::tr(QStringLiteral("voice_server_undeafened_you")));
}

TEST_F(VoiceModerationTest, AKickLeavesWithTheBeaconAndSaysSo) {
    ASSERT_EQ(moderate(QStringLiteral("/voice/disconnect"), Json::object()).first, 200);
    ASSERT_TRUE(waitUntil([&] { return !session->isConnected(); }));
    EXPECT_TRUE(waitUntil([&] { return notices.contains(l10n::tr(QStringLiteral("voice_kicked"))); }));
    // A kick gives up the seat with a beacon, unlike the forced disconnect further down, which
    // must send none.
    EXPECT_TRUE(waitUntil([&] { return state().voice.leaveBeacons == 1; }));
}

TEST_F(VoiceModerationTest, AMoveAsksTheHomeScreenForAnotherChannelOnly) {
    ASSERT_EQ(moderate(QStringLiteral("/voice/move"), {{"channel_id", "v2"}}).first, 200);
    ASSERT_TRUE(waitUntil([&] { return moves == QStringList{QStringLiteral("v2")}; }));
    // The server's own channel, or none, asks nothing.
    const Json push = {{"type", "voice_move"}, {"channel_id", "v1"}};
    community.events().pushToUser(userId(), push);
    community.events().pushToUser(userId(), {{"type", "voice_move"}, {"channel_id", ""}});
    // The unmute has a visible effect, a notice. It is pushed last on the same socket, so once the
    // notice is there both moves have been handled and `moves` can be checked for what was not
    // added.
    community.events().pushToUser(userId(), {{"type", "voice_server_mute"}, {"server_muted", false}});
    ASSERT_TRUE(waitUntil([&] { return !notices.isEmpty(); })) << "the events after the moves arrived";
    EXPECT_EQ(moves, QStringList{QStringLiteral("v2")});
}

TEST_F(VoiceModerationTest, AForcedDisconnectIsIgnoredAsTheOwnEchoAndObeyedLater) {
    // Within 3 s of the session's own voice_join the event is taken as its echo.
    pass(2000);
    community.events().pushToUser(userId(), {{"type", "voice_force_disconnect"}, {"channel_id", "v1"}});
    // The ignored event leaves no trace to wait for, so an unmute is pushed behind it; its notice
    // shows that the disconnect was handled and the session stayed.
    community.events().pushToUser(userId(), {{"type", "voice_server_mute"}, {"server_muted", false}});
    ASSERT_TRUE(waitUntil([&] { return !notices.isEmpty(); }));
    EXPECT_TRUE(session->isConnected());

    // Later, another device of the same user joins: the server ends this one's seat.
    pass(2000);
    // Uses the same user id and the session's own access token, so the server sees a second device
    // of this user and not another member.
    PeerUser other(community, QCoro::waitFor(tokens->getValidAccessToken()).value_or(QString()), userId());
    ASSERT_TRUE(other.connectSocket());
    other.sendFrame({{"type", "voice_join"}, {"channel_id", "v1"}, {"username", "ada"}});
    ASSERT_TRUE(waitUntil([&] { return !session->isConnected(); }));
    EXPECT_FALSE(notices.contains(l10n::tr(QStringLiteral("voice_kicked"))));
    // Waits for the room to be released before the beacons are counted; read earlier, a count of 0
    // could just mean that the leaving was not finished.
    ASSERT_TRUE(waitUntil([&] { return roomsReport()["departures"].size() == 1; }))
        << "the room was released";
    // A beacon would name the user, not the device, and could take away the seat that now belongs
    // to the other one.
    EXPECT_EQ(state().voice.leaveBeacons, 0) << "neither the leave nor the beacon";
    EXPECT_TRUE(seated(QStringLiteral("v1"))) << "the other device keeps its seat";
}

// The moderation actions the member menu calls, and their rights at the server.
TEST_F(VoiceModerationTest, TheActionsReachTheServer) {
    PeerUser& target = addPeer(QStringLiteral("target@example.com"));
    target.becomeMember();
    ASSERT_TRUE(target.connectSocket());
    target.sendFrame({{"type", "voice_join"}, {"channel_id", "v1"}, {"username", "t"}});
    // The server has to hold the target's seat before an action is tried on it, and the frame
    // above is handled on its own time.
    ASSERT_TRUE(waitUntil([&] { return state().voice.seats.contains(target.userId()); }));

    grant(kVoiceConnect); // no moderation rights: the server refuses, nothing changes
    awaitTask(session->voiceServerMuteMember(target.userId(), true));
    // A missing key reads as false here, which fits a member who was never muted.
    EXPECT_EQ(state().voice.seats.value(target.userId()).user.value("server_muted", false), false);

    grant(64);
    // The task ends when the action is done, so the server's state can be read right after it
    // without waiting.
    awaitTask(session->voiceServerMuteMember(target.userId(), true));
    awaitTask(session->voiceServerDeafenMember(target.userId(), true));
    EXPECT_EQ(state().voice.seats.value(target.userId()).user.value("server_muted", false), true);
    EXPECT_EQ(state().voice.seats.value(target.userId()).user.value("server_deafened", false), true);
    awaitTask(session->voiceDisconnectMember(target.userId()));
    EXPECT_FALSE(state().voice.seats.contains(target.userId()));
    // The target learns of its removal by an event on its own socket, which can arrive after the
    // seat is already gone.
    EXPECT_TRUE(target.waitForEvent(QStringLiteral("voice_kick")));
}

} // namespace
