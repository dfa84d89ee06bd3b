#include "core/livekit/room_client.h"
#include "rtcweave/media_device_native.h"
#include "rtcweave/native/gst_webrtc_engine.h"
#include "rtcweave/rtc_video_renderer.h"
#include "rtcweave/web_rtc.h"
#include "tests/core/api/await_task.h"
#include "tests/core/livekit/official_client.h"
#include "tests/core/livekit/room_audio.h"
#include "tests/support/wait.h"
#include "tools/devserver/dev_server.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QScopeGuard>
#include <QSignalSpy>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <gtest/gtest.h>
#include <optional>
#include <sys/resource.h>
#include <tuple>

using namespace belmiq;
using belmiq::devserver::Json;
using belmiq::testing::awaitTask;
using belmiq::testing::OfficialClient;
using belmiq::testing::roomRmsOfTail;
using belmiq::testing::waitUntil;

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

    // {"token", "url"} of the room, as the app asks for it for a signed-in user.
    Json grant(const QString& email) {
        const Json pair = server.auth().signIn(email);
        QNetworkRequest request(QUrl(server.url().toString() + "/livekit/token"));
        request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
        request.setRawHeader("Authorization", "Bearer " + QByteArray::fromStdString(pair["access_token"].get<std::string>()));
        QNetworkReply* reply = network.post(request, R"({"room":"channel_9","username":"x"})");
        EXPECT_TRUE(waitUntil([&] { return reply->isFinished(); }));
        const Json answer = Json::parse(reply->readAll().toStdString(), nullptr, false);
        reply->deleteLater();
        return answer;
    }

    // A 640×360 share published by `client` in layers of 160×90, 320×180 and 640×360.
    static RoomTrackPublication publishShareInThreeLayers(RoomClient& client) {
        const rtcweave::StreamPtr screen = awaitTask(rtcweave::MediaDeviceNative::instance().getDisplayMedia(
            {{"video", QVariantMap{{"targetWidth", 640}, {"targetHeight", 360}}}}));
        RoomPublishOptions options;
        options.width = 640;
        options.height = 360;
        options.layers = {{160, 90, 150000}, {320, 180, 400000}, {640, 360, 1200000}};
        return awaitTask(client.publishTrack(screen->videoTracks.first(), screen,
                                             RoomTrackSource::screenShare, "screen", options));
    }

    // A renderer drawing the track `sid` of `identity` as `viewer` receives it, from the stream
    // named after it as the server names it.
    static std::unique_ptr<rtcweave::RTCVideoRenderer>
    drawReceived(RoomClient& viewer, const QString& identity, const QString& sid) {
        const rtcweave::TrackPtr track = viewer.remoteTrack(identity, sid);
        auto stream = std::make_shared<rtcweave::MediaStreamNative>();
        stream->id = viewer.remoteParticipant(identity)->sid + u'|' + sid;
        stream->ownerTag = track ? track->peerConnectionId : QString();
        stream->videoTracks = {track};
        auto renderer = std::make_unique<rtcweave::RTCVideoRenderer>();
        awaitTask(renderer->initialize());
        renderer->setSrcObject(stream);
        return renderer;
    }

    QString join(RoomClient& client, const QString& email) {
        const Json answer = grant(email);
        awaitTask(client.connect(QString::fromStdString(answer["url"].get<std::string>()),
                                 QString::fromStdString(answer["token"].get<std::string>())));
        return client.localParticipant().identity;
    }

    Json control(const QString& path, const Json& body) {
        return answerOf(network.post(QNetworkRequest(QUrl(server.url().toString() + path)),
                                     QByteArray::fromStdString(body.dump())));
    }

    Json get(const QString& pathAndQuery) {
        return answerOf(network.get(QNetworkRequest(QUrl(server.url().toString() + pathAndQuery))));
    }

    Json answerOf(QNetworkReply* reply) {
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
                return report["data_channels"].value(identity.toStdString(), 0) >= 2;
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

// A media server marks who speaks by the level each sound packet carries: a tone marks its
// sender speaking to the others, and its mute ends that.
TEST_F(RoomMediaTest, TheServerMarksASpeakerByTheSoundLevelItsPacketsCarry) {
    const QString adaId = join(ada, "ada@example.com");
    join(bob, "bob@example.com");
    publishMicrophone(ada);
    ASSERT_TRUE(waitUntil(
        [&] { return bob.remoteParticipant(adaId) && bob.remoteParticipant(adaId)->speaking; }, 10000))
        << "the server never heard ada speak";
    EXPECT_GT(bob.remoteParticipant(adaId)->audioLevel, 0.1);
    // The server tells each member in a message of its own, so ada's may come after bob's.
    EXPECT_TRUE(waitUntil([&] { return ada.localParticipant().speaking; }, 10000));

    ada.setTrackMuted(RoomTrackSource::microphone, true);
    EXPECT_TRUE(waitUntil([&] { return !bob.remoteParticipant(adaId)->speaking; }, 10000));
}

// What the server tells a receiver about a track stays on the track's publication: whether it
// forwards its media (the stream state) and whether the publisher lets it subscribe, through
// later descriptions of the publisher.
TEST_F(RoomMediaTest, TheServersWordOnAReceivedTrackStaysOnItsPublication) {
    const QString adaId = join(ada, "ada@example.com");
    const QString bobId = join(bob, "bob@example.com");
    const RoomTrackPublication mic = publishMicrophone(ada);
    const auto seen = [&] {
        const RoomParticipant* adaAtBob = bob.remoteParticipant(adaId);
        const RoomTrackPublication* track = adaAtBob ? adaAtBob->track(RoomTrackSource::microphone) : nullptr;
        return track ? std::optional(*track) : std::nullopt;
    };
    ASSERT_TRUE(waitUntil([&] { return seen().has_value(); }));
    const struct {
        Json told;
        bool paused;
        bool allowed;
    } steps[] = {
        {{{"paused", true}}, true, true},
        {{{"allowed", false}}, true, false},
        {{{"paused", false}}, false, false},
        {{{"allowed", true}, {"paused", true}}, true, true},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.told.dump());
        Json body = step.told;
        body["identity"] = bobId.toStdString();
        body["publisher"] = adaId.toStdString();
        EXPECT_EQ(control("/_test/livekit/track-state", body)["sent"], 1);
        EXPECT_TRUE(
            waitUntil([&] { return seen()->paused == step.paused && seen()->allowed == step.allowed; }));
        // A later description of the publisher (its mute) keeps them.
        const bool muted = !seen()->muted;
        ada.setTrackMuted(RoomTrackSource::microphone, muted);
        ASSERT_TRUE(waitUntil([&] { return seen()->muted == muted; }));
        EXPECT_EQ(seen()->paused, step.paused);
        EXPECT_EQ(seen()->allowed, step.allowed);
    }
    EXPECT_EQ(seen()->sid, mic.sid);
}

// A server that enables only some codecs for publishing never gets a track in another: the
// publish fails before anything is announced.
TEST_F(RoomMediaTest, ATrackInACodecTheServerDoesNotEnableIsNotPublished) {
    control("/_test/livekit/join-options", {{"enabled_publish_codecs", {"audio/opus"}}});
    const QString adaId = join(ada, "ada@example.com");
    const rtcweave::StreamPtr camera = awaitTask(rtcweave::MediaDeviceNative::instance().getUserMedia(
        {{"audio", false}, {"video", QVariantMap{{"targetWidth", 320}, {"targetHeight", 240}}}}));
    EXPECT_THROW(
        awaitTask(ada.publishTrack(camera->videoTracks.first(), camera, RoomTrackSource::camera, "camera")),
        RoomConnectError);
    EXPECT_FALSE(publishMicrophone(ada).sid.isEmpty());
    EXPECT_EQ(get("/_test/livekit/rooms")["published"][adaId.toStdString()].size(), 1);
}

// What the server decides about a published track: a moderator's mute stops its sound at the
// listener, and a track the server takes away is renegotiated out of the sender's offer, and
// neither sent nor published again by a rejoin.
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

    const auto offered = [&] { return get("/_test/livekit/rooms")["offered"][adaId.toStdString()].size(); };
    ASSERT_EQ(offered(), 1u);
    QSignalSpy adaUnpublished(&ada, &RoomClient::trackUnpublished);
    control("/_test/livekit/unpublish", {{"identity", adaId.toStdString()}});
    ASSERT_TRUE(waitUntil([&] { return adaUnpublished.size() == 1; }));
    EXPECT_EQ(ada.localParticipant().track(RoomTrackSource::microphone), nullptr);
    EXPECT_TRUE(waitUntil([&] { return offered() == 0; }, 10000)) << "the taken track is still offered";
    // The tone is not heard again: whatever reaches Bob for a second after what was in flight
    // (some 100 ms) is silence, if anything reaches him at all.
    const size_t taken = heard[&bob].size() + kRoomSampleRate / 10;
    waitUntil([&] { return heard[&bob].size() >= taken + kRoomSampleRate; }, 1100);
    const std::vector<float>& after = heard[&bob];
    const std::vector<float> later(after.begin() + qsizetype(std::min(taken, after.size())), after.end());
    EXPECT_LT(roomRmsOfTail(later, later.size()), 0.001);
    QSignalSpy reconnected(&ada, &RoomClient::reconnected);
    drop(adaId);
    ASSERT_TRUE(waitUntil([&] { return reconnected.size() == 1 && bob.remoteParticipant(adaId); }, 15000));
    EXPECT_EQ(bob.remoteParticipant(adaId)->track(RoomTrackSource::microphone), nullptr)
        << "the rejoin leaves the taken track out";
}

// A track published while the room rejoins after a lost connection goes to the rejoined room,
// instead of failing on the connection the rejoin is replacing.
TEST_F(RoomMediaTest, ATrackPublishedDuringARejoinReachesTheRoomOnceItIsBack) {
    const QString adaId = join(ada, "ada@example.com");
    join(bob, "bob@example.com");
    QSignalSpy rejoining(&ada, &RoomClient::reconnecting);
    drop(adaId);
    ASSERT_TRUE(waitUntil([&] { return rejoining.size() == 1; }));
    ASSERT_EQ(ada.state(), RoomConnectionState::reconnecting);

    const RoomTrackPublication mic = publishMicrophone(ada);
    EXPECT_EQ(ada.state(), RoomConnectionState::connected);
    EXPECT_FALSE(mic.sid.isEmpty());
    EXPECT_TRUE(waitUntil([&] { return roomRmsOfTail(heard[&bob], 480) > 0.05; }, 10000))
        << "Bob never heard it";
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
    std::vector<std::unique_ptr<rtcweave::RTCVideoRenderer>> renderers;
    const auto draw = [&](const RoomTrackPublication& publication) {
        renderers.push_back(drawReceived(bob, adaId, publication.sid));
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

// A share sent in three layers: the server forwards each viewer the smallest layer at least as
// large as the size it shows the share at, the top one to a viewer that asks nothing or more
// than the top, and follows a viewer that asks again.
TEST_F(RoomMediaTest, EachViewerOfALayeredShareGetsTheLayerOfTheSizeItShows) {
    const QString adaId = join(ada, "ada@example.com");
    join(bob, "bob@example.com");
    RoomClient cara;
    RoomClient dan;
    join(cara, "cara@example.com");
    join(dan, "dan@example.com");
    const auto leave = qScopeGuard([&] {
        cara.disconnect();
        dan.disconnect();
    });
    const RoomTrackPublication share = publishShareInThreeLayers(ada);

    std::vector<std::unique_ptr<rtcweave::RTCVideoRenderer>> renderers;
    const auto draw = [&](RoomClient& viewer) {
        EXPECT_TRUE(waitUntil([&] { return viewer.remoteTrack(adaId, share.sid) != nullptr; }, 10000));
        renderers.push_back(drawReceived(viewer, adaId, share.sid));
        return renderers.back().get();
    };
    const auto size = [](const rtcweave::RTCVideoRenderer* seen) {
        return QSize(seen->value().width, seen->value().height);
    };
    const rtcweave::RTCVideoRenderer* bobSees = draw(bob);
    const rtcweave::RTCVideoRenderer* caraSees = draw(cara);
    const rtcweave::RTCVideoRenderer* danSees = draw(dan);
    bob.subscribeVideoAt(share.sid, QSize(160, 90));
    cara.subscribeVideoAt(share.sid, QSize(1280, 720));
    EXPECT_TRUE(waitUntil(
        [&] {
            return size(bobSees) == QSize(160, 90) && size(caraSees) == QSize(640, 360) &&
                   size(danSees) == QSize(640, 360);
        },
        15000))
        << "bob " << size(bobSees).width() << ", cara " << size(caraSees).width() << ", dan "
        << size(danSees).width();

    // The server asks the sender for a key frame of the layer it switches bob to, which starts
    // one at once (about half a second here): its encoder's own next one is 128 frames, 8.5 s,
    // away.
    bob.subscribeVideoAt(share.sid, QSize(300, 170));
    EXPECT_TRUE(waitUntil([&] { return size(bobSees) == QSize(320, 180); }, 5000))
        << "bob " << size(bobSees).width();
    EXPECT_EQ(size(caraSees), QSize(640, 360));
    for (const auto& renderer : renderers)
        awaitTask(renderer->dispose());
}

// The views of one received share: the server sends it at the largest size a view shows it at,
// falls back to the next view's size when the largest goes, and sends the lowest layer once no
// view shows it.
TEST_F(RoomMediaTest, AReceivedShareIsSentAtTheLargestSizeItsViewsShowItAt) {
    const QString adaId = join(ada, "ada@example.com");
    join(bob, "bob@example.com");
    const RoomTrackPublication share = publishShareInThreeLayers(ada);
    ASSERT_TRUE(waitUntil([&] { return bob.remoteTrack(adaId, share.sid) != nullptr; }, 10000));
    const std::unique_ptr<rtcweave::RTCVideoRenderer> seen = drawReceived(bob, adaId, share.sid);
    const auto received = [&] { return QSize(seen->value().width, seen->value().height); };

    const VideoShownReport report = bob.shownSizeReport(share.sid);
    QObject tile;
    QObject fullScreen;
    report(&tile, QSize(300, 170));
    report(&fullScreen, QSize(1280, 720));
    EXPECT_TRUE(waitUntil([&] { return received() == QSize(640, 360); }, 15000)) << received().width();
    report(&fullScreen, QSize());
    EXPECT_TRUE(waitUntil([&] { return received() == QSize(320, 180); }, 15000)) << received().width();
    report(&tile, QSize());
    EXPECT_TRUE(waitUntil([&] { return received() == QSize(160, 90); }, 15000)) << received().width();
    awaitTask(seen->dispose());
}

// A media server gives a later track the section a removed one left: the client knows the new
// share only by the stream the offer now names for that section, and draws its picture.
TEST_F(RoomMediaTest, AShareInTheSectionAStoppedShareLeftReachesTheOther) {
    const QString adaId = join(ada, "ada@example.com");
    join(bob, "bob@example.com");
    auto& devices = rtcweave::MediaDeviceNative::instance();
    const auto share = [&](int width, int height) {
        const rtcweave::StreamPtr screen = awaitTask(devices.getDisplayMedia(
            {{"video", QVariantMap{{"targetWidth", width}, {"targetHeight", height}}}}));
        return awaitTask(
            ada.publishTrack(screen->videoTracks.first(), screen, RoomTrackSource::screenShare, "screen"));
    };
    const RoomTrackPublication first = share(640, 360);
    ASSERT_TRUE(waitUntil([&] { return bob.remoteTrack(adaId, first.sid) != nullptr; }, 10000));
    EXPECT_TRUE(awaitTask(ada.unpublishTrack(RoomTrackSource::screenShare)));
    ASSERT_TRUE(waitUntil([&] { return bob.remoteTrack(adaId, first.sid) == nullptr; }, 10000));

    const RoomTrackPublication second = share(320, 240);
    ASSERT_TRUE(waitUntil([&] { return bob.remoteTrack(adaId, second.sid) != nullptr; }, 10000))
        << "the share in the reused section never reached bob";
    EXPECT_EQ(get("/_test/livekit/rooms")["forwarding_sections"].value(
                  bob.localParticipant().identity.toStdString(), 0),
              1);
    const std::unique_ptr<rtcweave::RTCVideoRenderer> renderer = drawReceived(bob, adaId, second.sid);
    EXPECT_TRUE(waitUntil([&] { return renderer->value().width == 320; }, 15000))
        << "bob draws " << renderer->value().width << " px wide";
    EXPECT_EQ(renderer->value().height, 240);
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

// The room's camera rate holds for the camera the rejoin publishes again, not only for the
// first publication: the engine's own rate is not what members were promised.
TEST_F(RoomMediaTest, TheCamerasRateCapHoldsAfterARejoinPublishesItAgain) {
    constexpr int kCap = 1700000;
    RoomClient cara{RoomClientOptions{.cameraMaxBitrate = kCap}};
    const QString caraId = join(cara, "cara@example.com");
    awaitTask(cara.setCameraEnabled(true, {{"targetWidth", 320}, {"targetHeight", 240}}));
    const auto sentEncodings = [&] {
        const rtcweave::SenderPtr sender = awaitTask(cara.publishedSender(RoomTrackSource::camera));
        return sender ? sender->parameters.encodings : QList<rtcweave::RtpEncoding>();
    };
    const QList<rtcweave::RtpEncoding> first = sentEncodings();
    ASSERT_EQ(first.size(), 1);
    EXPECT_EQ(first.first().maxBitrate, kCap);

    QSignalSpy reconnected(&cara, &RoomClient::reconnected);
    drop(caraId);
    ASSERT_TRUE(waitUntil([&] { return reconnected.size() == 1; }, 15000));
    ASSERT_TRUE(waitUntil([&] { return cara.cameraTrack() != nullptr; }, 10000))
        << "the camera is published again";
    const QList<rtcweave::RtpEncoding> again = sentEncodings();
    ASSERT_EQ(again.size(), 1);
    EXPECT_EQ(again.first().maxBitrate, kCap);
    cara.disconnect();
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

namespace {

// The media server's official client SDK (with Google's WebRTC) as the second participant, in a
// Node process of its own: what it sees is what a real server's other clients see of Belmiq.
class OfficialClientTest : public RoomMediaTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(belmiq::testing::officialClientInstalled())
            << "scripts/deps.sh installs the official client in "
            << belmiq::testing::officialClientDir().toStdString();
        RoomMediaTest::SetUp();
    }

    // Joins the SDK with the room grant the server hands a signed-in user; its identity.
    std::string startSdk(const QString& email) {
        const Json answer = grant(email);
        sdk.start(QString::fromStdString(answer.value("url", "")),
                  QString::fromStdString(answer.value("token", "")));
        const std::optional<Json> joined = sdk.waitForEvent("joined", 30000);
        EXPECT_TRUE(joined.has_value()) << "the SDK did not join";
        sdkJoinMs = joined ? joined->value("ms", 0) : 0;
        return joined ? joined->value("identity", "") : "";
    }

    // A microphone published muted: its tone starts when it is unmuted.
    void publishSilentMicrophone(RoomClient& client) {
        const rtcweave::StreamPtr stream = awaitTask(
            rtcweave::MediaDeviceNative::instance().getUserMedia({{"audio", true}, {"video", false}}));
        stream->audioTracks.first()->setEnabled(false);
        awaitTask(
            client.publishTrack(stream->audioTracks.first(), stream, RoomTrackSource::microphone, "mic"));
    }

    rtcweave::StreamPtr screen(int width, int height) {
        return awaitTask(rtcweave::MediaDeviceNative::instance().getDisplayMedia(
            {{"video", QVariantMap{{"targetWidth", width}, {"targetHeight", height}}}}));
    }

    static RoomPublishOptions layered(int width, int height) {
        RoomPublishOptions options;
        options.width = width;
        options.height = height;
        options.layers = {{width / 2, height / 2, 150000}, {width, height, 600000}};
        return options;
    }

    OfficialClient sdk;
    int sdkJoinMs = 0;
};

TEST_F(OfficialClientTest, JoinsWithARoomGrantAndExchangesAToneAndDataBothWays) {
    const QString adaId = join(ada, "ada@example.com");
    publishSilentMicrophone(ada);
    const std::string sdkId = startSdk("sdk@example.com");
    ASSERT_FALSE(sdkId.empty());
    const QString sdkIdentity = QString::fromStdString(sdkId);
    ASSERT_TRUE(waitUntil([&] { return ada.remoteParticipant(sdkIdentity) != nullptr; }));
    EXPECT_EQ(sdk.events().front().value("others", Json::array()), Json::array({adaId.toStdString()}));

    // Each subscribes to the other's microphone.
    const auto isAdas = [&](const char* name) {
        return [&, name](const Json& event) {
            return event.value("event", "") == name && event.value("identity", "") == adaId.toStdString();
        };
    };
    ASSERT_TRUE(sdk.waitFor(isAdas("subscribed"), 20000)) << "the SDK never received Belmiq's microphone";
    ASSERT_TRUE(waitUntil([&] { return heardFrom[&ada].contains(sdkIdentity); }, 20000))
        << "Belmiq never received the SDK's microphone";

    // The SDK's tone: from the moment it starts to the moment Belmiq hears it.
    sdk.send({{"cmd", "tone"}});
    const std::optional<Json> toneStarted = sdk.waitForEvent("toneStarted");
    ASSERT_TRUE(toneStarted);
    ASSERT_TRUE(waitUntil([&] { return roomRmsOfTail(heard[&ada], 480) > 0.05; }, 10000));
    const qint64 sdkToBelmiqMs = QDateTime::currentMSecsSinceEpoch() - toneStarted->value("at", qint64(0));
    ASSERT_TRUE(waitUntil([&] { return heard[&ada].size() >= size_t(kRoomSampleRate); }, 5000));
    EXPECT_NEAR(roomDominantFrequency(heard[&ada]), kRoomToneHz, 10);

    // Belmiq's tone: from the unmute to the SDK's first loud frame after it was quiet.
    ASSERT_TRUE(sdk.waitFor(isAdas("quiet"), 10000)) << "the SDK never heard Belmiq's muted microphone quiet";
    const size_t beforeUnmute = sdk.events().size();
    const qint64 unmutedAt = QDateTime::currentMSecsSinceEpoch();
    ada.setTrackMuted(RoomTrackSource::microphone, false);
    const std::optional<Json> sdkHeard = sdk.waitFor(isAdas("heard"), 10000, beforeUnmute);
    ASSERT_TRUE(sdkHeard) << "the SDK never heard Belmiq's tone";
    const qint64 belmiqToSdkMs = sdkHeard->value("at", qint64(0)) - unmutedAt;

    // 100 packets each way on each channel, with their topics, senders and kinds.
    waitUntilTheDoubleReceives({adaId, sdkIdentity});
    constexpr int kPackets = 100;
    sdk.send({{"cmd", "data"}, {"count", kPackets}, {"topic", "belmiq.kingdom"}, {"reliable", true}});
    sdk.send({{"cmd", "data"},
              {"count", kPackets},
              {"topic", "belmiq.screen_share_metrics"},
              {"reliable", false}});
    for (int n = 0; n < kPackets; ++n) {
        awaitTask(ada.publishData(QByteArray("kingdom:") + QByteArray::number(n), true, "belmiq.kingdom"));
        awaitTask(ada.publishData(QByteArray("metrics:") + QByteArray::number(n), false,
                                  "belmiq.screen_share_metrics"));
    }
    const auto atAda = [&](const QString& topic, bool reliable) {
        return std::count_if(received[&ada].begin(), received[&ada].end(), [&](const RoomDataPacket& packet) {
            return packet.topic == topic && packet.reliable == reliable &&
                   packet.senderIdentity == sdkIdentity;
        });
    };
    const auto atSdk = [&](const std::string& topic, int kind) {
        return sdk.count([&](const Json& event) {
            return event.value("event", "") == "data" && event.value("topic", "") == topic &&
                   event.value("kind", -1) == kind && event.value("identity", "") == adaId.toStdString();
        });
    };
    constexpr int kSdkReliable = 1;
    constexpr int kSdkLossy = 0;
    EXPECT_TRUE(waitUntil([&] { return atAda("belmiq.kingdom", true) == kPackets; }, 15000));
    EXPECT_TRUE(waitUntil([&] { return atSdk("belmiq.kingdom", kSdkReliable) == kPackets; }, 15000));
    // Lossy packets may be lost on a loaded machine, but not most of them.
    EXPECT_TRUE(
        waitUntil([&] { return atAda("belmiq.screen_share_metrics", false) >= kPackets * 9 / 10; }, 15000));
    EXPECT_TRUE(waitUntil(
        [&] { return atSdk("belmiq.screen_share_metrics", kSdkLossy) >= size_t(kPackets * 9 / 10); }, 15000));

    // Attributes both ways.
    ada.setAttributes({{"belmiq.screen_share", "{\"layers\":2}"}});
    EXPECT_TRUE(sdk.waitFor([&](const Json& event) {
        return event.value("event", "") == "attributes" &&
               event.value("identity", "") == adaId.toStdString() &&
               event["attributes"].value("belmiq.screen_share", "") == "{\"layers\":2}";
    }));
    sdk.send({{"cmd", "attributes"}, {"attributes", {{"belmiq.kingdom", "ready"}}}});
    EXPECT_TRUE(waitUntil(
        [&] { return ada.remoteParticipant(sdkIdentity)->attribute("belmiq.kingdom") == "ready"; }));

    std::printf("[official client] SDK join %d ms; tone onset SDK -> Belmiq %lld ms, Belmiq -> SDK %lld ms\n",
                sdkJoinMs, static_cast<long long>(sdkToBelmiqMs), static_cast<long long>(belmiqToSdkMs));
    RecordProperty("sdk_join_ms", sdkJoinMs);
    RecordProperty("sdk_to_belmiq_onset_ms", int(sdkToBelmiqMs));
    RecordProperty("belmiq_to_sdk_onset_ms", int(belmiqToSdkMs));
    EXPECT_LT(sdkToBelmiqMs, 1500);
    EXPECT_LT(belmiqToSdkMs, 1500);
}

// A real server learns that a track is gone from the renegotiation alone: the share's section
// goes inactive and the publication leaves the room.
TEST_F(OfficialClientTest, AStoppedShareDisappearsFromTheSdksView) {
    const QString adaId = join(ada, "ada@example.com");
    startSdk("sdk@example.com");
    const rtcweave::StreamPtr shared = screen(640, 360);
    const RoomTrackPublication share = awaitTask(ada.publishTrack(
        shared->videoTracks.first(), shared, RoomTrackSource::screenShare, "screen", layered(640, 360)));
    const auto about = [&](const char* name) {
        return [&, name](const Json& event) {
            return event.value("event", "") == name && event.value("sid", "") == share.sid.toStdString();
        };
    };
    const std::optional<Json> published = sdk.waitFor(about("published"), 15000);
    ASSERT_TRUE(published);
    EXPECT_EQ(published->value("identity", ""), adaId.toStdString());
    EXPECT_EQ(published->value("source", ""), "SOURCE_SCREENSHARE");
    ASSERT_TRUE(sdk.waitFor(about("subscribed"), 15000)) << "the share's media never reached the SDK";

    EXPECT_TRUE(awaitTask(ada.unpublishTrack(RoomTrackSource::screenShare)));
    EXPECT_TRUE(sdk.waitFor(about("unpublished"), 15000)) << "the stopped share stayed in the room";
}

// The server tells the SDK that a Belmiq member speaks from the level of her packets alone.
TEST_F(OfficialClientTest, TheSdkSeesABelmiqSpeakerActive) {
    const QString adaId = join(ada, "ada@example.com");
    publishSilentMicrophone(ada);
    startSdk("sdk@example.com");
    const auto speaking = [&](bool adaSpeaks) {
        return [&, adaSpeaks](const Json& event) {
            if (event.value("event", "") != "speakers")
                return false;
            const Json identities = event.value("identities", Json::array());
            return (std::find(identities.begin(), identities.end(), adaId.toStdString()) !=
                    identities.end()) == adaSpeaks;
        };
    };
    ada.setTrackMuted(RoomTrackSource::microphone, false);
    ASSERT_TRUE(sdk.waitFor(speaking(true), 15000)) << "the SDK never saw ada speak";
    const size_t spoke = sdk.events().size();
    ada.setTrackMuted(RoomTrackSource::microphone, true);
    EXPECT_TRUE(sdk.waitFor(speaking(false), 15000, spoke)) << "ada's mute left her speaking";
}

// Every frame the client sends, read with the media server's own schema: nothing it does not
// know, and each request means what the client meant by it.
TEST_F(OfficialClientTest, TheClientsFramesReadWithTheServersSchemaAsWhatTheyMean) {
    const QString adaId = join(ada, "ada@example.com");
    const auto sending = [&] { return get("/_test/livekit/rooms")["sending"][adaId.toStdString()].size(); };
    const rtcweave::StreamPtr camera = awaitTask(rtcweave::MediaDeviceNative::instance().getUserMedia(
        {{"audio", false}, {"video", QVariantMap{{"targetWidth", 320}, {"targetHeight", 240}}}}));
    awaitTask(ada.publishTrack(camera->videoTracks.first(), camera, RoomTrackSource::camera, "camera",
                               layered(320, 240)));
    ASSERT_TRUE(waitUntil([&] { return sending() == 1; }, 10000));
    const rtcweave::StreamPtr shared = screen(640, 360);
    awaitTask(ada.publishTrack(shared->videoTracks.first(), shared, RoomTrackSource::screenShare, "screen",
                               layered(640, 360)));
    ASSERT_TRUE(waitUntil([&] { return sending() == 2; }, 10000))
        << "the share's media never reached the server";
    ada.setAttributes({{"belmiq.screen_share", "{\"layers\":2}"}});
    ASSERT_TRUE(waitUntil(
        [&] { return ada.localParticipant().attribute("belmiq.screen_share") == "{\"layers\":2}"; }));
    awaitTask(ada.unpublishTrack(RoomTrackSource::screenShare));
    // The renegotiation takes the share away.
    ASSERT_TRUE(waitUntil(
        [&] { return get("/_test/livekit/rooms")["published"][adaId.toStdString()].size() == 1; }, 10000));
    ada.disconnect();
    ASSERT_TRUE(waitUntil([&] { return get("/_test/livekit/rooms")["departures"].size() == 1; }));

    const QByteArray decoded = belmiq::testing::runOfficialScript(
        "decode_frames.mjs",
        QByteArray::fromStdString(get("/_test/livekit/frames?identity=" + adaId).dump()));
    ASSERT_FALSE(decoded.isEmpty()) << "the official schema could not read the frames";
    std::vector<Json> requests;
    for (const QByteArray& line : decoded.split('\n'))
        if (!line.trimmed().isEmpty())
            requests.push_back(Json::parse(line.toStdString()));
    ASSERT_GE(requests.size(), 6u);
    for (const Json& frame : requests) {
        EXPECT_FALSE(frame["message"].is_null()) << "a frame the server reads as nothing: " << frame.dump();
        EXPECT_EQ(frame["unknown"], 0) << "fields the server does not know: " << frame.dump();
    }
    const auto addTrackOf = [&](const std::string& source) -> Json {
        for (const Json& frame : requests)
            if (frame["message"] == "addTrack" && frame["request"]["addTrack"].value("source", "") == source)
                return frame["request"]["addTrack"];
        return Json();
    };
    for (const auto& [source, width, height] :
         {std::tuple{"CAMERA", 320, 240}, std::tuple{"SCREEN_SHARE", 640, 360}}) {
        const Json add = addTrackOf(source);
        ASSERT_TRUE(add.is_object()) << source;
        EXPECT_EQ(add["type"], "VIDEO");
        EXPECT_EQ(add["width"], width);
        EXPECT_EQ(add["height"], height);
        EXPECT_EQ(add.value("simulcastCodecs", Json::array()).size(), 0u) << "layers read as codecs";
        ASSERT_EQ(add.value("layers", Json::array()).size(), 2u) << source;
        EXPECT_EQ(add["layers"][0]["quality"], "LOW");
        EXPECT_EQ(add["layers"][0]["width"], width / 2);
        EXPECT_EQ(add["layers"][1]["quality"], "MEDIUM");
        EXPECT_EQ(add["layers"][1]["height"], height);
        EXPECT_EQ(add["layers"][1]["bitrate"], 600000);
    }
    const auto update = std::find_if(requests.begin(), requests.end(),
                                     [](const Json& frame) { return frame["message"] == "updateMetadata"; });
    ASSERT_NE(update, requests.end());
    EXPECT_EQ((*update)["request"]["updateMetadata"]["attributes"]["belmiq.screen_share"], "{\"layers\":2}");
    EXPECT_NE((*update)["request"]["updateMetadata"].value("requestId", 0), 0)
        << "the refusal could not be matched";
    // The last offer, after the unpublish, no longer sends the share's section.
    const auto lastOffer = std::find_if(requests.rbegin(), requests.rend(),
                                        [](const Json& frame) { return frame["message"] == "offer"; });
    ASSERT_NE(lastOffer, requests.rend());
    EXPECT_NE((*lastOffer)["request"]["offer"]["sdp"].get<std::string>().find("a=inactive"),
              std::string::npos);
    EXPECT_EQ(requests.back()["message"], "leave");
    EXPECT_EQ(requests.back()["request"]["leave"]["reason"], "CLIENT_INITIATED");
}

} // namespace

namespace {

// To a client of a newer protocol the server's leave names its action: the official SDK joins
// again when it is asked to reconnect.
TEST_F(OfficialClientTest, TheSdkRejoinsWhenTheServersLeaveAsksForAReconnect) {
    const std::string sdkId = startSdk("sdk@example.com");
    ASSERT_FALSE(sdkId.empty());
    EXPECT_EQ(
        control("/_test/livekit/leave", {{"identity", sdkId}, {"reason", 3}, {"reconnect", true}})["sent"],
        1);
    ASSERT_TRUE(sdk.waitForEvent("reconnected", 20000)) << "the SDK did not follow the reconnect";
    EXPECT_EQ(sdk.count([](const Json& event) { return event.value("event", "") == "disconnected"; }), 0u);
    EXPECT_EQ(get("/_test/livekit/rooms")["joins"], 2);
}

} // namespace
