/*
 * Checks the path of a watched screen share's quality figures, from running receiver totals to the
 * text a viewer reads and the summaries the sharer stores. The first tests feed hand-made numbers
 * to the tracker, badge, inbox and stats log, which compare each call with the one before, so the
 * order of calls is part of what is tested. The last two run a share between two room clients, ada
 * sharing and bob watching. Those wait for asynchronous room events with waitUntil, and the
 * reporting test also steps a manual clock so that samples can be counted exactly.
 */
#include "core/livekit/room_media_session.h"
#include "core/utils/clock.h"
#include "features/voice/services/share/screen_share_viewer_reports.h"
#include "features/voice/services/share/screen_share_viewer_status.h"
#include "features/voice/services/share/screen_share_watcher.h"
#include "features/voice/widgets/share/screen_share_fullscreen.h"
#include "features/voice/widgets/share/screen_share_quality_badge.h"
#include "features/voice/widgets/share/screen_share_renderer.h"
#include "rtcweave/rtc_video_renderer.h"
#include "rtcweave/rtp_handles.h"
#include "tests/features/voice/share/share_room_fixture.h"

using namespace belmiq;
using belmiq::testing::awaitTask;
using belmiq::testing::waitUntil;

namespace {

// Layers run from largest to smallest, each as width, height and bits per second. The first
// entry's 4000000 is the 4000 kbps that the climbing cases are measured against.
const QList<ScreenShareLayerInfo> kDeclared1080{
    {1920, 1080, 4000000}, {960, 540, 1400000}, {480, 270, 600000}};

// Two things make a status climb. A picture smaller than the largest declared layer is enough
// alone, so 540p climbs even at 9000 kbps. At full size the rate decides: 1500 after 1000 is
// growing and below 2800 (0.7 x 4000), so it climbs, while 3400, 85 % of the declared rate, ends
// the climb although it still grew.
TEST(ScreenShareViewerStatusTest, ClimbsWhileBelowTheSharersLayers) {
    struct Step {
        double kbps;
        int width, height;
        bool climbing;
    };
    struct Case {
        const char* name;
        QList<Step> steps;
    };
    // In the last case the jump from 1000 to 2000 starts the climb. The two flat samples after it
    // keep the flag, and the third flat one clears it.
    const Case cases[] = {
        {"a 1080p share received at 540p climbs whatever the rate",
         {{1000, 960, 540, true}, {9000, 960, 540, true}}},
        // 3000 is not below 0.7 x 4000, but it still grew by 2 %: climbing keeps its value.
        {"rising towards the declared rate",
         {{1000, 1920, 1080, false},
          {1500, 1920, 1080, true},
          {2500, 1920, 1080, true},
          {3000, 1920, 1080, true},
          {3400, 1920, 1080, false}}},
        {"stuck at half the rate stops after three slow samples",
         {{1000, 1920, 1080, false},
          {2000, 1920, 1080, true},
          {2000, 1920, 1080, true},
          {2000, 1920, 1080, true},
          {2000, 1920, 1080, false}}},
    };
    for (const Case& c : cases) {
        // Each case needs its own tracker, because the byte count, last rate and climbing flag
        // carry over between calls.
        ScreenShareViewerStatusTracker tracker;
        double bytes = 0;
        // The first sample only sets the byte count.
        EXPECT_FALSE(
            tracker.next(bytes, std::nullopt, 30, 1920, 1080, kDeclared1080, 1920, 1080, std::nullopt));
        for (const Step& step : c.steps) {
            // The tracker takes a running total, not a rate, so each step adds one second's worth
            // of bytes: 1000 kbps adds 125000. Getting the same kbps back relies on one call
            // standing for one second.
            bytes += step.kbps * 1000 / 8;
            const auto status = tracker.next(bytes, std::nullopt, 30, step.width, step.height, kDeclared1080,
                                             1920, 1080, std::nullopt);
            ASSERT_TRUE(status) << c.name;
            EXPECT_EQ(status->kbps, int(step.kbps)) << c.name;
            EXPECT_EQ(status->climbing, step.climbing) << c.name << " at " << step.kbps;
        }
    }
    ScreenShareViewerStatusTracker tracker;
    // This call uses up the first sample, which gives no status whatever it holds. The empty
    // result of the next call is then due to the zero width alone.
    tracker.next(0, std::nullopt, 30, 0, 0, {}, {}, {}, std::nullopt);
    EXPECT_FALSE(tracker.next(1000, std::nullopt, 30, 0, 720, {}, {}, {}, std::nullopt)) << "no picture yet";
}

TEST(ScreenShareViewerStatusTest, LabelsReportAndUnevenness) {
    ScreenShareViewerStatus status;
    status.width = 1080;
    status.height = 1920;
    status.fps = 30;
    status.kbps = 5000;
    // The picture is portrait, 1080 wide and 1920 high, so the label has to come from the shorter
    // side rather than from the height.
    EXPECT_EQ(status.resolutionLabel(), QStringLiteral("1080p"));
    EXPECT_EQ(status.summary(), QStringLiteral("1080p · 30 fps · 5.0 Mbps"));
    status.kbps = 999;
    EXPECT_EQ(status.bitrateLabel(), QStringLiteral("999 kbps"));
    EXPECT_EQ(status.report(), QStringLiteral("1080x1920 30fps 999kbps"));
    EXPECT_FALSE(status.uneven());

    // Flows hold running totals, and the smoothness is worked out from their differences: 30 more
    // frames over 1.0 s of delay give a mean gap of 33.33 ms.
    ScreenShareViewerFlow before, after;
    before.framesDecoded = 100;
    after.framesDecoded = 130;
    after.totalInterFrameDelay = 1.0;           // 33.3 ms a frame
    after.totalSquaredInterFrameDelay = 0.0355; // spread sqrt(0.0355/30 - 0.0333^2) = 8.4 ms
    after.freezeCount = 0;
    after.framesDropped = 2;
    status.smoothness = ScreenShareViewerSmoothness::between(before, after);
    ASSERT_TRUE(status.smoothness);
    EXPECT_NEAR(status.smoothness->gapMeanMs, 33.33, 0.01);
    EXPECT_GT(status.smoothness->gapSpreadMs, 8);
    EXPECT_TRUE(status.uneven()) << "a spread above 8 ms without a render reading";
    status.climbing = true;
    EXPECT_TRUE(status.report().startsWith(QStringLiteral("1080x1920 30fps 999kbps climbing gaps 33.3±")));
    // There is no smoothness without an earlier flow, nor between equal flows, where zero new
    // frames would leave nothing to divide by.
    EXPECT_FALSE(ScreenShareViewerSmoothness::between(std::nullopt, after));
    EXPECT_FALSE(ScreenShareViewerSmoothness::between(after, after));

    // 4 skipped and 1 repeated of 100 is even; one more is not.
    ScreenShareRenderReading render{100, 95, 4, 1, 60, 16.7, 1.2, 0.8};
    EXPECT_FALSE(render.uneven());
    render.repeated = 2;
    EXPECT_TRUE(render.uneven());
    // Report values may arrive as numbers or as text, so "9" reads as 9. The unreadable pullGapMs
    // does not spoil the other fields.
    EXPECT_EQ(
        ScreenShareRenderReading::fromReportValues({{"in", 10}, {"shown", "9"}, {"pullGapMs", "x"}}).shown,
        9);
}

TEST(ScreenShareQualityBadgeTest, LinesOfClimbingAndUnevenStatuses) {
    ScreenShareViewerStatus status;
    status.width = 1920;
    status.height = 1080;
    status.fps = 30;
    status.kbps = 4200;
    status.climbing = true;
    EXPECT_EQ(ScreenShareQualityBadge::firstLine(status),
              QStringLiteral("Improving quality · 1080p · 30 fps · 4.2 Mbps"));

    // A freeze with an even renderer: the gaps come from the smoothness.
    status.smoothness = ScreenShareViewerSmoothness{33.4, 12.2, 2, 400, 0};
    // One skipped and one repeated frame of 100 stay within the limit of five, so the renderer
    // itself counts as even here.
    status.render = ScreenShareRenderReading{100, 98, 1, 1, 60, 16.7, 1, 1};
    EXPECT_TRUE(status.uneven());
    EXPECT_EQ(ScreenShareQualityBadge::unevenLine(status),
              QStringLiteral("Uneven frames: 33 ± 12 ms · 2 freezes"));
    // An uneven renderer lists only what it counted.
    status.smoothness->freezes = 0;
    status.render = ScreenShareRenderReading{100, 94, 6, 0, 60, 16.7, 1, 1};
    EXPECT_EQ(ScreenShareQualityBadge::unevenLine(status), QStringLiteral("Uneven frames: 6 skipped"));

    ScreenShareQualityBadge badge;
    badge.setStatus(std::nullopt);
    EXPECT_TRUE(badge.isHidden());
    badge.setStatus(status);
    EXPECT_FALSE(badge.isHidden());
    EXPECT_GT(badge.height(), badge.fontMetrics().height() + 12) << "two lines while uneven";
}

TEST(ScreenShareViewerReportsTest, TheSharerKeepsBoundedSummariesAndLogsSafeText) {
    ScreenShareViewerInbox inbox;
    const auto packet = [](const QString& from, const QByteArray& payload) {
        return RoomDataPacket{payload, from, QString::fromLatin1(kScreenShareMetricsTopic), true};
    };
    // The second argument says whether a share is running. Without one, even a well-formed summary
    // is dropped.
    inbox.take(packet("v0", R"({"seconds": 14})"), false);
    EXPECT_TRUE(inbox.viewers().isEmpty()) << "no share runs";
    // Nine senders meet a limit of eight, so the last newcomer is turned away. The unknown key
    // "evil" must not be stored with the keys that are kept.
    for (int i = 0; i < 9; ++i)
        inbox.take(
            packet(QStringLiteral("v%1").arg(i), R"({"seconds": 14, "kbps": {"mean": 900}, "evil": "x"})"),
            true);
    ASSERT_EQ(inbox.viewers().size(), ScreenShareViewerInbox::kMaxViewers);
    EXPECT_FALSE(inbox.viewers().first().second.contains("evil"));
    // A known viewer is updated even when the list is full; junk is dropped.
    inbox.take(packet("v0", R"({"seconds": 29})"), true);
    EXPECT_EQ(inbox.viewers().first().second["seconds"], 29);
    for (const QByteArray& junk :
         {QByteArray("[1]"), QByteArray("not json"), QByteArray(R"({"seconds": -1})")})
        inbox.take(packet("v1", junk), true);
    // An array, broken JSON and a negative duration each leave the earlier summary of v1 as it
    // was, instead of clearing or replacing it.
    EXPECT_EQ(inbox.viewers()[1].second["seconds"], 14);
    inbox.take(packet("", R"({"seconds": 1})"), true);
    EXPECT_EQ(inbox.viewers().size(), 8);

    // 4096 bytes are read, 4097 are not.
    const auto padded = [](qsizetype size) {
        QByteArray body = R"({"seconds": 44, "platform": "linux", "x": ")";
        // The 2 leaves room for the closing quote and brace, so the body is valid JSON of exactly
        // the asked size and only its length can get it refused.
        body += QByteArray(size - body.size() - 2, 'a') + "\"}";
        return body;
    };
    ScreenShareViewerInbox sized;
    sized.take(packet("a", padded(4096)), true);
    sized.take(packet("b", padded(4097)), true);
    ASSERT_EQ(sized.viewers().size(), 1);
    EXPECT_EQ(sized.viewers().first().first, QStringLiteral("a"));

    struct Case {
        const char* text;
        const char* safe;
    };
    // A raw line break would let a viewer's text start a log line of its own, and U+202E would
    // reverse how the text is displayed. Backslashes are doubled so that a literal one can't be
    // mistaken for an escape.
    for (const Case& c : {Case{"1280x720 30fps 900kbps", "1280x720 30fps 900kbps"},
                          Case{"a\nforged line", "a\\nforged line"}, Case{"tab\there\\", "tab\\there\\\\"},
                          Case{"bell\x07", "bell\\u0007"}, Case{"rtl\u202Eevil", "rtl\\u202eevil"}})
        EXPECT_EQ(ScreenShareViewerInbox::logSafe(QString::fromUtf8(c.text), 512), QString::fromUtf8(c.safe))
            << c.text;
    // The limit applies to the kept text: 512 characters stay and one more is added at the cut,
    // which makes 513.
    EXPECT_EQ(ScreenShareViewerInbox::logSafe(QString(2000, u'x'), 512).size(), 513);
}

// The watching side's video line every five seconds: counts since the line before (from 0 for
// the first), and the smoothness once two flows are known.
TEST(ScreenShareViewerStatsLogTest, EachLineCountsFromTheOneBefore) {
    ScreenShareViewerStatsLog log;
    EXPECT_EQ(log.next(std::nullopt, std::nullopt), std::nullopt) << "no statistics, no line";
    const auto stats = [](QVariant decoded, QVariant dropped) {
        return QVariantMap{{"frameWidth", 1920},       {"frameHeight", "1080"},
                           {"framesPerSecond", 29.6},  {"framesDecoded", decoded},
                           {"framesDropped", dropped}, {"decoderImplementation", "vp8dec"}};
    };
    // Setting the squared sum to delay * delay / decoded describes perfectly even frames. From 150
    // to 300 frames the delay grows by 5 s, so the mean gap is 33.3 ms and the spread about zero.
    const auto flow = [](double decoded, double delay) {
        ScreenShareViewerFlow f;
        f.framesDecoded = decoded;
        f.totalInterFrameDelay = delay;
        f.totalSquaredInterFrameDelay = delay * delay / decoded;
        return f;
    };
    EXPECT_EQ(log.next(stats(150, 2), flow(150, 5)),
              QStringLiteral("[ScreenShare] viewer 1920x1080 30fps decoded 30/s dropped 2 vp8dec"))
        << "the first line counts from nothing; no smoothness without a flow before";
    // Decoded frames are averaged over the five seconds, (302 - 150) / 5 = 30.4, shown as 30.
    // Dropped frames are a plain difference, 2.5 - 2 = 0.5.
    const std::optional<QString> second = log.next(stats(302, 2.5), flow(300, 10));
    ASSERT_TRUE(second);
    EXPECT_TRUE(second->startsWith(
        QStringLiteral("[ScreenShare] viewer 1920x1080 30fps decoded 30/s dropped 0.5 vp8dec gaps ")))
        << second->toStdString();
    // Missing values read as zero and a missing decoder name as empty text, which leaves the
    // trailing space.
    EXPECT_EQ(formatScreenShareReceiverStats({}, std::nullopt),
              QStringLiteral("[ScreenShare] viewer 0x0 0fps decoded 0/s dropped 0 "));
}

using ScreenShareReportsTest = belmiq::testing::ShareRoomFixture;

// Bob watches ada's share: every fifth status reaches her as a line, every fifteenth as a summary.
TEST_F(ScreenShareReportsTest, AViewerReportsOnTheFifthAndFifteenthStatus) {
    ScreenShareSession& session = makeShare();
    awaitTask(session.toggle());
    ASSERT_TRUE(session.sharing()) << notices.join(u'\n').toStdString();
    ASSERT_TRUE(
        waitUntil([&] { return adasShareAtBob() && !adasAnnouncementAtBob().isEmpty(); }, kCarriedMs));
    // A status tells what bob's receiver reports of the picture, once the picture comes.
    const QString sid = adasShareAtBob()->sid;
    // The counts further down need every sample after the first to give a status. Sampling before
    // bob's receiver reports video could shift them.
    ASSERT_TRUE(waitUntil(
        [&] {
            const QList<rtcweave::StatsReport> reports = awaitTask(bob.receivedTrackStats(adaId, sid));
            return std::any_of(reports.begin(), reports.end(), [](const rtcweave::StatsReport& report) {
                return report.type == u"inbound-rtp" &&
                       report.values.value(QStringLiteral("kind")).toString() == u"video";
            });
        },
        kCarriedMs));
    QStringList lines;
    QObject::connect(&ada, &RoomClient::dataReceived, &ada, [&](const RoomDataPacket& packet) {
        if (packet.topic == QLatin1String(kScreenShareViewerTopic)) {
            EXPECT_EQ(packet.senderIdentity, bob.localParticipant().identity);
            lines << QString::fromUtf8(packet.payload);
        }
    });

    // The watcher keeps a pointer to this clock, so the clock is declared first and destroyed
    // last.
    ManualClock clock;
    auto watcher = std::make_unique<ScreenShareWatcher>(
        &bob, adaId, sid, [] { return std::optional(QSize(1280, 720)); }, &clock);
    // Advancing the clock only makes a sample due, and its statistics arrive later. Waiting for
    // the counter to rise keeps one call equal to one sample. A failed ASSERT_TRUE leaves only
    // this lambda, so the test body would carry on after a timeout.
    const auto sampleOnce = [&] {
        const int before = watcher->samples();
        clock.advance(ScreenShareWatcher::kSampleMs);
        ASSERT_TRUE(waitUntil([&] { return watcher->samples() > before; }, 5000));
    };
    // The first sample gives no status; statuses 1 to 4 send nothing.
    for (int i = 0; i < 5; ++i)
        sampleOnce();
    EXPECT_TRUE(lines.isEmpty());
    sampleOnce(); // the fifth status
    ASSERT_TRUE(waitUntil([&] { return lines.size() == 1; }, 5000));
    EXPECT_TRUE(lines.first().startsWith(QStringLiteral("1280x720 "))) << lines.first().toStdString();
    // These nine samples bring statuses 6 to 14. The tenth sends the second line, but no summary
    // may exist yet.
    for (int i = 0; i < 9; ++i)
        sampleOnce();
    EXPECT_TRUE(session.viewers().viewers().isEmpty());
    sampleOnce(); // the fifteenth
    ASSERT_TRUE(waitUntil([&] { return !session.viewers().viewers().isEmpty(); }, 5000));
    // Lines went out at statuses 5, 10 and 15. Nothing waits for the third one here, so it has to
    // arrive no later than the summary awaited above.
    EXPECT_EQ(lines.size(), 3);
    EXPECT_EQ(session.viewers().viewers().first().second["seconds"], 15);

    // Closing the viewer sends the summary so far.
    sampleOnce();
    // Status 16 is due neither a line nor a summary, so the 16 seconds awaited next can only come
    // from destroying the watcher.
    watcher.reset();
    ASSERT_TRUE(waitUntil([&] { return session.viewers().viewers().first().second["seconds"] == 16; }, 5000));
}

// The room lists a share before its picture reaches the watcher, and the watch entry opens the
// viewer then, without the share's stream: the picture shows once it arrives.
TEST_F(ScreenShareReportsTest, AViewerOpenedBeforeThePictureArrivedShowsItOnceItComes) {
    ScreenShareSession& session = makeShare();
    awaitTask(session.toggle());
    ASSERT_TRUE(session.sharing()) << notices.join(u'\n').toStdString();
    // Only the listing of the share is awaited, not its video, so that the viewer can open before
    // any picture is there.
    ASSERT_TRUE(waitUntil([&] { return adasShareAtBob() != nullptr; }, kCarriedMs));
    ScreenShareFullscreen viewer(&bob, adaId, adasShareAtBob()->sid, QStringLiteral("Ada"), nullptr);
    viewer.resize(900, 600);
    // The window must be shown, since isVisible is false for every child of a hidden one and both
    // checks below would lose their meaning.
    viewer.show();
    // A visible renderer may still be blank, so a width above zero is required as well, as the
    // sign that a frame has arrived.
    const auto playing = [&] {
        for (ScreenShareRenderer* picture : viewer.findChildren<ScreenShareRenderer*>())
            if (picture->isVisible() && picture->renderer()->value().width > 0)
                return true;
        return false;
    };
    ASSERT_TRUE(waitUntil(playing, kCarriedMs)) << "the share's picture reaches the open viewer";
    // A share whose stream is still on its way must not be taken for one that has ended.
    EXPECT_FALSE(viewer.findChild<QWidget*>(QStringLiteral("screen_share_no_longer_sharing"))->isVisible());
}

} // namespace
