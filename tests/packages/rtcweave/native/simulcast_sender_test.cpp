#include "engine_run.h"
#include "offered_codecs.h"
#include "rtcweave/media_device_native.h"
#include "rtcweave/native/gst_webrtc_engine.h"
#include "rtcweave/peer_connection_native.h"
#include "rtcweave/web_rtc.h"
#include "tests/support/wait.h"

#include <QSet>
#include <gtest/gtest.h>

using namespace rtcweave;
using belmiq::testing::waitUntil;
using rtcweave::testing::mLineEncodings;
using rtcweave::testing::offeringOnlyCodec;

namespace {

template <typename Task> auto onEngine(Task task) {
    return rtcweave::testing::runOnEngine(std::move(task));
}

RtpEncoding layer(const char* rid, double scale, qint64 maxBitrate) {
    RtpEncoding encoding;
    encoding.rid = QString::fromLatin1(rid);
    encoding.scaleResolutionDownBy = scale;
    encoding.maxBitrate = maxBitrate;
    return encoding;
}

// A 640 x 360 camera sent in three layers from one connection of the engine to another.
class SimulcastSender : public ::testing::Test {
protected:
    SimulcastSender() {
        WebRTC::resetForTesting();
        const QVariantMap configuration{{"iceServers", QVariantList()}, {"sdpSemantics", "unified-plan"}};
        caller = onEngine(RTCPeerConnectionNative::create(configuration));
        callee = onEngine(RTCPeerConnectionNative::create(configuration));
        picture = onEngine(MediaDeviceNative::instance().getUserMedia(
            {{"audio", false}, {"video", QVariantMap{{"targetWidth", 640}, {"targetHeight", 360}}}}));
    }
    ~SimulcastSender() override {
        for (const PeerConnectionPtr& connection : {caller, callee})
            onEngine(connection->dispose());
        WebRTC::resetForTesting();
    }

    TransceiverPtr sendInLayers(const QList<RtpEncoding>& encodings) {
        RtpTransceiverInit init;
        init.sendEncodings = encodings;
        return onEngine(caller->addTransceiver(picture->videoTracks.first(), QStringLiteral("video"), init));
    }
    // The offer; the callee reads of it only the codec `farSideTakes`, when one is named.
    SessionDescription negotiate(const QString& farSideTakes = {}) {
        caller->onIceCandidate = [&](const QVariantMap& c) { pending << qMakePair(callee, c); };
        callee->onIceCandidate = [&](const QVariantMap& c) { pending << qMakePair(caller, c); };
        const SessionDescription offer = onEngine(caller->createOffer());
        onEngine(caller->setLocalDescription(offer));
        onEngine(callee->setRemoteDescription(
            farSideTakes.isEmpty()
                ? offer
                : SessionDescription{offeringOnlyCodec(offer.sdp, farSideTakes), offer.type}));
        const SessionDescription answer = onEngine(callee->createAnswer());
        onEngine(callee->setLocalDescription(answer));
        onEngine(caller->setRemoteDescription(answer));
        return offer;
    }
    // The picture size of each stream the callee decodes frames of, "WxH".
    QSet<QString> decodedSizes() {
        for (const auto& [target, candidate] : std::exchange(pending, {}))
            onEngine(target->addCandidate(candidate));
        QSet<QString> sizes;
        for (const ReceiverPtr& receiver : onEngine(callee->getReceivers()))
            for (const StatsReport& report : onEngine(receiver->getStats()))
                if (report.type == QLatin1String("inbound-rtp") &&
                    report.values.value("framesDecoded").toLongLong() >= 5)
                    sizes << QStringLiteral("%1x%2")
                                 .arg(report.values.value("frameWidth").toInt())
                                 .arg(report.values.value("frameHeight").toInt());
        return sizes;
    }
    // Waits until the callee decodes exactly the streams of `expected` sizes.
    void expectDecodedSizes(const QSet<QString>& expected) {
        QSet<QString> sizes;
        EXPECT_TRUE(waitUntil(
            [&] {
                sizes = decodedSizes();
                return sizes == expected;
            },
            15000))
            << QStringList(sizes.begin(), sizes.end()).join(' ').toStdString();
    }

    native::GstWebRtcEngine engine{native::EngineOptions{true, true, 440.0, "fakesink"}};
    PeerConnectionPtr caller, callee;
    StreamPtr picture;
    QList<QPair<PeerConnectionPtr, QVariantMap>> pending;
};

// The offer announces the three rids, lowest first, and the RTP stream id extension they are
// written in; the far side decodes three streams, one of each layer's size.
TEST_F(SimulcastSender, EachLayerGoesOutAtItsOwnSize) {
    sendInLayers({layer("q", 4.0, 150000), layer("h", 2.0, 500000), layer("f", 1.0, 1500000)});
    const SessionDescription offer = negotiate();
    const qsizetype video = offer.sdp.indexOf(QStringLiteral("m=video"));
    ASSERT_GE(video, 0);
    const QStringList section = offer.sdp.mid(video).split(QStringLiteral("\r\n"));
    for (const char* line : {"a=rid:q send", "a=rid:h send", "a=rid:f send", "a=simulcast:send q;h;f",
                             "a=extmap:5 urn:ietf:params:rtp-hdrext:sdes:rtp-stream-id"})
        EXPECT_TRUE(section.contains(QLatin1String(line))) << line << "\n" << offer.sdp.toStdString();

    expectDecodedSizes({"160x90", "320x180", "640x360"});
}

// A layer switched off stops, the others go on; the sender's parameters keep each layer's rid.
TEST_F(SimulcastSender, ALayerThatIsOffStopsAlone) {
    const TransceiverPtr sending =
        sendInLayers({layer("q", 4.0, 150000), layer("h", 2.0, 500000), layer("f", 1.0, 1500000)});
    RtpParameters parameters = sending->sender->parameters;
    ASSERT_EQ(parameters.encodings.size(), 3);
    EXPECT_EQ(parameters.encodings[1].rid, QStringLiteral("h"));
    parameters.encodings[1].active = false;
    ASSERT_TRUE(onEngine(sending->sender->setParameters(parameters)));
    negotiate();

    expectDecodedSizes({"160x90", "640x360"});
}

// Codec preferences hold for a sender in layers as for one of one layer: the offer lists the
// codecs in the preferred order, and a far side that takes only a later one decodes every layer.
TEST_F(SimulcastSender, EveryLayerEncodesTheCodecTheAnswerChose) {
    const TransceiverPtr sending =
        sendInLayers({layer("q", 4.0, 150000), layer("h", 2.0, 500000), layer("f", 1.0, 1500000)});
    onEngine(sending->setCodecPreferences({{std::nullopt, 90000, "video/H264", std::nullopt},
                                           {std::nullopt, 90000, "video/VP9", std::nullopt}}));
    const SessionDescription offer = negotiate(QStringLiteral("VP9"));
    EXPECT_EQ(mLineEncodings(offer.sdp), QStringList({"H264", "VP9"})) << offer.sdp.toStdString();

    expectDecodedSizes({"160x90", "320x180", "640x360"});
}

// Layers whose rids could not name them are refused rather than written into the offer.
TEST_F(SimulcastSender, LayersWithoutUsableRidsAreRefused) {
    for (const QList<RtpEncoding>& encodings :
         {QList<RtpEncoding>{layer("q", 2.0, 0), layer("q", 1.0, 0)},
          QList<RtpEncoding>{layer("q", 2.0, 0), layer("f;a=x", 1.0, 0)},
          QList<RtpEncoding>{layer("", 2.0, 0), layer("f", 1.0, 0)}})
        EXPECT_THROW(sendInLayers(encodings), std::exception);
}

} // namespace
