#include "core/livekit/room_client.h"
#include "rtcweave/media_device_native.h"
#include "rtcweave/native/gst_webrtc_engine.h"
#include "rtcweave/rtc_video_renderer.h"
#include "rtcweave/web_rtc.h"
#include "tests/core/api/await_task.h"
#include "tests/core/livekit/room_audio.h"
#include "tests/support/wait.h"
#include "tools/devserver/dev_server.h"

#include <gtest/gtest.h>

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QElapsedTimer>
#include <QSignalSpy>

#include <sys/resource.h>

#include <cmath>
#include <cstdio>

using namespace belmiq;
using belmiq::devserver::Json;
using belmiq::testing::awaitTask;
using belmiq::testing::roomRmsOfTail;
using belmiq::testing::waitUntil;

// These tests run the WebRTC engine; GStreamer's and GLib's frames are only in the leak reports
// with the full unwinder (see tests/support/test_main.cpp).
extern "C" const bool belmiq_test_full_unwind = true;

namespace {

constexpr double kRoomToneHz = 440.0;
constexpr int kRoomSampleRate = 48000;

// The loudest frequency of the last 100 ms, by Goertzel's filter on a 5 Hz grid up to 4 kHz.
double roomDominantFrequency(const std::vector<float>& samples) {
    const size_t count = std::min<size_t>(samples.size(), kRoomSampleRate / 10);
    const float* tail = samples.data() + samples.size() - count;
    double best = 0, bestPower = -1;
    for (double hz = 50; hz <= 4000; hz += 5) {
        const double coefficient = 2 * std::cos(2 * M_PI * hz / kRoomSampleRate);
        double previous = 0, beforePrevious = 0;
        for (size_t i = 0; i < count; ++i) {
            const double current = tail[i] + coefficient * previous - beforePrevious;
            beforePrevious = previous;
            previous = current;
        }
        const double power = previous * previous + beforePrevious * beforePrevious - coefficient * previous * beforePrevious;
        if (power > bestPower) {
            bestPower = power;
            best = hz;
        }
    }
    return best;
}

// CPU time of the whole process (both clients, the double and the engine), in milliseconds.
double roomProcessCpuMs() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto ms = [](const timeval& t) { return double(t.tv_sec) * 1000 + double(t.tv_usec) / 1000; };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

// Two participants with their media connections, over the process's own WebRTC engine
// (loopback candidates, a test tone for the microphone).
class RoomMediaTest : public ::testing::Test {
protected:
    RoomMediaTest() : engine(rtcweave::native::EngineOptions{true, true, kRoomToneHz, "appsink"}) {
        rtcweave::WebRTC::resetForTesting();
        // What each client hears, by the remote tracks it was given.
        engine.setRemoteAudioProbe([this](const QString& trackId, const float* samples, int count, int) {
            if (RoomClient* listener = listenerOfTrack.value(trackId))
                heard[listener].insert(heard[listener].end(), samples, samples + count);
        });
    }
    ~RoomMediaTest() override {
        engine.setRemoteAudioProbe({});
        rtcweave::WebRTC::resetForTesting();
    }

    void SetUp() override {
        ASSERT_TRUE(server.listen());
        for (RoomClient* client : {&ada, &bob}) {
            QObject::connect(client, &RoomClient::dataReceived, client,
                             [this, client](const RoomDataPacket& packet) { received[client].append(packet); });
            QObject::connect(client, &RoomClient::trackSubscribed, client,
                             [this, client](const QString& identity, const QString&, const rtcweave::TrackPtr& track) {
                                 listenerOfTrack.insert(track->id, client);
                                 heardFrom[client].append(identity);
                             });
        }
    }

    void TearDown() override {
        ada.disconnect();
        bob.disconnect();
        // The connections close in the background; the engine answers each close as it drops it.
        EXPECT_TRUE(waitUntil([this] { return engine.openPeerCount() == 0; }, 10000));
    }

    QString join(RoomClient& client, const QString& email) {
        const Json pair = server.auth().signIn(email);
        QNetworkRequest request(QUrl(server.url().toString() + "/livekit/token"));
        request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
        request.setRawHeader("Authorization", "Bearer " + QByteArray::fromStdString(pair["access_token"].get<std::string>()));
        QNetworkReply* reply = network.post(request, R"({"room":"channel_9","username":"x"})");
        EXPECT_TRUE(waitUntil([&] { return reply->isFinished(); }));
        const Json answer = Json::parse(reply->readAll().toStdString(), nullptr, false);
        reply->deleteLater();
        awaitTask(client.connect(QString::fromStdString(answer["url"].get<std::string>()),
                                 QString::fromStdString(answer["token"].get<std::string>())));
        return client.localParticipant().identity;
    }

    Json control(const QString& path, const Json& body) {
        QNetworkReply* reply = network.post(QNetworkRequest(QUrl(server.url().toString() + path)),
                                            QByteArray::fromStdString(body.dump()));
        EXPECT_TRUE(waitUntil([&] { return reply->isFinished(); }));
        const Json answer = Json::parse(reply->readAll().toStdString(), nullptr, false);
        reply->deleteLater();
        return answer;
    }

    void drop(const QString& identity) {
        QNetworkReply* reply = network.post(QNetworkRequest(QUrl(server.url().toString() + "/_test/livekit/drop")),
                                            QByteArray::fromStdString(Json{{"identity", identity.toStdString()}}.dump()));
        EXPECT_TRUE(waitUntil([&] { return reply->isFinished(); }));
        reply->deleteLater();
    }

    // The engine loses a packet that arrives before it has handed the channel to the double.
    void waitUntilTheDoubleReceives(const QStringList& identities) {
        const bool ready = waitUntil([&] {
            QNetworkReply* reply = network.get(QNetworkRequest(QUrl(server.url().toString() + "/_test/livekit/rooms")));
            waitUntil([&] { return reply->isFinished(); });
            const Json report = Json::parse(reply->readAll().toStdString(), nullptr, false);
            reply->deleteLater();
            return std::all_of(identities.begin(), identities.end(), [&](const QString& identity) {
                return report["data_channels"].value(identity.toStdString(), 0) == 2;
            });
        }, 10000);
        ASSERT_TRUE(ready);
    }

    RoomTrackPublication publishMicrophone(RoomClient& client) {
        const rtcweave::StreamPtr stream =
            awaitTask(rtcweave::MediaDeviceNative::instance().getUserMedia({{"audio", true}, {"video", false}}));
        return awaitTask(client.publishTrack(stream->audioTracks.first(), stream, RoomTrackSource::microphone, "mic"));
    }

    rtcweave::native::GstWebRtcEngine engine;
    devserver::DevServer server;
    QNetworkAccessManager network;
    RoomClient ada;
    RoomClient bob;
    QHash<RoomClient*, QList<RoomDataPacket>> received;
    QHash<QString, RoomClient*> listenerOfTrack;
    QHash<RoomClient*, QStringList> heardFrom;
    QHash<RoomClient*, std::vector<float>> heard;
};

TEST_F(RoomMediaTest, EachParticipantHearsTheOthersToneThroughTheServer) {
    const QString adaId = join(ada, "ada@example.com");
    publishMicrophone(ada);

    // Bob joins a room where ada already speaks: her track is in his first subscriber offer.
    QElapsedTimer sinceJoin;
    sinceJoin.start();
    const QString bobId = join(bob, "bob@example.com");
    ASSERT_TRUE(waitUntil([&] { return roomRmsOfTail(heard[&bob], 480) > 0.05; }, 10000));
    const qint64 joinToFirstAudioMs = sinceJoin.elapsed();

    // Bob publishes after ada joined: her subscriber is offered again with his track.
    publishMicrophone(bob);
    ASSERT_TRUE(waitUntil([&] { return roomRmsOfTail(heard[&ada], kRoomSampleRate / 10) > 0.05; }, 10000));
    EXPECT_EQ(heardFrom[&ada], QStringList{bobId});
    EXPECT_EQ(heardFrom[&bob], QStringList{adaId});
    EXPECT_NEAR(roomDominantFrequency(heard[&ada]), kRoomToneHz, 10);
    EXPECT_NEAR(roomDominantFrequency(heard[&bob]), kRoomToneHz, 10);

    // CPU over one second of audio heard by bob, with both tracks flowing.
    const size_t cpuWindowStart = heard[&bob].size();
    const double cpuBefore = roomProcessCpuMs();
    QElapsedTimer cpuWall;
    cpuWall.start();
    ASSERT_TRUE(waitUntil([&] { return heard[&bob].size() >= cpuWindowStart + kRoomSampleRate; }, 5000));
    const double cpuPercent = 100 * (roomProcessCpuMs() - cpuBefore) / double(std::max<qint64>(cpuWall.elapsed(), 1));

    // Latency: ada's muted track goes quiet at bob; the time until her tone is back once she unmutes.
    ada.setTrackMuted(RoomTrackSource::microphone, true);
    ASSERT_TRUE(waitUntil([&] { return roomRmsOfTail(heard[&bob], 960) < 0.001; }, 5000));
    QElapsedTimer sinceUnmute;
    sinceUnmute.start();
    ada.setTrackMuted(RoomTrackSource::microphone, false);
    ASSERT_TRUE(waitUntil([&] { return roomRmsOfTail(heard[&bob], 480) > 0.05; }, 5000));
    const qint64 latencyMs = sinceUnmute.elapsed();

    std::printf("[room media] join to first audio %lld ms, end-to-end latency %lld ms, CPU %.0f%% of one core "
                "(two clients and the server)\n",
                static_cast<long long>(joinToFirstAudioMs), static_cast<long long>(latencyMs), cpuPercent);
    RecordProperty("join_to_first_audio_ms", int(joinToFirstAudioMs));
    RecordProperty("latency_ms", int(latencyMs));
    RecordProperty("cpu_percent", int(cpuPercent));
    EXPECT_LT(joinToFirstAudioMs, 8000);
    EXPECT_LT(latencyMs, 1500);
    EXPECT_LT(cpuPercent, 400);
}

TEST_F(RoomMediaTest, DataPacketsTravelOnBothChannelsWithTheirTopics) {
    const QString adaId = join(ada, "ada@example.com");
    const QString bobId = join(bob, "bob@example.com");
    waitUntilTheDoubleReceives({adaId, bobId});

    awaitTask(ada.publishData("viewer", true, "belmiq.screen_share_viewer"));
    awaitTask(ada.publishData("metrics", false, "belmiq.screen_share_metrics"));
    awaitTask(bob.publishData("back", true));
    ASSERT_TRUE(waitUntil([&] { return received[&bob].size() == 2 && received[&ada].size() == 1; }, 10000));
    QList<RoomDataPacket> atBob = received[&bob];
    std::sort(atBob.begin(), atBob.end(), [](const RoomDataPacket& a, const RoomDataPacket& b) { return a.reliable > b.reliable; });
    EXPECT_EQ(atBob[0].payload, "viewer");
    EXPECT_EQ(atBob[0].topic, "belmiq.screen_share_viewer");
    EXPECT_TRUE(atBob[0].reliable);
    EXPECT_EQ(atBob[1].payload, "metrics");
    EXPECT_EQ(atBob[1].topic, "belmiq.screen_share_metrics");
    EXPECT_FALSE(atBob[1].reliable);
    EXPECT_EQ(atBob[0].senderIdentity, adaId);
    EXPECT_EQ(received[&ada].first().senderIdentity, bobId);
    EXPECT_TRUE(received[&ada].first().topic.isEmpty());

    // A packet for someone else never reaches bob; the reliable channel keeps the order, so
    // the packet after it marks the end.
    awaitTask(ada.publishData("private", true, "t", {"somebody-else"}));
    awaitTask(ada.publishData("for bob", true, "t", {bobId}));
    ASSERT_TRUE(waitUntil([&] { return received[&bob].size() == 3; }, 5000));
    EXPECT_EQ(received[&bob].last().payload, "for bob");
}

TEST_F(RoomMediaTest, APublishedMicrophoneAndItsMuteAreSeenByTheOther) {
    const QString adaId = join(ada, "ada@example.com");
    join(bob, "bob@example.com");
    QSignalSpy published(&bob, &RoomClient::trackPublished);
    QSignalSpy muted(&bob, &RoomClient::trackMuted);

    const RoomTrackPublication mic = publishMicrophone(ada);
    EXPECT_FALSE(mic.sid.isEmpty());
    EXPECT_EQ(mic.source, RoomTrackSource::microphone);
    ASSERT_TRUE(waitUntil([&] { return published.size() == 1; }));
    EXPECT_EQ(published.first().at(0).toString(), adaId);

    ada.setTrackMuted(RoomTrackSource::microphone, true);
    ASSERT_TRUE(waitUntil([&] { return muted.size() == 1; }));
    const RoomTrackPublication seen = muted.first().at(1).value<RoomTrackPublication>();
    EXPECT_EQ(seen.sid, mic.sid);
    EXPECT_TRUE(seen.muted);
    EXPECT_TRUE(bob.remoteParticipant(adaId)->track(RoomTrackSource::microphone)->muted);
}

// What the server decides about a published track: a moderator's mute stops its sound at the
// listener, and a track the server takes away is neither sent nor published again by a rejoin.
TEST_F(RoomMediaTest, TheServersMuteAndUnpublishActOnTheSendersTrack) {
    const QString adaId = join(ada, "ada@example.com");
    join(bob, "bob@example.com");
    const RoomTrackPublication mic = publishMicrophone(ada);
    ASSERT_TRUE(waitUntil([&] { return roomRmsOfTail(heard[&bob], 480) > 0.05; }, 10000));
    QSignalSpy adaMuted(&ada, &RoomClient::trackMuted);

    control("/_test/livekit/server-mute", {{"identity", adaId.toStdString()}, {"muted", true}});
    ASSERT_TRUE(waitUntil([&] { return adaMuted.size() == 1; }));
    EXPECT_EQ(adaMuted.first().at(1).value<RoomTrackPublication>().sid, mic.sid);
    EXPECT_TRUE(ada.localParticipant().track(RoomTrackSource::microphone)->muted);
    EXPECT_TRUE(waitUntil([&] { return roomRmsOfTail(heard[&bob], 960) < 0.001; }, 5000))
        << "the sound stops";

    control("/_test/livekit/server-mute", {{"identity", adaId.toStdString()}, {"muted", false}});
    EXPECT_TRUE(waitUntil([&] { return roomRmsOfTail(heard[&bob], 480) > 0.05; }, 5000)) << "and comes back";

    QSignalSpy adaUnpublished(&ada, &RoomClient::trackUnpublished);
    control("/_test/livekit/unpublish", {{"identity", adaId.toStdString()}});
    ASSERT_TRUE(waitUntil([&] { return adaUnpublished.size() == 1; }));
    EXPECT_EQ(ada.localParticipant().track(RoomTrackSource::microphone), nullptr);
    EXPECT_TRUE(waitUntil([&] { return roomRmsOfTail(heard[&bob], 960) < 0.001; }, 5000));
    QSignalSpy reconnected(&ada, &RoomClient::reconnected);
    drop(adaId);
    ASSERT_TRUE(waitUntil([&] { return reconnected.size() == 1 && bob.remoteParticipant(adaId); }, 15000));
    EXPECT_EQ(bob.remoteParticipant(adaId)->track(RoomTrackSource::microphone), nullptr)
        << "the rejoin leaves the taken track out";
}

// A camera and a screen share of one member: the server must tell them apart by the ids the
// offer gives them, not by the order of announcement. The camera is announced first but sends
// nothing while it is off, so the share's media is the first video to arrive.
TEST_F(RoomMediaTest, TwoVideoTracksOfOneMemberReachTheOtherAsTheTracksTheyArePublishedAs) {
    const QString adaId = join(ada, "ada@example.com");
    join(bob, "bob@example.com");
    auto& devices = rtcweave::MediaDeviceNative::instance();
    const rtcweave::StreamPtr camera = awaitTask(devices.getUserMedia(
        {{"audio", false}, {"video", QVariantMap{{"targetWidth", 320}, {"targetHeight", 240}}}}));
    const rtcweave::TrackPtr cameraTrack = camera->videoTracks.first();
    cameraTrack->setEnabled(false);
    const RoomTrackPublication cameraPublication =
        awaitTask(ada.publishTrack(cameraTrack, camera, RoomTrackSource::camera, "camera"));
    const rtcweave::StreamPtr screen = awaitTask(
        devices.getDisplayMedia({{"video", QVariantMap{{"targetWidth", 640}, {"targetHeight", 360}}}}));
    const RoomTrackPublication screenPublication =
        awaitTask(ada.publishTrack(screen->videoTracks.first(), screen, RoomTrackSource::screenShare, "screen"));
    ASSERT_TRUE(waitUntil([&] { return bob.remoteTrack(adaId, screenPublication.sid) != nullptr; }, 10000));
    cameraTrack->setEnabled(true);
    ASSERT_TRUE(waitUntil([&] { return bob.remoteTrack(adaId, cameraPublication.sid) != nullptr; }, 10000));

    // Bob draws each publication from the stream the server named after it.
    const QString adaSid = bob.remoteParticipant(adaId)->sid;
    std::vector<std::unique_ptr<rtcweave::RTCVideoRenderer>> renderers;
    const auto draw = [&](const RoomTrackPublication& publication) {
        auto stream = std::make_shared<rtcweave::MediaStreamNative>();
        const rtcweave::TrackPtr track = bob.remoteTrack(adaId, publication.sid);
        stream->id = adaSid + u'|' + publication.sid;
        stream->ownerTag = track->peerConnectionId;
        stream->videoTracks = {track};
        renderers.push_back(std::make_unique<rtcweave::RTCVideoRenderer>());
        awaitTask(renderers.back()->initialize());
        renderers.back()->setSrcObject(stream);
        return renderers.back().get();
    };
    const rtcweave::RTCVideoRenderer* cameraSeen = draw(cameraPublication);
    const rtcweave::RTCVideoRenderer* screenSeen = draw(screenPublication);
    ASSERT_TRUE(waitUntil([&] { return cameraSeen->value().width > 0 && screenSeen->value().width > 0; }, 10000));
    EXPECT_EQ(QSizeF(cameraSeen->value().width, cameraSeen->value().height), QSizeF(320, 240));
    EXPECT_EQ(QSizeF(screenSeen->value().width, screenSeen->value().height), QSizeF(640, 360));
    for (const auto& renderer : renderers)
        awaitTask(renderer->dispose());
}

// A microphone moved to another device starts its capture again under the same track and
// sender: the listener keeps hearing it, with no new track to subscribe to.
TEST_F(RoomMediaTest, ARestartedMicrophoneGoesOnBeingHeardOnTheSameTrack) {
    join(ada, "ada@example.com");
    join(bob, "bob@example.com");
    const rtcweave::StreamPtr stream =
        awaitTask(rtcweave::MediaDeviceNative::instance().getUserMedia({{"audio", true}, {"video", false}}));
    const rtcweave::TrackPtr mic = stream->audioTracks.first();
    awaitTask(ada.publishTrack(mic, stream, RoomTrackSource::microphone, "mic"));
    ASSERT_TRUE(waitUntil([&] { return roomRmsOfTail(heard[&bob], 480) > 0.05; }, 10000));

    awaitTask(rtcweave::MediaDeviceNative::instance().restartTrack(mic, {{"deviceId", "another-microphone"}}));
    EXPECT_EQ(mic->settings.value("deviceId"), "another-microphone");
    heard[&bob].clear();
    ASSERT_TRUE(waitUntil([&] { return roomRmsOfTail(heard[&bob], 4800) > 0.05; }, 10000));
    EXPECT_NEAR(roomDominantFrequency(heard[&bob]), kRoomToneHz, 10);
    EXPECT_EQ(heardFrom[&bob].size(), 1);
}

TEST_F(RoomMediaTest, ADroppedSocketRejoinsWithTheTracksPublishedAgain) {
    const QString adaId = join(ada, "ada@example.com");
    join(bob, "bob@example.com");
    const RoomTrackPublication first = publishMicrophone(ada);
    QSignalSpy reconnected(&ada, &RoomClient::reconnected);
    ASSERT_TRUE(waitUntil([&] { return heardFrom[&bob].size() == 1; }, 10000));

    drop(adaId);
    ASSERT_TRUE(waitUntil([&] { return reconnected.size() == 1; }, 15000));
    ASSERT_TRUE(waitUntil([&] {
        const RoomParticipant* seen = bob.remoteParticipant(adaId);
        return seen && seen->track(RoomTrackSource::microphone);
    }));
    EXPECT_NE(bob.remoteParticipant(adaId)->track(RoomTrackSource::microphone)->sid, first.sid);

    // Bob is given the track published again and hears it; the old one carries nothing any more.
    ASSERT_TRUE(waitUntil([&] { return heardFrom[&bob].size() == 2; }, 10000));
    heard[&bob].clear();
    ASSERT_TRUE(waitUntil([&] { return roomRmsOfTail(heard[&bob], 4800) > 0.05; }, 10000));
    EXPECT_NEAR(roomDominantFrequency(heard[&bob]), kRoomToneHz, 10);

    waitUntilTheDoubleReceives({adaId});
    awaitTask(ada.publishData("after the rejoin", true));
    ASSERT_TRUE(waitUntil([&] { return !received[&bob].isEmpty(); }, 10000));
    EXPECT_EQ(received[&bob].last().payload, "after the rejoin");
}

} // namespace

namespace {

// The media path can break while the signalling socket stays up (a firewall that drops UDP, a
// server's media node gone): the client must take that for a lost room and rejoin, not sit
// connected in silence.
TEST_F(RoomMediaTest, AMediaConnectionLostUnderLiveSignallingIsRejoined) {
    const QString adaId = join(ada, "ada@example.com");
    publishMicrophone(ada);
    join(bob, "bob@example.com");
    ASSERT_TRUE(waitUntil([&] { return roomRmsOfTail(heard[&bob], 480) > 0.05; }, 10000));
    int reconnecting = 0, reconnected = 0;
    QObject::connect(&ada, &RoomClient::reconnecting, &ada, [&] { ++reconnecting; });
    QObject::connect(&ada, &RoomClient::reconnected, &ada, [&] { ++reconnected; });

    ASSERT_EQ(control("/_test/livekit/cut-media", {{"identity", adaId.toStdString()}})["cut"], 1);
    ASSERT_TRUE(waitUntil([&] { return reconnecting == 1; }, 30000)) << "the failed media went unnoticed";
    ASSERT_TRUE(
        waitUntil([&] { return reconnected == 1 && ada.state() == RoomConnectionState::connected; }, 15000));
    // The rejoin published the microphone again: bob hears ada once more.
    heard[&bob].clear();
    EXPECT_TRUE(waitUntil([&] { return roomRmsOfTail(heard[&bob], 480) > 0.05; }, 10000));
}

} // namespace
