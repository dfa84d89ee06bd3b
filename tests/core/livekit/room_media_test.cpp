#include "core/livekit/room_client.h"
#include "rtcweave/media_device_native.h"
#include "rtcweave/native/gst_webrtc_engine.h"
#include "rtcweave/web_rtc.h"
#include "tests/core/api/await_task.h"
#include "tests/support/wait.h"
#include "tools/devserver/dev_server.h"

#include <gtest/gtest.h>

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>

using namespace belmiq;
using belmiq::devserver::Json;
using belmiq::testing::awaitTask;
using belmiq::testing::waitUntil;

namespace {

// Two participants with their media connections, over the process's own WebRTC engine
// (loopback candidates, a test tone for the microphone).
class RoomMediaTest : public ::testing::Test {
protected:
    RoomMediaTest() : engine(rtcweave::native::EngineOptions{true, true, 440.0, "appsink"}) {
        rtcweave::WebRTC::resetForTesting();
    }
    ~RoomMediaTest() override { rtcweave::WebRTC::resetForTesting(); }

    void SetUp() override {
        ASSERT_TRUE(server.listen());
        for (RoomClient* client : {&ada, &bob})
            QObject::connect(client, &RoomClient::dataReceived, client,
                             [this, client](const RoomDataPacket& packet) { received[client].append(packet); });
    }

    void TearDown() override {
        ada.disconnect();
        bob.disconnect();
        // The connections close in the background; let the engine finish with them.
        waitUntil([] { return false; }, 300);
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
};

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

TEST_F(RoomMediaTest, ADroppedSocketRejoinsWithTheTracksPublishedAgain) {
    const QString adaId = join(ada, "ada@example.com");
    join(bob, "bob@example.com");
    const RoomTrackPublication first = publishMicrophone(ada);
    QSignalSpy reconnected(&ada, &RoomClient::reconnected);

    drop(adaId);
    ASSERT_TRUE(waitUntil([&] { return reconnected.size() == 1; }, 15000));
    ASSERT_TRUE(waitUntil([&] {
        const RoomParticipant* seen = bob.remoteParticipant(adaId);
        return seen && seen->track(RoomTrackSource::microphone);
    }));
    EXPECT_NE(bob.remoteParticipant(adaId)->track(RoomTrackSource::microphone)->sid, first.sid);

    waitUntilTheDoubleReceives({adaId});
    awaitTask(ada.publishData("after the rejoin", true));
    ASSERT_TRUE(waitUntil([&] { return !received[&bob].isEmpty(); }, 10000));
    EXPECT_EQ(received[&bob].last().payload, "after the rejoin");
}

} // namespace
