#include "engine_run.h"
#include "rtcweave/media_device_native.h"
#include "rtcweave/native/audio_timing.h"
#include "rtcweave/native/gst_webrtc_engine.h"
#include "rtcweave/native_audio.h"
#include "rtcweave/peer_connection_native.h"
#include "rtcweave/web_rtc.h"
#include "tests/support/wait.h"

#include <QCoro/QCoroTask>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QSet>
#include <cmath>
#include <ctime>
#include <gtest/gtest.h>

using namespace rtcweave;
using belmiq::testing::waitUntil;

namespace {

constexpr double kToneHz = 440.0;

template <typename Task>
auto run(Task task) {
    return rtcweave::testing::runOnEngine(std::move(task));
}

// Frequency from the upward zero crossings of a window of samples.
double pitchOf(const std::vector<float>& samples, int rate) {
    int crossings = 0;
    qsizetype first = -1, last = -1;
    for (size_t i = 1; i < samples.size(); ++i) {
        if (samples[i - 1] < 0 && samples[i] >= 0) {
            if (first < 0)
                first = qsizetype(i);
            last = qsizetype(i);
            ++crossings;
        }
    }
    if (crossings < 2)
        return 0;
    return double(crossings - 1) * rate / double(last - first);
}

double rmsOf(const std::vector<float>& samples) {
    double sum = 0;
    for (float s : samples)
        sum += double(s) * s;
    return samples.empty() ? 0 : std::sqrt(sum / double(samples.size()));
}

QVariantMap loopbackConfiguration() {
    return {{"iceServers", QVariantList()}, {"sdpSemantics", "unified-plan"}};
}

// Two connections of one engine joined over loopback: the first sends a test tone and opens
// a reliable and a lossy data channel, the second answers.
class Loopback : public ::testing::Test {
protected:
    Loopback()
        : engine(native::EngineOptions{true, true, kToneHz, "appsink"}) {
        WebRTC::resetForTesting();
        engine.setRemoteAudioProbe([this](const QString& trackId, const float* samples, int count, int) {
            remoteTrack = trackId;
            received.insert(received.end(), samples, samples + count);
        });
    }

    void connect() {
        caller = run(RTCPeerConnectionNative::create(loopbackConfiguration()));
        callee = run(RTCPeerConnectionNative::create(loopbackConfiguration()));
        local = run(MediaDeviceNative::instance().getUserMedia({{"audio", true}, {"video", false}}));
        ASSERT_EQ(local->audioTracks.size(), 1);
        run(caller->addTrack(local->audioTracks.first(), local));
        reliable = run(caller->createDataChannel("reliable", DataChannelInit{true, -1, -1}));
        lossy = run(caller->createDataChannel("lossy", DataChannelInit{false, -1, 0}));
        callee->onDataChannel = [this](const std::shared_ptr<RTCDataChannelNative>& channel) {
            remoteChannels.insert(channel->label(), channel);
            QObject::connect(channel.get(), &RTCDataChannelNative::messageReceived,
                             [this, label = channel->label()](const DataChannelMessage& m) {
                                 messages[label] << (m.isBinary() ? QString::fromUtf8(m.binary()) : m.text());
                             });
        };
        callee->onTrack = [this](const TrackEvent& event) { remoteTracks << event.track; };
        caller->onIceCandidate = [this](const QVariantMap& c) { pending << qMakePair(callee, c); };
        callee->onIceCandidate = [this](const QVariantMap& c) { pending << qMakePair(caller, c); };
        caller->onConnectionState = [this](PeerConnectionState s) { callerState = s; };
        callee->onConnectionState = [this](PeerConnectionState s) { calleeState = s; };

        timer.start();
        const SessionDescription offer = run(caller->createOffer());
        run(caller->setLocalDescription(offer));
        run(callee->setRemoteDescription(offer));
        const SessionDescription answer = run(callee->createAnswer());
        run(callee->setLocalDescription(answer));
        run(caller->setRemoteDescription(answer));
        ASSERT_TRUE(waitUntil(
            [&] {
                relayCandidates();
                return callerState == PeerConnectionState::connected && calleeState == PeerConnectionState::connected;
            },
            10000));
        connectedAfterMs = timer.elapsed();
    }

    // Both connections, not joined, and the caller's offer of its tone: what a hostile caller
    // starts its own description from.
    SessionDescription toneOffer() {
        caller = run(RTCPeerConnectionNative::create(loopbackConfiguration()));
        callee = run(RTCPeerConnectionNative::create(loopbackConfiguration()));
        local = run(MediaDeviceNative::instance().getUserMedia({{"audio", true}, {"video", false}}));
        run(caller->addTrack(local->audioTracks.first(), local));
        return run(caller->createOffer());
    }

    void relayCandidates() {
        const auto batch = std::exchange(pending, {});
        for (const auto& [target, candidate] : batch)
            run(target->addCandidate(candidate));
    }

    ~Loopback() override {
        for (const auto& pc : {caller, callee})
            if (pc)
                run(pc->dispose());
        WebRTC::resetForTesting();
    }

    native::GstWebRtcEngine engine;
    PeerConnectionPtr caller, callee;
    StreamPtr local;
    std::shared_ptr<RTCDataChannelNative> reliable, lossy;
    QHash<QString, std::shared_ptr<RTCDataChannelNative>> remoteChannels;
    QHash<QString, QStringList> messages;
    QList<TrackPtr> remoteTracks;
    QList<QPair<PeerConnectionPtr, QVariantMap>> pending;
    std::optional<PeerConnectionState> callerState, calleeState;
    std::vector<float> received;
    QString remoteTrack;
    QElapsedTimer timer;
    qint64 connectedAfterMs = 0;
};

TEST_F(Loopback, ConnectsCarriesTheToneAndBothDataChannels) {
    connect();
    if (HasFatalFailure())
        return;

    // Audio: the test tone arrives with its pitch.
    ASSERT_TRUE(waitUntil([&] { return received.size() > 48000 / 2; }, 8000));
    const std::vector<float> tail(received.end() - 4800, received.end());
    EXPECT_NEAR(pitchOf(tail, 48000), kToneHz, 10.0);
    EXPECT_GT(rmsOf(tail), 0.05);
    ASSERT_FALSE(remoteTracks.isEmpty());
    EXPECT_EQ(remoteTracks.first()->kind, "audio");

    // Data channels: both kinds open on the far side and keep the order.
    ASSERT_TRUE(waitUntil([&] { return remoteChannels.size() == 2 && reliable->state() == DataChannelState::open &&
                                       lossy->state() == DataChannelState::open; },
                          8000));
    QStringList sent;
    for (int i = 0; i < 20; ++i) {
        sent << QString::number(i);
        run(reliable->send({QString::number(i)}));
        run(lossy->send({QByteArray::number(i)}));
    }
    ASSERT_TRUE(waitUntil([&] { return messages["reliable"].size() == 20 && messages["lossy"].size() == 20; }, 8000));
    EXPECT_EQ(messages["reliable"], sent);
    EXPECT_EQ(messages["lossy"], sent);

    // Statistics: both directions of RTP under their W3C names.
    const auto hasType = [](const QList<StatsReport>& reports, const char* type) {
        return std::any_of(reports.begin(), reports.end(), [&](const StatsReport& r) { return r.type == type; });
    };
    const QList<StatsReport> sentStats = run(caller->getStats());
    const QList<StatsReport> receivedStats = run(callee->getStats());
    EXPECT_TRUE(hasType(sentStats, "outbound-rtp"));
    EXPECT_TRUE(hasType(sentStats, "media-source"));
    EXPECT_TRUE(hasType(receivedStats, "inbound-rtp"));
    for (const StatsReport& r : receivedStats) {
        if (r.type == "inbound-rtp") {
            EXPECT_GT(r.values.value("packetsReceived").toLongLong(), 0);
        }
    }
    // The level meters of both ends hear the tone, the receiver's after the track's gain.
    const auto levelIn = [](const QList<StatsReport>& reports, const char* type) {
        for (const StatsReport& r : reports)
            if (r.type == type && r.values.contains("audioLevel"))
                return r.values.value("audioLevel").toDouble();
        return -1.0;
    };
    EXPECT_GT(levelIn(sentStats, "media-source"), 0.01);
    EXPECT_GT(levelIn(receivedStats, "inbound-rtp"), 0.01);

    // Gain 0 on the received track silences it: what was already on its way plays out first, longer
    // on a loaded machine, and then a tenth of a second of what comes is silent.
    run(NativeAudioManagement::setVolume(remoteTracks.first(), 0.0));
    received.clear();
    EXPECT_TRUE(waitUntil(
        [&] {
            return received.size() > 4800 &&
                   rmsOf(std::vector<float>(received.end() - 4800, received.end())) < 0.001;
        },
        5000));
    const double silencedLevel = levelIn(run(callee->getStats()), "inbound-rtp");
    EXPECT_GE(silencedLevel, 0);
    EXPECT_LT(silencedLevel, 0.001);

    if (qEnvironmentVariableIsSet("RTCWEAVE_BENCH")) {
        run(NativeAudioManagement::setVolume(remoteTracks.first(), 1.0));
        local->audioTracks.first()->setEnabled(false);
        waitUntil([&] { return false; }, 1000);
        received.clear();
        QElapsedTimer latency;
        latency.start();
        local->audioTracks.first()->setEnabled(true);
        waitUntil([&] {
            return received.size() >= 480 && rmsOf(std::vector<float>(received.end() - 480, received.end())) > 0.05;
        }, 3000);
        std::printf("[bench] one-way audio latency about %lld ms\n", static_cast<long long>(latency.elapsed()));
        std::clock_t before = std::clock();
        waitUntil([&] { return false; }, 3000);
        std::printf("[bench] CPU per peer %.1f%%\n", 100.0 * double(std::clock() - before) / CLOCKS_PER_SEC / 3.0 / 2.0);
    }
    std::printf("[bench] connected after %lld ms\n", static_cast<long long>(connectedAfterMs));
}

// With discontinuous transmission on, as the app publishes its microphone, one that is off or
// hears only silence sends next to no packets.
TEST_F(Loopback, AMicrophoneThatIsOffOrSilentSendsNextToNoAudio) {
    connect();
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(waitUntil([&] { return received.size() > 48000 / 2; }, 8000));
    const auto packetsSent = [&] {
        for (const StatsReport& r : run(caller->getStats()))
            if (r.type == "outbound-rtp")
                return r.values.value("packetsSent").toLongLong();
        return qint64(-1);
    };
    // Packets sent in a second, after what was on its way when the microphone changed.
    const auto sentInASecond = [&] {
        waitUntil([] { return false; }, 300);
        const qint64 before = packetsSent();
        waitUntil([] { return false; }, 1000);
        return packetsSent() - before;
    };
    // A live microphone sends a packet for every Opus frame.
    const qint64 live = sentInASecond();
    EXPECT_GE(live, 1000 / native::kOpusFrameMs * 8 / 10);

    const QList<SenderPtr> senders = run(caller->getSenders());
    ASSERT_EQ(senders.size(), 1);
    RtpParameters parameters = senders.first()->parameters;
    ASSERT_FALSE(parameters.encodings.isEmpty());
    parameters.encodings.first().dtx = true;
    run(senders.first()->setParameters(parameters));
    const TrackPtr microphone = local->audioTracks.first();
    // Opus only refreshes its comfort noise now and then (every 20 frames).
    microphone->setEnabled(false);
    EXPECT_LT(sentInASecond(), live / 10) << "off";
    microphone->setEnabled(true);
    run(NativeAudioManagement::setVolume(microphone, 0.0));
    EXPECT_LT(sentInASecond(), live / 10) << "silent";
}

// With discontinuous transmission on, a muted microphone is not encoded at all once its last
// sound has faded out: not one packet goes, and unmuted it is heard again. Without it every frame
// is sent, muted or not.
TEST_F(Loopback, AMutedMicrophoneSendsNoPacketAtAllWithDiscontinuousTransmissionOnly) {
    connect();
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(waitUntil([&] { return received.size() > 48000 / 2; }, 8000));
    const auto packetsSent = [&] {
        for (const StatsReport& r : run(caller->getStats()))
            if (r.type == "outbound-rtp")
                return r.values.value("packetsSent").toLongLong();
        return qint64(-1);
    };
    // Packets sent in a second, once the sound before has faded out and left.
    const auto sentInASecond = [&] {
        waitUntil([] { return false; }, 800);
        const qint64 before = packetsSent();
        waitUntil([] { return false; }, 1000);
        return packetsSent() - before;
    };
    const auto toneHeard = [&] {
        received.clear();
        return waitUntil(
            [&] {
                return received.size() >= 4800 &&
                       rmsOf(std::vector<float>(received.end() - 480, received.end())) > 0.05;
            },
            5000);
    };
    const QList<SenderPtr> senders = run(caller->getSenders());
    ASSERT_EQ(senders.size(), 1);
    const TrackPtr microphone = local->audioTracks.first();
    for (const bool dtx : {true, false}) {
        SCOPED_TRACE(dtx ? "discontinuous" : "continuous");
        RtpParameters parameters = senders.first()->parameters;
        ASSERT_FALSE(parameters.encodings.isEmpty());
        parameters.encodings.first().dtx = dtx;
        run(senders.first()->setParameters(parameters));
        microphone->setEnabled(false);
        if (dtx)
            EXPECT_EQ(sentInASecond(), 0);
        else
            EXPECT_GE(sentInASecond(), 1000 / native::kOpusFrameMs * 8 / 10);
        microphone->setEnabled(true);
        EXPECT_TRUE(toneHeard());
    }
}

// A media server's subscriber connection: the data channels' section first, then a section for
// each track as it is published. A video section offered while the audio one plays joins the
// bundle (the answer has one certificate) and its track arrives.
TEST_F(Loopback, AVideoSectionOfferedWhileAudioPlaysJoinsTheBundle) {
    caller = run(RTCPeerConnectionNative::create(loopbackConfiguration()));
    callee = run(RTCPeerConnectionNative::create(loopbackConfiguration()));
    reliable = run(caller->createDataChannel("_reliable", DataChannelInit{true, -1, -1}));
    callee->onTrack = [this](const TrackEvent& event) { remoteTracks << event.track; };
    caller->onIceCandidate = [this](const QVariantMap& c) { pending << qMakePair(callee, c); };
    callee->onIceCandidate = [this](const QVariantMap& c) { pending << qMakePair(caller, c); };
    const auto negotiate = [&] {
        const SessionDescription offer = run(caller->createOffer());
        run(caller->setLocalDescription(offer));
        run(callee->setRemoteDescription(offer));
        const SessionDescription answer = run(callee->createAnswer());
        run(callee->setLocalDescription(answer));
        run(caller->setRemoteDescription(answer));
        return answer;
    };
    const auto arrived = [&](const char* kind) {
        return std::any_of(remoteTracks.begin(), remoteTracks.end(),
                           [&](const TrackPtr& t) { return t->kind == kind; });
    };
    negotiate();
    local = run(MediaDeviceNative::instance().getUserMedia({{"audio", true}, {"video", true}}));
    run(caller->addTrack(local->audioTracks.first(), local));
    negotiate();
    ASSERT_TRUE(waitUntil(
        [&] {
            relayCandidates();
            return arrived("audio");
        },
        10000));

    run(caller->addTrack(local->videoTracks.first(), local));
    SessionDescription answer;
    ASSERT_NO_THROW(answer = negotiate());
    const qsizetype video = answer.sdp.indexOf(QStringLiteral("m=video "));
    ASSERT_GE(video, 0) << answer.sdp.toStdString();
    EXPECT_FALSE(answer.sdp.mid(video).startsWith(QStringLiteral("m=video 0 "))) << answer.sdp.toStdString();
    const QRegularExpression fingerprint(QStringLiteral("a=fingerprint:([^\\r]*)"));
    QSet<QString> fingerprints;
    for (auto found = fingerprint.globalMatch(answer.sdp); found.hasNext();)
        fingerprints.insert(found.next().captured(1));
    EXPECT_EQ(fingerprints.size(), 1) << answer.sdp.toStdString();
    EXPECT_TRUE(waitUntil(
        [&] {
            relayCandidates();
            return arrived("video");
        },
        10000));
}

// Voice isolation is the engine's noise suppression on the sent microphone: a steady tone is
// what it removes, so the far side hears it much quieter while isolation is on, with either
// backend, and as before once it is off again.
TEST_F(Loopback, VoiceIsolationQuietsSteadySoundOnTheWay) {
    connect();
    if (HasFatalFailure())
        return;
    // Two seconds of received audio, measured at their end: sound still in flight from before a
    // switch (more of it on a loaded machine) has passed by then.
    const auto levelAfterTwoSeconds = [&] {
        received.clear();
        EXPECT_TRUE(waitUntil([&] { return received.size() > 96000; }, 12000));
        return received.size() < 4800 ? 0.0 : rmsOf(std::vector<float>(received.end() - 4800, received.end()));
    };
    const double plain = levelAfterTwoSeconds();
    ASSERT_GT(plain, 0.05);
    for (const auto backend : {quietmere::QuietmereBackend::rnnoise, quietmere::QuietmereBackend::rnnoiseZephrel}) {
        SCOPED_TRACE(quietmere::backendText(backend).toStdString());
        run(QuietmereNativeAudio::enable(backend));
        EXPECT_LT(levelAfterTwoSeconds(), plain * 0.3);
    }
    run(QuietmereNativeAudio::disable());
    EXPECT_GT(levelAfterTwoSeconds(), plain * 0.7);
}

} // namespace

// The other side writes the description: one that names tens of thousands of media sections,
// or that is many megabytes long, is refused before the engine works through it, and the
// connection still takes a sound one.
TEST_F(Loopback, AnAbsurdDescriptionIsRefusedAndTheConnectionGoesOn) {
    const SessionDescription offer = toneOffer();
    const QString head = offer.sdp.left(offer.sdp.indexOf(QLatin1String("m=")));
    QString manySections = head;
    for (int i = 0; i < 10000; ++i)
        manySections += QStringLiteral("m=audio 9 UDP/TLS/RTP/SAVPF 111\r\nc=IN IP4 0.0.0.0\r\na=mid:%1\r\n").arg(i);
    const QString tooLong = offer.sdp + QStringLiteral("a=x-padding:") + QString(2 * 1024 * 1024, u'x') + "\r\n";
    for (const QString& hostile : {manySections, tooLong})
        EXPECT_ANY_THROW(run(callee->setRemoteDescription(SessionDescription{hostile, "offer"})));
    run(callee->setRemoteDescription(offer));
    EXPECT_FALSE(run(callee->createAnswer()).sdp.isEmpty());
}

// The media kinds of a description are those of its sections: a value that spells out
// "m=audio" a hundred thousand times within the size bound adds no receiving transceivers
// (each would keep the engine busy a while, minutes for all of them).
TEST_F(Loopback, MediaNamedInsideAValueAddNoSections) {
    const SessionDescription offer = toneOffer();
    QString padded = offer.sdp + QStringLiteral("a=x-note:");
    for (int i = 0; i < 100000; ++i)
        padded += QStringLiteral("m=audio ");
    padded += QStringLiteral("\r\n");
    run(callee->setRemoteDescription(SessionDescription{padded, "offer"}));
    EXPECT_EQ(run(callee->createAnswer()).sdp.count(QStringLiteral("\r\nm=")), 1);
}
