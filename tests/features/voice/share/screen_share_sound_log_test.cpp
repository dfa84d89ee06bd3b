#include "core/utils/clock.h"
#include "core/utils/debug_print.h"
#include "features/voice/services/share/screen_share_watch_logs.h"
#include "features/voice/widgets/share/screen_share_fullscreen.h"
#include "rtcweave/media_device_native.h"
#include "rtcweave/rtp_handles.h"
#include "tests/features/voice/share/share_room_fixture.h"

#include <QRegularExpression>

using namespace belmiq;
using belmiq::testing::awaitTask;
using belmiq::testing::waitUntil;

namespace {

// Ada shares her screen with its sound, with the share log on; bob watches.
class ScreenShareSoundLogTest : public belmiq::testing::ShareRoomFixture {
protected:
    void SetUp() override {
        qputenv("BELMIQ_SHARE_LOG", "1");
        ShareRoomFixture::SetUp();
    }
    void TearDown() override {
        ShareRoomFixture::TearDown();
        qunsetenv("BELMIQ_SHARE_LOG");
    }

    // The ssrc of the one outbound-rtp report of ada's sender of `source`.
    std::optional<uint> sentByAda(RoomTrackSource source) {
        const rtcweave::SenderPtr sender = awaitTask(ada.publishedSender(source));
        if (!sender)
            return std::nullopt;
        std::optional<uint> ssrc;
        for (const rtcweave::StatsReport& report : awaitTask(sender->getStats()))
            if (report.type == u"outbound-rtp") {
                if (ssrc)
                    return std::nullopt;
                ssrc = report.values.value("ssrc").toUInt();
            }
        return ssrc;
    }
};

// Bob's full-screen viewer of ada's share writes the watching side's log (the video's line every
// five seconds, from its own receiver; this engine reports no decoded size or frames there), and ada's share
// logs its sound beside her microphone, each read from its own sender. (The received sound's line and the
// receivers' separation are checked on the engine alone: on this double a track published after another does
// not always reach the viewer.)
TEST_F(ScreenShareSoundLogTest, TheViewerLogsTheSharesVideoAndTheSharerItsSoundBesideTheMicrophone) {
    DebugPrintCapture log;
    ScreenShareSession& session = makeShare();
    awaitTask(session.toggle());
    ASSERT_TRUE(session.sharing()) << notices.join(u'\n').toStdString();
    ASSERT_TRUE(waitUntil([&] { return adasShareAtBob() && bob.remoteTrack(adaId, adasShareAtBob()->sid); },
                          kCarriedMs));

    ManualClock clock;
    ScreenShareFullscreen viewer(&bob, adaId, adasShareAtBob()->sid, QStringLiteral("Ada"),
                                 ScreenShareSession::shareStream(bob, adaId, adasShareAtBob()->sid, nullptr),
                                 &clock);
    ASSERT_TRUE(viewer.watchLogs() && viewer.watchLogs()->running());
    const QRegularExpression video(
        QStringLiteral(R"(^\[ScreenShare\] viewer \d+x\d+ \d+fps decoded \d+/s dropped [\d.]+ .*$)"));
    const auto videoLines = [&] {
        QStringList lines;
        for (const QString& line : log.lines())
            if (video.match(line).hasMatch())
                lines << line;
        return lines;
    };
    for (int period = 0; period < 6 && videoLines().isEmpty(); ++period) {
        clock.advance(ScreenShareWatchLogs::kVideoIntervalMs);
        waitUntil([&] { return !videoLines().isEmpty(); }, 3000);
    }
    EXPECT_FALSE(videoLines().isEmpty()) << log.lines().join(u'\n').toStdString();

    const rtcweave::StreamPtr microphone =
        awaitTask(rtcweave::MediaDeviceNative::instance().getUserMedia({{"audio", true}, {"video", false}}));
    awaitTask(ada.publishTrack(microphone->audioTracks.first(), microphone, RoomTrackSource::microphone,
                               QStringLiteral("microphone")));
    std::optional<uint> sentSound, sentMic;
    ASSERT_TRUE(waitUntil(
        [&] {
            return (sentSound = sentByAda(RoomTrackSource::screenShareAudio)) &&
                   (sentMic = sentByAda(RoomTrackSource::microphone));
        },
        10000))
        << "one stream each";
    EXPECT_NE(*sentSound, *sentMic);
    const auto besideMic = [&] {
        return log.lines()
            .filter(QStringLiteral("[ShareAudio] share "))
            .filter(QStringLiteral(" | mic "))
            .size();
    };
    EXPECT_TRUE(waitUntil([&] { return besideMic() >= 2; }, 10000)) << log.lines().join(u'\n').toStdString();
}

// With the share log off, watching runs no sound sampling at all.
TEST(ScreenShareSoundLogOffTest, WatchingWithTheLogOffSamplesNothing) {
    qunsetenv("BELMIQ_SHARE_LOG");
    ManualClock clock;
    RoomClient room;
    ScreenShareWatchLogs sampler(&room, &clock);
    EXPECT_FALSE(sampler.running());
}

} // namespace
