#include "engine_run.h"
#include "rtcweave/media_device_native.h"
#include "rtcweave/native/gst_webrtc_engine.h"
#include "rtcweave/peer_connection_native.h"
#include "rtcweave/web_rtc.h"
#include "tests/support/wait.h"

#include <gtest/gtest.h>

using namespace rtcweave;
using belmiq::testing::waitUntil;

namespace {

template <typename Task> auto onTheEngine(Task task) {
    return rtcweave::testing::runOnEngine(std::move(task));
}

// The reports of one type among `reports`.
QList<QVariantMap> reportsOfType(const QList<StatsReport>& reports, const char* type) {
    QList<QVariantMap> found;
    for (const StatsReport& report : reports)
        if (report.type == QLatin1String(type))
            found << report.values;
    return found;
}

// Two connections of one engine on loopback: the caller's tracks reach the callee.
class TrackStatisticsTest : public ::testing::Test {
protected:
    TrackStatisticsTest() {
        WebRTC::resetForTesting();
        const QVariantMap configuration{{"iceServers", QVariantList()}, {"sdpSemantics", "unified-plan"}};
        caller = onTheEngine(RTCPeerConnectionNative::create(configuration));
        callee = onTheEngine(RTCPeerConnectionNative::create(configuration));
    }
    ~TrackStatisticsTest() override {
        for (const PeerConnectionPtr& connection : {caller, callee})
            onTheEngine(connection->dispose());
        WebRTC::resetForTesting();
    }

    void negotiate() {
        caller->onIceCandidate = [&](const QVariantMap& c) { pending << qMakePair(callee, c); };
        callee->onIceCandidate = [&](const QVariantMap& c) { pending << qMakePair(caller, c); };
        const SessionDescription offer = onTheEngine(caller->createOffer());
        onTheEngine(caller->setLocalDescription(offer));
        onTheEngine(callee->setRemoteDescription(offer));
        const SessionDescription answer = onTheEngine(callee->createAnswer());
        onTheEngine(callee->setLocalDescription(answer));
        onTheEngine(caller->setRemoteDescription(answer));
    }
    // Hands the candidates gathered so far to the other side.
    void exchangeCandidates() {
        for (const auto& [target, candidate] : std::exchange(pending, {}))
            onTheEngine(target->addCandidate(candidate));
    }
    // The first report of `type` of `receiver`'s or `sender`'s own statistics.
    template <typename Handle> static QVariantMap reportOf(const Handle& handle, const char* type) {
        const QList<QVariantMap> found = reportsOfType(onTheEngine(handle->getStats()), type);
        return found.isEmpty() ? QVariantMap() : found.first();
    }

    native::GstWebRtcEngine engine{native::EngineOptions{true, true, 440.0, "fakesink"}};
    PeerConnectionPtr caller, callee;
    QList<QPair<PeerConnectionPtr, QVariantMap>> pending;
};

// A connection that sends two sounds (a microphone and a share's sound, say) to another: each
// sender's and each receiver's statistics speak of its own track alone, while the connection's
// own statistics hold both.
TEST_F(TrackStatisticsTest, EachSenderAndReceiverReportsItsOwnStreamOnly) {
    for (int i = 0; i < 2; ++i) {
        const StreamPtr sound = onTheEngine(MediaDeviceNative::instance().getUserMedia({{"audio", true}, {"video", false}}));
        onTheEngine(caller->addTrack(sound->audioTracks.first(), sound));
    }
    negotiate();

    // Each receiver's one stream, once packets flowed on both.
    QList<uint> received;
    ASSERT_TRUE(waitUntil(
        [&] {
            exchangeCandidates();
            received.clear();
            for (const ReceiverPtr& receiver : onTheEngine(callee->getReceivers())) {
                const QList<QVariantMap> inbound = reportsOfType(onTheEngine(receiver->getStats()), "inbound-rtp");
                if (inbound.size() != 1 || inbound.first().value("packetsReceived").toLongLong() <= 0)
                    return false;
                received << inbound.first().value("ssrc").toUInt();
            }
            return received.size() == 2;
        },
        15000));
    EXPECT_NE(received[0], received[1]);
    EXPECT_EQ(reportsOfType(onTheEngine(callee->getStats()), "inbound-rtp").size(), 2) << "the connection's own hold both";

    QList<uint> sent;
    for (const SenderPtr& sender : onTheEngine(caller->getSenders())) {
        const QList<StatsReport> reports = onTheEngine(sender->getStats());
        const QList<QVariantMap> outbound = reportsOfType(reports, "outbound-rtp");
        const QList<QVariantMap> capture = reportsOfType(reports, "media-source");
        ASSERT_EQ(outbound.size(), 1);
        ASSERT_EQ(capture.size(), 1);
        EXPECT_EQ(capture.first().value("trackIdentifier").toString(), sender->track->id);
        sent << outbound.first().value("ssrc").toUInt();
    }
    std::sort(sent.begin(), sent.end());
    std::sort(received.begin(), received.end());
    EXPECT_EQ(sent, received) << "each sender's stream is the one a receiver reports";
}

// A sent picture: the sender reports the rate its encoder aims at, which follows the encodings
// it is given; the receiver reports the frames that arrived and were decoded, and their size.
TEST_F(TrackStatisticsTest, AVideoReportsItsTargetRateAndItsDecodedFrames) {
    const StreamPtr picture = onTheEngine(MediaDeviceNative::instance().getUserMedia(
        {{"audio", false}, {"video", QVariantMap{{"targetWidth", 640}, {"targetHeight", 360}}}}));
    RtpTransceiverInit init;
    RtpEncoding encoding;
    encoding.maxBitrate = 1200000;
    init.sendEncodings = {encoding};
    const TransceiverPtr sending =
        onTheEngine(caller->addTransceiver(picture->videoTracks.first(), QStringLiteral("video"), init));
    negotiate();

    ReceiverPtr receiver;
    QVariantMap inbound;
    ASSERT_TRUE(waitUntil(
        [&] {
            exchangeCandidates();
            const QList<ReceiverPtr> receivers = onTheEngine(callee->getReceivers());
            receiver = receivers.isEmpty() ? nullptr : receivers.first();
            inbound = receiver ? reportOf(receiver, "inbound-rtp") : QVariantMap();
            return inbound.value("framesDecoded").toLongLong() >= 10;
        },
        15000))
        << "frames decoded: " << inbound.value("framesDecoded").toLongLong();
    EXPECT_EQ(reportOf(sending->sender, "outbound-rtp").value("targetBitrate").toLongLong(), 1200000);
    EXPECT_EQ(inbound.value("frameWidth").toInt(), 640);
    EXPECT_EQ(inbound.value("frameHeight").toInt(), 360);
    EXPECT_GE(inbound.value("framesReceived").toLongLong(), inbound.value("framesDecoded").toLongLong());
    const qint64 decodedBefore = inbound.value("framesDecoded").toLongLong();
    ASSERT_TRUE(waitUntil([&] { return reportOf(receiver, "inbound-rtp").value("framesDecoded").toLongLong() > decodedBefore; }))
        << "the count goes on";
    EXPECT_EQ(reportOf(receiver, "inbound-rtp").value("kind").toString(), QStringLiteral("video"));

    // A lower cap, and a layer that is off, leave the encoder aiming at the active layer's rate.
    RtpParameters parameters = sending->sender->parameters;
    ASSERT_EQ(parameters.encodings.size(), 1);
    parameters.encodings.first().maxBitrate = 500000;
    RtpEncoding off;
    off.active = false;
    off.maxBitrate = 3000000;
    parameters.encodings << off;
    ASSERT_TRUE(onTheEngine(sending->sender->setParameters(parameters)));
    EXPECT_EQ(reportOf(sending->sender, "outbound-rtp").value("targetBitrate").toLongLong(), 500000);
    EXPECT_FALSE(reportOf(sending->sender, "outbound-rtp").contains("frameWidth"))
        << "the receiver's figures stay with the receiver";
}

// A sound and a picture on one connection: each receiver's report names its own stream's kind,
// read after read, though webrtcbin gives every report of the bundle the codec of its last pad.
TEST_F(TrackStatisticsTest, EachReceiverReportsItsOwnKindBesideAnotherKind) {
    const StreamPtr sound =
        onTheEngine(MediaDeviceNative::instance().getUserMedia({{"audio", true}, {"video", false}}));
    onTheEngine(caller->addTrack(sound->audioTracks.first(), sound));
    const StreamPtr picture = onTheEngine(MediaDeviceNative::instance().getUserMedia(
        {{"audio", false}, {"video", QVariantMap{{"targetWidth", 320}, {"targetHeight", 180}}}}));
    onTheEngine(caller->addTrack(picture->videoTracks.first(), picture));
    negotiate();

    QHash<QString, ReceiverPtr> byKind;
    ASSERT_TRUE(waitUntil(
        [&] {
            exchangeCandidates();
            byKind.clear();
            for (const ReceiverPtr& receiver : onTheEngine(callee->getReceivers()))
                if (reportOf(receiver, "inbound-rtp").value("packetsReceived").toLongLong() > 0)
                    byKind.insert(receiver->track->kind, receiver);
            return byKind.size() == 2;
        },
        15000));
    for (int read = 0; read < 5; ++read)
        for (const QString& kind : {QStringLiteral("audio"), QStringLiteral("video")})
            EXPECT_EQ(reportOf(byKind.value(kind), "inbound-rtp").value("kind").toString(), kind)
                << "read " << read;
}

} // namespace
