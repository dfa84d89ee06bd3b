/*
 * Drives a VoiceSession through the user's own controls while a second, connected member moderates
 * over HTTP. Each step is checked where its effect shows: in the session's flags, in the seat the
 * server reports, in the saved settings, and in the sounds and notices the fixture collects. Time
 * is a manual clock, so holds and delayed saves run only when a test advances it. The volume
 * arithmetic, the menu's user id and the persist queue are tested without a room.
 */
#include "core/api/api_client.h"
#include "core/utils/spawn.h"
#include "features/voice/services/volume_persist_queue.h"
#include "features/voice/voice_menu_user_id.h"
#include "tests/features/voice/services/voice_session_fixture.h"

using namespace belmiq;
using belmiq::testing::awaitTask;
using belmiq::testing::PeerUser;
using belmiq::testing::waitUntil;

namespace {

// The user's microphone, deafen and volume controls in a live room, with a moderator beside.
class VoiceControlsTest : public belmiq::testing::VoiceSessionTest {
protected:
    // The base fixture is set up first because addPeer builds on it. moderator only points at the
    // peer that addPeer returns by reference; this class does not own it.
    void SetUp() override {
        VoiceSessionTest::SetUp();
        moderator = &addPeer(QStringLiteral("mod@example.com"));
        // A moderator's role stands above the user's own, as moderation needs.
        moderator->becomeMember(64, belmiq::testing::kGrantedRolePosition + 10);
        ASSERT_TRUE(moderator->connectSocket());
    }
    // Joining may itself leave notices and sounds, so both lists are emptied afterwards and the
    // tests can compare them whole.
    void joinLive() {
        join(QStringLiteral("v1"));
        ASSERT_TRUE(session->isConnected());
        notices.clear();
        sounds.clear();
    }
    // The 200 only says that the server took the request. The session learns of it separately, so
    // the helper waits for seen before the test goes on; otherwise the next toggle could run
    // against the old state.
    void moderate(const QString& path, const char* flag, bool value, const std::function<bool()>& seen) {
        ASSERT_EQ(
            moderator->request("POST", path, {{"user_id", userId().toStdString()}, {flag, value}}).first,
            200);
        ASSERT_TRUE(waitUntil(seen));
    }
    // What the server's seat says of the user, once the frames arrived.
    bool seatSays(const char* key, bool value) {
        // A key missing from the user object reads as null, which equals neither true nor false.
        // Waiting for false therefore needs the server to state false, not just to leave the key
        // out.
        return waitUntil([&] {
            const Json user = state().voice.seats.value(userId()).user;
            return user.value(key, Json()) == Json(value);
        });
    }

    PeerUser* moderator = nullptr;
};

TEST_F(VoiceControlsTest, UndeafeningNeverTurnsTheMicrophoneOnAgainstTheModerators) {
    joinLive();
    awaitTask(session->toggleMic());
    ASSERT_TRUE(session->micEnabled());
    awaitTask(session->toggleDeafen());
    EXPECT_TRUE(session->deafened());
    EXPECT_FALSE(session->micEnabled());
    EXPECT_TRUE(seatSays("deafened", true));

    // Muted by a moderator while deafened: undeafening keeps the microphone off.
    moderate(QStringLiteral("/voice/server-mute"), "muted", true, [&] { return session->serverMuted(); });
    // The microphone was on before deafening, so undeafening would normally bring it back; the
    // server mute has to win over that.
    awaitTask(session->toggleDeafen());
    EXPECT_FALSE(session->deafened());
    EXPECT_FALSE(session->micEnabled());
    EXPECT_TRUE(seatSays("deafened", false));
    EXPECT_TRUE(seatSays("mic_enabled", false));
    EXPECT_FALSE(awaitTask(SettingsService::getVoiceMicEnabled())) << "the saved choice follows";
    awaitTask(session->toggleMic());
    EXPECT_FALSE(session->micEnabled()) << "a server-muted user cannot turn the microphone on";

    // Deafened by a moderator: neither deafen nor the microphone button undoes it.
    moderate(QStringLiteral("/voice/server-mute"), "muted", false, [&] { return !session->serverMuted(); });
    moderate(QStringLiteral("/voice/server-deafen"), "deafened", true,
             [&] { return session->serverDeafened(); });
    // The mute was lifted before the server deafen, so only the deafen can refuse the two toggles
    // below. The list is emptied here to show that refused toggles are also silent.
    sounds.clear();
    awaitTask(session->toggleDeafen());
    awaitTask(session->toggleMic());
    EXPECT_TRUE(session->deafened());
    EXPECT_FALSE(session->micEnabled());
    EXPECT_TRUE(sounds.isEmpty());
}

TEST_F(VoiceControlsTest, DeafenTogglesAndTheMicrophoneButtonUndeafensInOneStep) {
    joinLive();
    awaitTask(session->toggleMic());
    awaitTask(session->toggleDeafen());
    awaitTask(session->toggleDeafen());
    EXPECT_TRUE(session->micEnabled()) << "undeafening gives back the microphone from before";
    awaitTask(session->toggleDeafen());
    // One press of the microphone button while deafened does both: it undeafens and turns the
    // microphone on.
    awaitTask(session->toggleMic());
    EXPECT_FALSE(session->deafened());
    EXPECT_TRUE(session->micEnabled());
    // Five sounds for five toggles. The last one plays only soundUndeafen, with no micUnmuted
    // beside it, although the microphone came on too.
    EXPECT_EQ(sounds,
              (QList<SoundType>{SoundType::micUnmuted, SoundType::soundDeafen, SoundType::soundUndeafen,
                                SoundType::soundDeafen, SoundType::soundUndeafen}));
    EXPECT_TRUE(seatSays("deafened", false));
    EXPECT_TRUE(seatSays("mic_enabled", true));
    EXPECT_FALSE(awaitTask(SettingsService::getVoiceDeafened()));
    EXPECT_TRUE(awaitTask(SettingsService::getVoiceMicEnabled()));
}

TEST_F(VoiceControlsTest, PushToTalkPressesCountOnlyWhereTheUserMaySpeak) {
    // Stored before joining, so that the session is already in push-to-talk when the room goes
    // live.
    setting(QStringLiteral("voice_push_to_talk"), QStringLiteral("true"));
    joinLive();
    ASSERT_TRUE(session->pushToTalk());

    session->activatePtt();
    EXPECT_TRUE(session->pttActive());
    EXPECT_TRUE(seatSays("ptt_active", true));
    session->activatePtt(); // a repeat: no second sound
    session->deactivatePtt();
    EXPECT_FALSE(session->pttActive());
    EXPECT_TRUE(seatSays("ptt_active", false));
    EXPECT_EQ(sounds, (QList<SoundType>{SoundType::pttOn, SoundType::pttOff}));
    pass(500); // the gate's hold and fades run out

    // Muted by the user in push-to-talk mode: the mute sounds play even with the key sounds off.
    awaitTask(session->setMuteSoundsEnabled(false));
    sounds.clear();
    // In push-to-talk mode the microphone button flips pttMuted, and a press is refused while that
    // is set.
    awaitTask(session->toggleMic());
    EXPECT_TRUE(session->pttMuted());
    session->activatePtt();
    EXPECT_FALSE(session->pttActive());
    awaitTask(session->toggleMic());
    session->activatePtt();
    EXPECT_TRUE(session->pttActive()) << "unmuted, the key talks again";
    session->deactivatePtt();
    pass(500);
    // The press and release above add neither pttOn nor pttOff: setMuteSoundsEnabled(false)
    // silences those two and leaves the mute sounds playing.
    EXPECT_EQ(sounds, (QList<SoundType>{SoundType::micMuted, SoundType::micUnmuted}));

    // Deafened or server-muted, a press changes nothing and reports nothing.
    awaitTask(session->toggleDeafen());
    EXPECT_TRUE(session->pttMuted()) << "deafening in push-to-talk mode mutes the key";
    session->activatePtt();
    EXPECT_FALSE(session->pttActive());
    // The key was not muted before deafening, so undeafening clears pttMuted again.
    awaitTask(session->toggleDeafen());
    EXPECT_FALSE(session->pttMuted());
    moderate(QStringLiteral("/voice/server-mute"), "muted", true, [&] { return session->serverMuted(); });
    session->activatePtt();
    EXPECT_FALSE(session->pttActive());
    // The seat was last false after the release above, so this shows that no refused press was
    // reported as talking.
    EXPECT_TRUE(seatSays("ptt_active", false));

    // Leaving push-to-talk gives back the microphone setting saved when it was entered, not the
    // state during push-to-talk.
    moderate(QStringLiteral("/voice/server-mute"), "muted", false, [&] { return !session->serverMuted(); });
    awaitTask(session->setPttEnabled(false));
    EXPECT_FALSE(session->pushToTalk());
    awaitTask(session->toggleMic());
    ASSERT_TRUE(session->micEnabled());
    // Entering push-to-talk saves microphone on and then shows it as off. The toggle that follows
    // changes pttMuted only, so leaving the mode brings back on and drops the key mute.
    awaitTask(session->setPttEnabled(true));
    EXPECT_FALSE(session->micEnabled());
    awaitTask(session->toggleMic());
    EXPECT_TRUE(session->pttMuted());
    awaitTask(session->setPttEnabled(false));
    EXPECT_TRUE(session->micEnabled());
    EXPECT_FALSE(session->pttMuted());
    EXPECT_TRUE(awaitTask(SettingsService::getVoiceMicEnabled()));
}

TEST_F(VoiceControlsTest, VolumesAreClampedAndAMembersLastVolumeIsSavedOnceEvenWhenLeavingAtOnce) {
    QList<std::pair<QString, double>> saved;
    QList<qint64> savedAt;
    // The account's store on the core server.
    auto core = config.coreApi();
    VoiceSessionServices withStore = services();
    // The call is recorded at once, with the clock's time, and only then sent on to the server.
    // The checks on saved thus test the session's timing alone, and the request may finish later.
    withStore.saveUserVolume = [&, core](const QString& id, double volume) {
        saved.append({id, volume});
        savedAt.append(clock.monotonicMs());
        // The lambda captures nothing and takes the client and body as parameters. A coroutine
        // keeps its parameters in its own frame, while captures would die with this temporary
        // lambda at the end of the statement.
        spawn(
            [](std::shared_ptr<ApiClient> api, Json body) -> QCoro::Task<> {
                co_await api->put(QStringLiteral("/settings/voice/volumes"), body);
            }(core, Json{{"target_user_id", id.toStdString()}, {"volume", volume}}),
            nullptr, QStringLiteral("saving a volume in the test"));
    };
    // The save callback is handed over at construction, so the fixture's session is replaced, and
    // the new one needs the view attached before it joins.
    session = std::make_unique<VoiceSession>(withStore);
    session->attachView(&view, {});
    joinLive();

    awaitTask(session->setOutputVolume(3.0));
    EXPECT_DOUBLE_EQ(session->outputVolume(), 2.0);
    awaitTask(session->setInputVolume(-1));
    EXPECT_DOUBLE_EQ(session->inputVolume(), 0.0);
    EXPECT_DOUBLE_EQ(awaitTask(SettingsService::getVoiceOutputVolume()), 2.0);

    const qint64 start = clock.monotonicMs();
    for (double v : {0.2, 0.5, 0.9, 3.0}) {
        session->setUserVolume(QStringLiteral("peer"), v);
        clock.advance(100);
    }
    // peer was set at 0, 100, 200 and 300 ms, and the clock now stands at 400. Its save is due at
    // 300 + 500 = 800 and that of other at 400 + 500 = 900, so advancing to 800 writes peer alone.
    session->setUserVolume(QStringLiteral("other"), 0.4);
    // The new volume, clamped from 3.0 to 2.0, applies in the session at once; only the saving
    // waits.
    EXPECT_DOUBLE_EQ(session->userVolumes().value(QStringLiteral("peer")), 2.0);
    EXPECT_TRUE(saved.isEmpty());
    clock.advance(400);
    ASSERT_EQ(saved.size(), 1);
    EXPECT_EQ(saved[0], std::make_pair(QStringLiteral("peer"), 2.0));
    EXPECT_EQ(savedAt[0] - start, 300 + 500) << "500 ms after the last change";

    // Leaving right after a change still saves it.
    session->setUserVolume(QStringLiteral("peer"), 1.25);
    // Two saves are pending here, other from before and the new one for peer. Leaving writes both,
    // which makes three in all.
    awaitTask(session->leaveVoice());
    EXPECT_EQ(saved.size(), 3);
    EXPECT_TRUE(saved.contains(std::make_pair(QStringLiteral("other"), 0.4)));
    EXPECT_TRUE(saved.contains(std::make_pair(QStringLiteral("peer"), 1.25)));
    // Both original due times pass in this second, so a timer that outlived the flush would show
    // as a fourth save.
    clock.advance(1000);
    EXPECT_EQ(saved.size(), 3) << "nothing written twice";
    EXPECT_TRUE(waitUntil([&] {
        const auto volumes = server->accountSettings().volumes.value(ownId(), Json::object());
        return volumes.value("peer", Json()) == Json(1.25) && volumes.value("other", Json()) == Json(0.4);
    }));
}

TEST(VoiceVolumeRulesTest, TrackVolumesCombineOutputMemberAndWatchedShare) {
    struct Case {
        double output, user;
        bool shareAudio, viewing;
        double share, expected;
    };
    // An ordinary track plays at output times user, without a clamp on the product: 2.0 * 2.0 =
    // 4.0. Share audio ignores the member's volume and uses output times share, 2.0 * 1.5 = 3.0,
    // and is silent while the share is not being viewed.
    const Case cases[] = {
        {1.0, 1.0, false, false, 1.0, 1.0}, {2.0, 2.0, false, false, 1.0, 4.0},
        {0.5, 1.5, false, true, 2.0, 0.75}, {1.0, 2.0, true, false, 1.5, 0.0},
        {2.0, 0.1, true, true, 1.5, 3.0},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(VoiceSession::remoteTrackVolume(c.output, c.user, c.shareAudio, c.viewing, c.share),
                         c.expected);

    // Blanks around an id and a leading bot: are removed. The first argument wins when it holds an
    // id, and two blank ones give no id rather than an empty one.
    EXPECT_EQ(voiceMenuUserId(std::nullopt, QStringLiteral("  bot:42 ")), QStringLiteral("42"));
    EXPECT_EQ(voiceMenuUserId(QStringLiteral("  "), QStringLiteral("  ")), std::nullopt);
    EXPECT_EQ(voiceMenuUserId(QStringLiteral(" bot:7 "), QStringLiteral("someone")), QStringLiteral("7"));
    EXPECT_EQ(voiceMenuUserId(QStringLiteral("u1"), QStringLiteral("bot:9")), QStringLiteral("u1"));
    EXPECT_EQ(voiceMenuUserId(std::nullopt, QStringLiteral("u2")), QStringLiteral("u2"));
}

TEST(VolumePersistQueueTest, EachUserHasItsOwnTimerAndFlushWritesWhatIsPending) {
    ManualClock clock;
    Clock::setInstance(&clock);
    QStringList written;
    {
        VolumePersistQueue queue([&](const QString& id, double v) {
            written << QStringLiteral("%1=%2@%3").arg(id).arg(v).arg(clock.monotonicMs());
        });
        // a is written at 500. b is set at 300 and again at 600, which moves its save from 800 to
        // 1100. The flush at 1099 comes 1 ms before that and writes b together with c, which was
        // only just scheduled.
        queue.schedule(QStringLiteral("a"), 0.1);
        clock.advance(300);
        queue.schedule(QStringLiteral("b"), 0.2);
        clock.advance(300);
        queue.schedule(QStringLiteral("b"), 0.3);
        clock.advance(499);
        queue.schedule(QStringLiteral("c"), 0.4);
        queue.flush();
        clock.advance(2000);
    }
    Clock::setInstance(nullptr);
    // Sorted because the order in which flush writes b and c is not part of the rule.
    written.sort();
    EXPECT_EQ(written, (QStringList{"a=0.1@500", "b=0.3@1099", "c=0.4@1099"}));
}

} // namespace

namespace {

// The camera wants Use Camera (or Administrator) to go on; a camera that cannot start leaves
// it off and says why. (These rooms carry no media, so every start fails.)
TEST_F(VoiceControlsTest, TheCameraWantsItsRightAndAFailedStartLeavesItOffWithTheError) {
    joinLive();
    awaitTask(session->toggleCamera());
    EXPECT_FALSE(session->cameraEnabled());
    EXPECT_TRUE(notices.isEmpty()) << "refused quietly: the button is not offered without the right";

    // The grant is made between two sessions, so the second join starts with the wider rights.
    // joinLive also empties the notices, which leaves only the camera's own to count.
    awaitTask(session->disconnect());
    grant(belmiq::testing::kVoiceConnect | belmiq::testing::kVoiceSpeak | 32768);
    joinLive();
    awaitTask(session->toggleCamera());
    EXPECT_FALSE(session->cameraEnabled());
    EXPECT_FALSE(session->liveCameraTrack());
    ASSERT_EQ(notices.size(), 1);
    EXPECT_EQ(notices.first(),
              l10n::trArgs(QStringLiteral("camera_error"),
                           {{QStringLiteral("error"), l10n::tr(QStringLiteral("action_failed"))}}))
        << "the engine's own words stay in the log";
}

} // namespace
