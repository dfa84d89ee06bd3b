#include "engine_run.h"
#include "offered_codecs.h"
#include "rtcweave/media_device_native.h"
#include "rtcweave/native/gst_webrtc_engine.h"
#include "rtcweave/peer_connection_native.h"
#include "rtcweave/web_rtc.h"
#include "tests/support/wait.h"

#include <gtest/gtest.h>

using namespace rtcweave;
using belmiq::testing::waitUntil;
using rtcweave::testing::mLineEncodings;
using rtcweave::testing::offeringOnlyCodec;
using rtcweave::testing::videoSectionLines;

// Present only where the executable carries the sanitizer runtimes.
extern "C" void __lsan_enable() __attribute__((weak));

namespace {

template <typename Task> auto codecRun(Task task) {
    return rtcweave::testing::runOnEngine(std::move(task));
}

// A camera sent from one connection of the engine to another on loopback.
class CodecOrder : public ::testing::Test {
protected:
    CodecOrder() {
        WebRTC::resetForTesting();
        const QVariantMap configuration{{"iceServers", QVariantList()}, {"sdpSemantics", "unified-plan"}};
        caller = codecRun(RTCPeerConnectionNative::create(configuration));
        callee = codecRun(RTCPeerConnectionNative::create(configuration));
        const StreamPtr picture = codecRun(MediaDeviceNative::instance().getUserMedia(
            {{"audio", false}, {"video", QVariantMap{{"targetWidth", 320}, {"targetHeight", 180}}}}));
        sending = codecRun(caller->addTransceiver(picture->videoTracks.first(), QStringLiteral("video"), {}));
    }
    ~CodecOrder() override {
        for (const PeerConnectionPtr& connection : {caller, callee})
            codecRun(connection->dispose());
        WebRTC::resetForTesting();
    }

    void prefer(const QStringList& mimeTypes) {
        QList<RtpCodecCapability> codecs;
        for (const QString& mime : mimeTypes)
            codecs << RtpCodecCapability{std::nullopt, 90000, mime, std::nullopt};
        codecRun(sending->setCodecPreferences(codecs));
    }

    native::GstWebRtcEngine engine{native::EngineOptions{true, true, 440.0, "fakesink"}};
    PeerConnectionPtr caller, callee;
    TransceiverPtr sending;
};

// The offer lists the codecs the sender was asked for, in that order, and every codec the engine
// encodes when asked for none (or only for codecs it does not encode); each with the feedback a
// server's congestion control and loss recovery rely on.
TEST_F(CodecOrder, TheOfferListsThePreferredCodecsInTheirOrder) {
    const struct {
        QStringList preferences;
        QStringList offered;
    } cases[] = {
        {{}, {"VP8", "VP9", "H264"}},
        {{"video/H264", "video/VP8"}, {"H264", "VP8"}},
        {{"video/vp9"}, {"VP9"}},
        {{"video/AV1", "video/H264", "video/rtx"}, {"H264"}},
        {{"video/AV1"}, {"VP8", "VP9", "H264"}},
    };
    for (const auto& expected : cases) {
        SCOPED_TRACE(expected.preferences.join(' ').toStdString());
        prefer(expected.preferences);
        const QString offer = codecRun(caller->createOffer()).sdp;
        EXPECT_EQ(mLineEncodings(offer), expected.offered) << offer.toStdString();
        const QStringList section = videoSectionLines(offer);
        for (const QString& payload : section.value(0).split(' ').mid(3))
            for (const char* feedback : {" transport-cc", " nack pli"})
                EXPECT_TRUE(
                    section.contains(QStringLiteral("a=rtcp-fb:") + payload + QLatin1String(feedback)))
                    << payload.toStdString() << feedback << "\n"
                    << offer.toStdString();
    }
}

class AnsweredCodec : public CodecOrder, public ::testing::WithParamInterface<const char*> {};

// The sender encodes the codec the answer chose, the first preference or a later one: a far side
// that takes only that codec decodes the picture.
TEST_P(AnsweredCodec, TheSenderEncodesTheCodecTheAnswerChose) {
    const QString taken = QLatin1String(GetParam());
    // The H.264 decoder's plugin registers hundreds of element types, which outgrow GLib's table of
    // names; GLib abandons the outgrown table on purpose (its lookups take no lock), and the leak
    // check at exit, where the process has one, reports it. The codec swap itself is the VP8 case's.
    if (taken == u"H264" && __lsan_enable)
        GTEST_SKIP() << "decoding H.264 leaves GLib's outgrown name table to the leak check";
    prefer({"video/H264", "video/VP8"});
    QList<QPair<PeerConnectionPtr, QVariantMap>> pending;
    caller->onIceCandidate = [&](const QVariantMap& c) { pending << qMakePair(callee, c); };
    callee->onIceCandidate = [&](const QVariantMap& c) { pending << qMakePair(caller, c); };
    const SessionDescription offer = codecRun(caller->createOffer());
    codecRun(caller->setLocalDescription(offer));
    codecRun(callee->setRemoteDescription({offeringOnlyCodec(offer.sdp, taken), offer.type}));
    const SessionDescription answer = codecRun(callee->createAnswer());
    ASSERT_EQ(mLineEncodings(answer.sdp), QStringList{taken}) << answer.sdp.toStdString();
    codecRun(callee->setLocalDescription(answer));
    codecRun(caller->setRemoteDescription(answer));

    qint64 decoded = 0;
    EXPECT_TRUE(waitUntil(
        [&] {
            for (const auto& [target, candidate] : std::exchange(pending, {}))
                codecRun(target->addCandidate(candidate));
            const QList<ReceiverPtr> receivers = codecRun(callee->getReceivers());
            decoded = 0;
            if (!receivers.isEmpty())
                for (const StatsReport& report : codecRun(receivers.first()->getStats()))
                    if (report.type == QLatin1String("inbound-rtp"))
                        decoded = report.values.value("framesDecoded").toLongLong();
            return decoded >= 10;
        },
        15000))
        << "frames decoded: " << decoded;
}

INSTANTIATE_TEST_SUITE_P(FarSideTakes, AnsweredCodec, ::testing::Values("H264", "VP8"));

} // namespace
