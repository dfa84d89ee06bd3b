#include "engine_run.h"
#include "rtcweave/media_device_native.h"
#include "rtcweave/native/gst_webrtc_engine.h"
#include "rtcweave/peer_connection_native.h"
#include "rtcweave/web_rtc.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace rtcweave;

namespace {

template <typename Task> auto runOnTheEngine(Task task) {
    return rtcweave::testing::runOnEngine(std::move(task));
}

// What the engine writes into its descriptions for a media server on the other end: a sender
// that offers the microphone and the camera, and a receiver that answers.
class SessionDescriptions : public ::testing::Test {
protected:
    SessionDescriptions()
        : engine(native::EngineOptions{true, true, 440.0, "fakesink"}) {
        WebRTC::resetForTesting();
        const QVariantMap configuration{{"iceServers", QVariantList()}, {"sdpSemantics", "unified-plan"}};
        sender = runOnTheEngine(RTCPeerConnectionNative::create(configuration));
        receiver = runOnTheEngine(RTCPeerConnectionNative::create(configuration));
    }
    ~SessionDescriptions() override {
        for (const PeerConnectionPtr& connection : {sender, receiver})
            runOnTheEngine(connection->dispose());
        WebRTC::resetForTesting();
    }

    // The sender's offer of a tone and a test pattern.
    SessionDescription offerOfBoth() {
        local =
            runOnTheEngine(MediaDeviceNative::instance().getUserMedia({{"audio", true}, {"video", true}}));
        for (const TrackPtr& track : local->getTracks())
            runOnTheEngine(sender->addTrack(track, local));
        return runOnTheEngine(sender->createOffer());
    }
    // The media section of `kind` in `sdp`, from its m= line to the next.
    static QString sectionOf(const QString& sdp, const QString& kind) {
        const qsizetype start = sdp.indexOf(QStringLiteral("m=") + kind);
        if (start < 0)
            return {};
        const qsizetype end = sdp.indexOf(QStringLiteral("\r\nm="), start);
        return sdp.mid(start, end < 0 ? -1 : end - start);
    }

    native::GstWebRtcEngine engine;
    PeerConnectionPtr sender, receiver;
    StreamPtr local;
};

// A media server binds the RTP of each section to the track announced with that id: the offer
// must carry the sender's own track ids, not names of the engine's making.
TEST_F(SessionDescriptions, AnOfferNamesEachSentTrackByTheIdItWasAnnouncedWith) {
    const SessionDescription offer = offerOfBoth();
    ASSERT_EQ(local->getTracks().size(), 2);
    for (const TrackPtr& track : local->getTracks()) {
        SCOPED_TRACE(track->kind.toStdString());
        const QString section = sectionOf(offer.sdp, track->kind);
        ASSERT_FALSE(section.isEmpty()) << offer.sdp.toStdString();
        EXPECT_TRUE(section.split(QStringLiteral("\r\n"))
                        .contains(QStringLiteral("a=msid:") + local->id + ' ' + track->id))
            << section.toStdString();
        const QRegularExpression source(QStringLiteral("a=ssrc:\\d+ msid:(\\S+) (\\S+)"));
        const QRegularExpressionMatch named = source.match(section);
        ASSERT_TRUE(named.hasMatch()) << section.toStdString();
        EXPECT_EQ(named.captured(1), local->id);
        EXPECT_EQ(named.captured(2), track->id);
    }
    // The engine takes its own edited offer, and the far side reads the ids from it.
    runOnTheEngine(sender->setLocalDescription(offer));
    runOnTheEngine(receiver->setRemoteDescription(offer));
    EXPECT_FALSE(runOnTheEngine(receiver->createAnswer()).sdp.isEmpty());
}

// A media server marks a speaker by the level each sound packet carries, refers its congestion
// feedback to transport-wide sequence numbers and binds a source to its section by the mid: each
// sent section declares those extensions, under one id across the bundle, and Opus with its two
// channels.
TEST_F(SessionDescriptions, AnOfferDeclaresTheHeaderExtensionsAServerReads) {
    const SessionDescription offer = offerOfBoth();
    const struct {
        const char* kind;
        QStringList lines;
    } cases[] = {
        {"audio",
         {"a=extmap:1 urn:ietf:params:rtp-hdrext:ssrc-audio-level vad=off",
          "a=extmap:3 http://www.ietf.org/id/draft-holmer-rmcat-transport-wide-cc-extensions-01",
          "a=extmap:4 urn:ietf:params:rtp-hdrext:sdes:mid", "a=rtcp-fb:111 transport-cc",
          "a=rtpmap:111 OPUS/48000/2"}},
        {"video",
         {"a=extmap:3 http://www.ietf.org/id/draft-holmer-rmcat-transport-wide-cc-extensions-01",
          "a=extmap:4 urn:ietf:params:rtp-hdrext:sdes:mid", "a=rtcp-fb:96 transport-cc"}},
    };
    for (const auto& expected : cases) {
        SCOPED_TRACE(expected.kind);
        const QStringList section = sectionOf(offer.sdp, expected.kind).split(QStringLiteral("\r\n"));
        for (const QString& line : expected.lines)
            EXPECT_TRUE(section.contains(line)) << line.toStdString() << "\n"
                                                << section.join('\n').toStdString();
    }
    EXPECT_FALSE(sectionOf(offer.sdp, "video").contains(QStringLiteral("ssrc-audio-level")));
}

// A capture swapped into a running sender goes out under the track the server was told of, and
// the sender reports the new track as its own; a sound track is not swapped.
TEST_F(SessionDescriptions, ASwappedCaptureKeepsTheAnnouncedTrack) {
    runOnTheEngine(sender->setLocalDescription(offerOfBoth()));
    const TrackPtr firstVideo = local->videoTracks.first();
    const StreamPtr next = runOnTheEngine(MediaDeviceNative::instance().getDisplayMedia({{"video", true}}));
    const TrackPtr swapped = next->videoTracks.first();
    SenderPtr videoSender, audioSender;
    for (const SenderPtr& s : runOnTheEngine(sender->getSenders()))
        (s->track && s->track->kind == u"video" ? videoSender : audioSender) = s;
    ASSERT_TRUE(videoSender && audioSender);
    runOnTheEngine(videoSender->replaceTrack(swapped));

    QStringList sentIds;
    for (const SenderPtr& s : runOnTheEngine(sender->getSenders()))
        sentIds << s->track->id;
    EXPECT_TRUE(sentIds.contains(swapped->id)) << sentIds.join(u' ').toStdString();
    EXPECT_FALSE(sentIds.contains(firstVideo->id));
    const SessionDescription again = runOnTheEngine(sender->createOffer());
    EXPECT_TRUE(sectionOf(again.sdp, "video").contains(QStringLiteral("a=msid:") + local->id + ' ' + firstVideo->id))
        << sectionOf(again.sdp, "video").toStdString();
    EXPECT_THROW(runOnTheEngine(audioSender->replaceTrack(swapped)), std::exception);
}

// A server forwards video in the codec its publisher chose; the engine answers every codec it
// can play instead of refusing all but one.
TEST_F(SessionDescriptions, AVideoOfferInAnyPlayedCodecIsAccepted) {
    local = runOnTheEngine(MediaDeviceNative::instance().getUserMedia({{"audio", false}, {"video", true}}));
    const TransceiverPtr camera =
        runOnTheEngine(sender->addTransceiver(local->videoTracks.first(), "video", {}));
    runOnTheEngine(
        camera->setCodecPreferences({RtpCodecCapability{std::nullopt, 90000, "video/VP8", std::nullopt}}));
    const SessionDescription vp8 = runOnTheEngine(sender->createOffer());
    for (const char* codec : {"VP8", "VP9", "H264"}) {
        SCOPED_TRACE(codec);
        SessionDescription offer = vp8;
        offer.sdp.replace(QStringLiteral("VP8/90000"), QString::fromLatin1(codec) + QStringLiteral("/90000"));
        const PeerConnectionPtr answering = runOnTheEngine(RTCPeerConnectionNative::create(
            QVariantMap{{"iceServers", QVariantList()}, {"sdpSemantics", "unified-plan"}}));
        runOnTheEngine(answering->setRemoteDescription(offer));
        const QString video =
            sectionOf(runOnTheEngine(answering->createAnswer()).sdp, QStringLiteral("video"));
        EXPECT_FALSE(video.startsWith(QStringLiteral("m=video 0 "))) << video.toStdString();
        EXPECT_TRUE(video.contains(QString::fromLatin1(codec) + QStringLiteral("/90000")))
            << video.toStdString();
        runOnTheEngine(answering->dispose());
    }
}

} // namespace
