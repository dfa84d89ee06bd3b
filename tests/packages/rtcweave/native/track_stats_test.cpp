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

// A connection that sends two sounds (a microphone and a share's sound, say) to another: each
// sender's and each receiver's statistics speak of its own track alone, while the connection's
// own statistics hold both.
TEST(TrackStatisticsTest, EachSenderAndReceiverReportsItsOwnStreamOnly) {
    native::GstWebRtcEngine engine(native::EngineOptions{true, true, 440.0, "fakesink"});
    WebRTC::resetForTesting();
    const QVariantMap configuration{{"iceServers", QVariantList()}, {"sdpSemantics", "unified-plan"}};
    const PeerConnectionPtr caller = onTheEngine(RTCPeerConnectionNative::create(configuration));
    const PeerConnectionPtr callee = onTheEngine(RTCPeerConnectionNative::create(configuration));
    QList<QPair<PeerConnectionPtr, QVariantMap>> pending;
    caller->onIceCandidate = [&](const QVariantMap& c) { pending << qMakePair(callee, c); };
    callee->onIceCandidate = [&](const QVariantMap& c) { pending << qMakePair(caller, c); };
    for (int i = 0; i < 2; ++i) {
        const StreamPtr sound = onTheEngine(MediaDeviceNative::instance().getUserMedia({{"audio", true}, {"video", false}}));
        onTheEngine(caller->addTrack(sound->audioTracks.first(), sound));
    }
    const SessionDescription offer = onTheEngine(caller->createOffer());
    onTheEngine(caller->setLocalDescription(offer));
    onTheEngine(callee->setRemoteDescription(offer));
    const SessionDescription answer = onTheEngine(callee->createAnswer());
    onTheEngine(callee->setLocalDescription(answer));
    onTheEngine(caller->setRemoteDescription(answer));

    // Each receiver's one stream, once packets flowed on both.
    QList<uint> received;
    ASSERT_TRUE(waitUntil(
        [&] {
            for (const auto& [target, candidate] : std::exchange(pending, {}))
                onTheEngine(target->addCandidate(candidate));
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

    for (const PeerConnectionPtr& connection : {caller, callee})
        onTheEngine(connection->dispose());
    WebRTC::resetForTesting();
}

} // namespace
