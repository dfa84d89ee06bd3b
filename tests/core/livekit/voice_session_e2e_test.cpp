#include "rtcweave/media_device_native.h"
#include "rtcweave/native/gst_webrtc_engine.h"
#include "rtcweave/web_rtc.h"
#include "tests/core/livekit/room_audio.h"
#include "tests/features/voice/services/voice_session_fixture.h"

#include <QElapsedTimer>
#include <cmath>
#include <cstdio>

using namespace belmiq;
using belmiq::testing::awaitTask;
using belmiq::testing::roomRmsOfTail;
using belmiq::testing::PeerUser;
using belmiq::testing::waitUntil;

namespace {

constexpr double kE2eToneHz = 440.0;


// The app user's voice session with real media (the engine's test tone for the microphone)
// and another member of the channel on the same community, seated by their own socket and in
// the room by their own room client: each hears the other through the media-room double.
class e2eVoiceSessionTest : public belmiq::testing::VoiceSessionTest {
protected:
    e2eVoiceSessionTest()
        : engine(rtcweave::native::EngineOptions{true, true, kE2eToneHz, "appsink"}) {
        rtcweave::WebRTC::resetForTesting();
        engine.setRemoteAudioProbe([this](const QString& trackId, const float* samples, int count, int) {
            auto& into =
                trackId == bobHearsTrack ? bobHeard : (adaTracks.contains(trackId) ? adaHeard : ignored);
            into.insert(into.end(), samples, samples + count);
        });
    }
    ~e2eVoiceSessionTest() override {
        engine.setRemoteAudioProbe({});
        rtcweave::WebRTC::resetForTesting();
    }
    void SetUp() override {
        VoiceSessionTest::SetUp();
        client.setRoomOptions({});
        // Voice isolation would quiet the test tone that measures the road.
        setting(QStringLiteral("voice_input_profile"), QStringLiteral("none"));
    }
    void TearDown() override {
        bobRoom.disconnect();
        VoiceSessionTest::TearDown();
        EXPECT_TRUE(waitUntil([this] { return engine.openPeerCount() == 0; }, 10000));
    }

    // Bob's own room client in the channel's room, with the token the server gives him.
    void connectBobsRoom(PeerUser& bob) {
        const auto [status, grant] =
            bob.request("POST", "/livekit/token", {{"room", "channel_v1"}, {"username", "bob"}});
        ASSERT_EQ(status, 200) << grant.dump();
        awaitTask(bobRoom.connect(QString::fromStdString(grant["url"].get<std::string>()),
                                  QString::fromStdString(grant["token"].get<std::string>())));
    }

    rtcweave::native::GstWebRtcEngine engine;
    RoomClient bobRoom;
    QString bobHearsTrack;
    QSet<QString> adaTracks;
    std::vector<float> bobHeard;
    std::vector<float> adaHeard;
    std::vector<float> ignored;
};

TEST_F(e2eVoiceSessionTest, TwoMembersHearEachOtherAndSeeTheOtherLeave) {
    PeerUser& bob = addPeer(QStringLiteral("bob@example.com"));
    bob.becomeMember(belmiq::testing::kVoiceConnect | belmiq::testing::kVoiceSpeak);
    ASSERT_TRUE(bob.connectSocket());
    QObject::connect(&bobRoom, &RoomClient::trackSubscribed, &bobRoom,
                     [this](const QString&, const QString&, const rtcweave::TrackPtr& track) {
                         bobHearsTrack = track->id;
                     });

    // Bob is in the channel and its room first.
    bob.sendFrame({{"type", "voice_join"}, {"channel_id", "v1"}, {"username", "bob"}});
    ASSERT_NO_FATAL_FAILURE(connectBobsRoom(bob));

    // The app user joins the channel: the session publishes the microphone, bob hears it.
    QElapsedTimer sinceJoin;
    sinceJoin.start();
    awaitTask(session->connectToVoice(channelMap(QStringLiteral("v1")), std::nullopt));
    ASSERT_TRUE(session->isConnected());
    ASSERT_TRUE(session->micPublished()) << notices.join(" | ").toStdString();
    QObject::connect(session->room(), &RoomClient::trackSubscribed, session.get(),
                     [this](const QString&, const QString&, const rtcweave::TrackPtr& track) {
                         adaTracks.insert(track->id);
                     });
    ASSERT_TRUE(waitUntil([&] { return roomRmsOfTail(bobHeard, 480) > 0.05; }, 10000));
    const qint64 joinToFirstAudioMs = sinceJoin.elapsed();

    // Each sees the other: the session's participants and the server's seats.
    ASSERT_TRUE(waitUntil([&] {
        return session->participants().size() == 2 && session->participants().last().identity == bob.userId();
    }));
    EXPECT_TRUE(state().voice.seats.contains(bob.userId()));
    EXPECT_TRUE(bobRoom.remoteParticipant(userId()));

    // Bob speaks after the session joined: his tone reaches the app user.
    const rtcweave::StreamPtr mic =
        awaitTask(rtcweave::MediaDeviceNative::instance().getUserMedia({{"audio", true}, {"video", false}}));
    awaitTask(bobRoom.publishTrack(mic->audioTracks.first(), mic, RoomTrackSource::microphone, "mic"));
    ASSERT_TRUE(waitUntil([&] { return roomRmsOfTail(adaHeard, 4800) > 0.05; }, 10000));

    // Mouth to ear: the session's muted microphone goes quiet at bob, then the time until it is heard again.
    session->room()->setTrackMuted(RoomTrackSource::microphone, true);
    ASSERT_TRUE(waitUntil([&] { return roomRmsOfTail(bobHeard, 960) < 0.001; }, 5000));
    QElapsedTimer sinceUnmute;
    sinceUnmute.start();
    session->room()->setTrackMuted(RoomTrackSource::microphone, false);
    ASSERT_TRUE(waitUntil([&] { return roomRmsOfTail(bobHeard, 480) > 0.05; }, 5000));
    const qint64 mouthToEarMs = sinceUnmute.elapsed();

    // Bob leaves: the session's room shows it well within the time a user waits.
    QElapsedTimer sinceLeave;
    sinceLeave.start();
    bob.sendFrame({{"type", "voice_leave"}, {"channel_id", "v1"}});
    bobRoom.disconnect();
    ASSERT_TRUE(waitUntil([&] { return session->participants().size() == 1; }, 5000));
    const qint64 leaveSeenMs = sinceLeave.elapsed();
    EXPECT_LT(leaveSeenMs, 2000);

    std::printf("[voice e2e] join to first audio %lld ms, mouth to ear %lld ms, leave seen after %lld ms\n",
                static_cast<long long>(joinToFirstAudioMs), static_cast<long long>(mouthToEarMs),
                static_cast<long long>(leaveSeenMs));
    RecordProperty("join_to_first_audio_ms", int(joinToFirstAudioMs));
    RecordProperty("mouth_to_ear_ms", int(mouthToEarMs));
    EXPECT_LT(joinToFirstAudioMs, 8000);
    EXPECT_LT(mouthToEarMs, 1500);
}

} // namespace
