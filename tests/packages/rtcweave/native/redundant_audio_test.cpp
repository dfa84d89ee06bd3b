#include "rtcweave/media_device_native.h"
#include "rtcweave/native/gst_webrtc_engine.h"
#include "rtcweave/peer_connection_native.h"
#include "rtcweave/sdp_redundant_audio.h"
#include "rtcweave/web_rtc.h"

#include "tests/support/wait.h"

#include "engine_run.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

using namespace rtcweave;
using belmiq::testing::waitUntil;

namespace {

native::EngineOptions lossyOptions() {
    native::EngineOptions options{true, true, 440.0, "appsink"};
    options.sentPacketLossEvery = 5;
    return options;
}

// Two connections of one engine over loopback whose sent packets are lost one in five: the
// caller sends its test tone, offered with or without redundant audio, the callee answers.
class RedundantAudio : public ::testing::TestWithParam<bool> {
protected:
    RedundantAudio() : engine(lossyOptions()) {
        WebRTC::resetForTesting();
        engine.setRemoteAudioProbe([this](const QString&, const float*, int count, int) { received += count; });
    }

    ~RedundantAudio() override {
        for (const auto& pc : {caller, callee})
            if (pc)
                rtcweave::testing::runOnEngine(pc->dispose());
        RedundantAudioTrackIds::instance().clear();
        WebRTC::resetForTesting();
    }

    void connect(bool red) {
        caller = rtcweave::testing::runOnEngine(RTCPeerConnectionNative::create({{"iceServers", QVariantList()}}));
        callee = rtcweave::testing::runOnEngine(RTCPeerConnectionNative::create({{"iceServers", QVariantList()}}));
        const StreamPtr local = rtcweave::testing::runOnEngine(MediaDeviceNative::instance().getUserMedia({{"audio", true}, {"video", false}}));
        if (red)
            RedundantAudioTrackIds::instance().add(local->audioTracks.first()->id);
        rtcweave::testing::runOnEngine(caller->addTrack(local->audioTracks.first(), local));
        caller->onIceCandidate = [this](const QVariantMap& c) { pending << qMakePair(callee, c); };
        callee->onIceCandidate = [this](const QVariantMap& c) { pending << qMakePair(caller, c); };
        caller->onConnectionState = [this](PeerConnectionState s) { callerState = s; };
        const SessionDescription offer = rtcweave::testing::runOnEngine(caller->createOffer());
        rtcweave::testing::runOnEngine(caller->setLocalDescription(offer));
        rtcweave::testing::runOnEngine(callee->setRemoteDescription(offer));
        answer = rtcweave::testing::runOnEngine(callee->createAnswer());
        rtcweave::testing::runOnEngine(callee->setLocalDescription(answer));
        rtcweave::testing::runOnEngine(caller->setRemoteDescription(answer));
        ASSERT_TRUE(waitUntil(
            [&] {
                for (const auto& [target, candidate] : std::exchange(pending, {}))
                    rtcweave::testing::runOnEngine(target->addCandidate(candidate));
                return callerState == PeerConnectionState::connected;
            },
            10000));
    }

    qint64 concealmentEvents() {
        for (const StatsReport& report : rtcweave::testing::runOnEngine(callee->getStats()))
            if (report.type == "inbound-rtp" && report.values.value("kind") == "audio")
                return report.values.value("concealmentEvents").toLongLong();
        ADD_FAILURE() << "no inbound audio statistics";
        return -1;
    }

    // Waits for `seconds` more of received audio.
    void hear(int seconds) {
        const qint64 until = received + qint64(seconds) * 48000;
        ASSERT_TRUE(waitUntil([&] { return received >= until; }, 8000 * seconds));
    }

    native::GstWebRtcEngine engine;
    PeerConnectionPtr caller, callee;
    SessionDescription answer;
    QList<QPair<PeerConnectionPtr, QVariantMap>> pending;
    std::optional<PeerConnectionState> callerState;
    qint64 received = 0;
};

// With redundant audio each packet carries the one before it, so the receiver plays every lost
// packet from the next one and conceals none; without it, every lost packet is concealed.
TEST_P(RedundantAudio, RecoversEveryLostPacketOnlyWhenOffered) {
    const bool red = GetParam();
    connect(red);
    if (HasFatalFailure())
        return;
    EXPECT_EQ(answer.sdp.contains(QRegularExpression("a=rtpmap:\\d+ red/48000")), red);
    // Settled first: the first packets' losses may be reported before the connection is steady.
    hear(1);
    const qint64 before = concealmentEvents();
    hear(2);
    const qint64 concealed = concealmentEvents() - before;
    if (red)
        EXPECT_EQ(concealed, 0);
    else
        EXPECT_GE(concealed, 10); // about 20 of the 100 packets of two seconds
}

INSTANTIATE_TEST_SUITE_P(Offers, RedundantAudio, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "WithRed" : "WithoutRed");
                         });

} // namespace
