/*
 * Pins down the plain decision and formatting code behind screen sharing with tables of inputs and
 * exact expected results, without a room, a device or a network. The path runs from a preset
 * through the resolved layers to sender parameters and the announced text, then to the choice
 * between adjusting the encoder and capturing again, and on to the overload guard, log lines and
 * metrics. Much of the later part works on cumulative counters, so those objects remember the
 * sample before and the order of calls decides the result. Expected strings are compared whole, so
 * a change of rounding or spacing shows up as a failure.
 */
#include "core/livekit/screen_share_log.h"
#include "features/voice/services/share/screen_share_announcement.h"
#include "features/voice/services/share/screen_share_audio_stats.h"
#include "features/voice/services/share/screen_share_change.h"
#include "features/voice/services/share/screen_share_metrics.h"
#include "features/voice/services/share/screen_share_overload_guard.h"
#include "features/voice/services/share/screen_share_profile.h"
#include "features/voice/services/share/screen_share_stats.h"
#include "rtcweave/rtp_parameters.h"

#include <gtest/gtest.h>

using namespace belmiq;

namespace {

// Surrounding white space is dropped before the value is judged. Empty and "0" mean off, "1" means
// on without a file, and other text is taken as a path; "10" is therefore a file name and not a
// number.
TEST(ScreenShareLogTargetTest, TheSettingTurnsTheLogOffOnOrOnIntoAFile) {
    struct Case {
        const char* setting;
        bool enabled;
        std::optional<QString> path;
    };
    for (const Case& c :
         {Case{"", false, std::nullopt}, Case{"   ", false, std::nullopt}, Case{"0", false, std::nullopt},
          Case{" 0\n", false, std::nullopt}, Case{"1", true, std::nullopt}, Case{"\t1 ", true, std::nullopt},
          Case{"/tmp/share.log", true, QStringLiteral("/tmp/share.log")},
          Case{"  /tmp/share.log\n", true, QStringLiteral("/tmp/share.log")},
          Case{"10", true, QStringLiteral("10")}}) {
        const ScreenShareLogTarget target = ScreenShareLogTarget::parse(QString::fromUtf8(c.setting));
        EXPECT_EQ(target.enabled, c.enabled) << '"' << c.setting << '"';
        EXPECT_EQ(target.path, c.path) << '"' << c.setting << '"';
    }
}

constexpr auto shareText = ScreenShareOptimizeFor::text;
constexpr auto shareMotion = ScreenShareOptimizeFor::motion;

// Leaves the bitrate mode at its default, which is automatic, so tests that need a manual rate set
// those two fields themselves.
ScreenShareSettings shareSettings(const char* resolution, int fps,
                                  ScreenShareOptimizeFor optimizeFor = ScreenShareOptimizeFor::motion) {
    ScreenShareSettings settings;
    settings.resolution = QString::fromLatin1(resolution);
    settings.fps = fps;
    settings.optimizeFor = optimizeFor;
    return settings;
}

ScreenShareProfile::ResolveOptions resolveWith(std::optional<QSize> source,
                                               std::optional<int> manualKbps = {}, bool light = false,
                                               bool simulcast = true) {
    ScreenShareProfile::ResolveOptions options;
    options.source = source;
    options.manualBitrateKbps = manualKbps;
    options.lightLowerLayers = light;
    options.allowSimulcast = simulcast;
    return options;
}

// The preset names the short side, and the source's shape is kept: 2560x1600 at 1080p becomes
// 1728x1080. A portrait source of 768x1366 has a short side below 1080 and stays as it is. Lower
// layers are a half and a quarter of the top, with odd sides rounded down to even ones: 1366 / 4 =
// 341.5 becomes 340, and 1366 / 2 = 683 becomes 682.
TEST(ScreenShareProfileTest, ResolvesTopAndLowerLayers) {
    struct Case {
        const char* resolution;
        int fps;
        ScreenShareOptimizeFor optimizeFor;
        ScreenShareProfile::ResolveOptions options;
        ScreenShareLayer top;
        // Smallest layer first, the reverse of the announced order. The list is empty when the
        // short side is not above 360 or when simulcast is not allowed.
        QList<ScreenShareLayer> lower;
    };
    // Lower layers take 15% and 35% of the text rate even when the top uses the higher motion
    // rate: 1080p30 text is 4000 kbps, so motion's 5000 kbps top still sits above 600 and 1400. A
    // smaller manual rate replaces the text rate in that sum, so 1000 gives 150 and 350. A capture
    // smaller than the preset shrinks the sizes but not the rates. An unlisted preset such as "4k"
    // resolves like 720p.
    const Case cases[] = {
        {"720p",
         30,
         shareText,
         {},
         {{1280, 720}, 2500000, 30},
         {{{320, 180}, 375000, 15}, {{640, 360}, 875000, 30}}},
        {"1080p",
         30,
         shareMotion,
         {},
         {{1920, 1080}, 5000000, 30},
         {{{480, 270}, 600000, 15}, {{960, 540}, 1400000, 30}}},
        {"1440p",
         60,
         shareText,
         {},
         {{2560, 1440}, 9000000, 60},
         {{{640, 360}, 1350000, 15}, {{1280, 720}, 3150000, 30}}},
        {"360p", 60, shareMotion, {}, {{640, 360}, 1500000, 60}, {}},
        {"4k",
         15,
         shareText,
         {},
         {{1280, 720}, 1500000, 15},
         {{{320, 180}, 225000, 15}, {{640, 360}, 525000, 15}}},
        // A short side of 720 is above 360, so a 720p capture keeps its lower layers.
        {"720p",
         30,
         shareText,
         resolveWith(QSize(1280, 720)),
         {{1280, 720}, 2500000, 30},
         {{{320, 180}, 375000, 15}, {{640, 360}, 875000, 30}}},
        // The top layer never outgrows the capture; 540 / 4 = 135 is made even.
        {"1080p",
         30,
         shareMotion,
         resolveWith(QSize(960, 540)),
         {{960, 540}, 5000000, 30},
         {{{240, 134}, 600000, 15}, {{480, 270}, 1400000, 30}}},
        {"1080p",
         30,
         shareText,
         resolveWith(QSize(2560, 1600)),
         {{1728, 1080}, 4000000, 30},
         {{{432, 270}, 600000, 15}, {{864, 540}, 1400000, 30}}},
        {"1080p",
         30,
         shareText,
         resolveWith(QSize(768, 1366)),
         {{768, 1366}, 4000000, 30},
         {{{192, 340}, 600000, 15}, {{384, 682}, 1400000, 30}}},
        // Below 16 pixels a side the source counts as unknown.
        {"1080p",
         30,
         shareText,
         resolveWith(QSize(15, 900)),
         {{1920, 1080}, 4000000, 30},
         {{{480, 270}, 600000, 15}, {{960, 540}, 1400000, 30}}},
        // A low manual bitrate pulls the lower layers down to their floors.
        {"1080p",
         30,
         shareText,
         resolveWith({}, 1000),
         {{1920, 1080}, 1000000, 30},
         {{{480, 270}, 150000, 15}, {{960, 540}, 350000, 30}}},
        // A high one does not raise them above the text table's.
        {"720p",
         30,
         shareText,
         resolveWith({}, 20000),
         {{1280, 720}, 20000000, 30},
         {{{320, 180}, 375000, 15}, {{640, 360}, 875000, 30}}},
        {"1080p",
         30,
         shareMotion,
         resolveWith({}, {}, true),
         {{1920, 1080}, 5000000, 30},
         {{{480, 270}, 600000, 15}, {{480, 270}, 600000, 15}}},
        {"1080p",
         60,
         shareMotion,
         {},
         {{1920, 1080}, 12000000, 60},
         {{{480, 270}, 900000, 15}, {{960, 540}, 2100000, 60}}},
        {"1080p", 60, shareText, resolveWith({}, {}, false, false), {{1920, 1080}, 6000000, 60}, {}},
    };
    for (const Case& c : cases) {
        // Frame rates follow the layer: the quarter runs at 15 and the half at no more than 30,
        // except that motion at 60 keeps the half at 60. Light lower layers put a second copy of
        // the quarter in place of the half, so the number of layers stays the same.
        const ScreenShareProfile profile =
            ScreenShareProfile::resolve(c.fps, c.optimizeFor, QString::fromLatin1(c.resolution), c.options);
        EXPECT_EQ(profile.top, c.top) << c.resolution << " " << profile.toString().toStdString();
        EXPECT_EQ(profile.lower, c.lower) << c.resolution << " " << profile.toString().toStdString();
    }
}

TEST(ScreenShareProfileTest, TextFormsOfLayersPlansAndProfiles) {
    EXPECT_EQ(
        ScreenShareProfile::resolve(30, shareText, QStringLiteral("720p")).toString(),
        QStringLiteral("ScreenShareProfile(top: ScreenShareLayer(1280x720 @ 2500k/30fps), lower: "
                       "[ScreenShareLayer(320x180 @ 375k/15fps), ScreenShareLayer(640x360 @ 875k/30fps)], "
                       "maintainResolution)"));
    // Kilobits are cut and not rounded, so 5000999 bps prints as 5000k, while the scale is rounded
    // to two decimals. A minimum of 0 means none and is left out of the text, as the next plan
    // shows.
    EXPECT_EQ((SenderEncodingPlan{3.99414, 5000999, 36, 2000000}.toString()),
              QStringLiteral("SenderEncodingPlan(/3.99 5000k 36fps min 2000k)"));
    EXPECT_EQ((SenderEncodingPlan{1.0, 600000, 15, 0}.toString()),
              QStringLiteral("SenderEncodingPlan(/1.00 600k 15fps)"));
    // With automatic bitrate off, the text gives the manual rate in the place where "auto" would
    // stand.
    ScreenShareSettings manual = shareSettings("1080p", 60, shareText);
    manual.autoBitrate = false;
    manual.manualBitrateKbps = 8000;
    EXPECT_EQ(screenShareSettingsText(manual),
              QStringLiteral("ScreenShareSettings(1080p 60 fps 8000 kbps text)"));
    EXPECT_EQ(
        screenShareOptionsText(ScreenShareOptions{}),
        QStringLiteral(
            "ScreenShareOptions(ScreenShareSettings(720p 30 fps auto motion) cursor=false sound=true)"));
}

// Dividing by the plain ratio can leave an odd side. For 1366x768 to 340x192, a factor of 4 gives
// a width of 341.5, cut to 341, and 1366 / 340 gives a height of about 191.2, cut to 191. Aiming
// at a width of 342 gives about 3.994, and 768 divided by that is about 192.3, cut to 192, so both
// sides come out even. A target larger than the source yields 1.0, since a sender must not scale
// up.
TEST(ScreenShareProfileTest, EvenScaleDownByFindsAFactorWithEvenSides) {
    struct Case {
        QSize source, target;
        double scale;
    };
    for (const Case& c : {Case{{1920, 1080}, {480, 270}, 4.0}, Case{{1366, 768}, {340, 192}, 1366.0 / 342.0},
                          Case{{1920, 1080}, {1920, 1080}, 1.0}, Case{{1280, 720}, {1920, 1080}, 1.0},
                          Case{{1920, 1080}, {960, 540}, 2.0}}) {
        EXPECT_DOUBLE_EQ(evenScaleDownBy(c.source, c.target), c.scale)
            << c.source.width() << "x" << c.source.height() << " -> " << c.target.width();
    }
}

// When the sender has fewer encodings than the profile has layers, the smallest layers are dropped
// first, so the top one survives even with a single encoding. Surplus encodings get no plan, which
// is why 5 gives the same three entries as 3.
TEST(ScreenShareProfileTest, SenderPlanKeepsTheTopLayersTheSenderHas) {
    const ScreenShareProfile profile = ScreenShareProfile::resolve(30, shareMotion, QStringLiteral("1080p"));
    const QSize source(1920, 1080);
    // Scales are the source divided by the layer, 1920 / 480 = 4. A layer as fast as the top, or
    // the half at 30, is given a fifth more frame rate than its nominal one, 30 to 36, while the
    // slower quarter stays at 15. In this plan the top alone carries a minimum bitrate.
    const SenderEncodingPlan quarter{4.0, 600000, 15, 0}, second{2.0, 1400000, 36, 0},
        top{1.0, 5000000, 36, 2000000};
    struct Case {
        int encodings;
        QList<SenderEncodingPlan> plan;
    };
    for (const Case& c : {Case{3, {quarter, second, top}}, Case{5, {quarter, second, top}},
                          Case{2, {second, top}}, Case{1, {top}}})
        EXPECT_EQ(profile.senderPlan(c.encodings, source), c.plan) << c.encodings;

    // A 60 fps top gets 72, and so does a second layer as fast as the top (motion keeps it at 60).
    const auto fast =
        ScreenShareProfile::resolve(60, shareMotion, QStringLiteral("1080p")).senderPlan(3, source);
    EXPECT_EQ(fast[0].maxFramerate, 15);
    EXPECT_EQ(fast[1].maxFramerate, 72);
    EXPECT_EQ(fast[2].maxFramerate, 72);
    // A 15 fps share: every layer is as fast as the top.
    const auto slow =
        ScreenShareProfile::resolve(15, shareText, QStringLiteral("1080p")).senderPlan(3, source);
    // Here the quarter's 15 fps equals the top's, so it gets the same headroom: 15 x 1.2 = 18.
    EXPECT_EQ(slow[0].maxFramerate, 18);
}

// The parameters are changed in place. A planned encoding takes its scale, maximum rate, frame
// rate and minimum from the plan at the same index, while its identity fields stay unless they
// hold an empty value. The degradation preference is overwritten too, whatever it was before.
TEST(ScreenShareProfileTest, PlanToParametersWritesPlannedEncodingsAndClearsEmptyFields) {
    rtcweave::RtpParameters parameters;
    rtcweave::RtpEncoding low, high, extra;
    // These fields are optional, so a zero or a null string is still a set value. The call has to
    // turn such values into absent ones, and must leave real ones such as "q" and 1234 alone.
    low.rid = QStringLiteral("q");
    low.ssrc = 0;
    low.minBitrate = 0;
    high.rid = QString();
    high.scalabilityMode = QString();
    high.ssrc = 1234;
    extra.rid = QStringLiteral("f");
    extra.minBitrate = 0;
    extra.scalabilityMode = QStringLiteral("L1T3");
    parameters.encodings = {low, high, extra};
    parameters.degradationPreference = rtcweave::DegradationPreference::balanced;

    // Two plans for three encodings, so the last one has no plan of its own. The first plan's
    // minimum of 0 must become an absent field and not a written zero.
    planToParameters(parameters, {{4.0, 600000, 15, 0}, {1.0, 5000000, 36, 2000000}});

    const auto& e = parameters.encodings;
    EXPECT_EQ(e[0].scaleResolutionDownBy, 4.0);
    EXPECT_EQ(e[0].maxBitrate, 600000);
    EXPECT_EQ(e[0].maxFramerate, 15);
    EXPECT_FALSE(e[0].minBitrate.has_value());
    EXPECT_FALSE(e[0].ssrc.has_value());
    EXPECT_EQ(e[0].rid, QStringLiteral("q"));
    EXPECT_EQ(e[1].minBitrate, 2000000);
    EXPECT_EQ(e[1].ssrc, 1234);
    EXPECT_FALSE(e[1].rid.has_value());
    EXPECT_FALSE(e[1].scalabilityMode.has_value());
    // An encoding beyond the plan keeps its values but loses the empty ones.
    EXPECT_FALSE(e[2].maxBitrate.has_value());
    EXPECT_FALSE(e[2].minBitrate.has_value());
    EXPECT_EQ(e[2].scalabilityMode, QStringLiteral("L1T3"));
    EXPECT_EQ(parameters.degradationPreference, rtcweave::DegradationPreference::maintainResolution);
}

// The current rate has to appear among the choices even when it is not a standard one, or a
// selector could not show it. It is put in at its sorted place, so 7000 lands at index 8, between
// 6000 and 8000. A standard value such as 1700 is not added twice.
TEST(ScreenShareProfileTest, ManualBitrateChoicesTakeInTheCurrentValue) {
    const QList<int> standard{500, 1000, 1700, 2500, 3000, 4000, 5000, 6000, 8000, 10000, 12000, 15000};
    EXPECT_EQ(screenShareManualBitrateItems(1700), standard);
    QList<int> with7000 = standard;
    with7000.insert(8, 7000);
    EXPECT_EQ(screenShareManualBitrateItems(7000), with7000);
    EXPECT_EQ(screenShareManualBitrateItems(20000).last(), 20000);
}

// The text lists the top layer first, although the profile keeps its lower layers smallest first.
// Bits become kilobits, so the round trip is exact here because each rate is a whole number of
// kilobits. Light layers produce two equal entries, and parsing must accept that repetition.
TEST(ScreenShareAnnouncementTest, EncodesProfilesTopFirst) {
    ScreenShareProfile::ResolveOptions light;
    light.lightLowerLayers = true;
    struct Case {
        ScreenShareProfile profile;
        const char* value;
    };
    for (const Case& c : {
             Case{ScreenShareProfile::resolve(30, shareMotion, QStringLiteral("1080p")),
                  "1920x1080@5000,960x540@1400,480x270@600"},
             Case{ScreenShareProfile::resolve(30, shareMotion, QStringLiteral("1080p"), light),
                  "1920x1080@5000,480x270@600,480x270@600"},
             Case{ScreenShareProfile::resolve(30, shareText, QStringLiteral("720p")),
                  "1280x720@2500,640x360@875,320x180@375"},
             Case{ScreenShareProfile::resolve(60, shareText, QStringLiteral("360p")), "640x360@1200"},
         }) {
        const ScreenShareAnnouncement announcement = ScreenShareAnnouncement::fromProfile(c.profile);
        EXPECT_EQ(announcement.encode(), QString::fromLatin1(c.value));
        EXPECT_EQ(ScreenShareAnnouncement::parse(announcement.encode()), announcement) << c.value;
    }
    // kbps are rounded halves away from zero; 499 bps rounds to 0, which readers refuse.
    const ScreenShareAnnouncement rounding{{{100, 100, 1500}, {50, 50, 499}}};
    EXPECT_EQ(rounding.encode(), QStringLiteral("100x100@2,50x50@0"));
    EXPECT_FALSE(ScreenShareAnnouncement::parse(rounding.encode()));
}

// One bad entry refuses the whole text, so a reader never works with a partial list of layers.
// White space around entries is allowed, but the separators, the lower-case x and ASCII digits are
// strict, and sizes and rates must be above zero.
TEST(ScreenShareAnnouncementTest, ParsingRefusesAnyBadEntryWhole) {
    const auto top =
        ScreenShareAnnouncement::parse(QStringLiteral("1920x1080@5000,960x540@1400,480x270@600"));
    ASSERT_TRUE(top);
    EXPECT_EQ(top->layers.size(), 3);
    EXPECT_EQ(top->top(), (ScreenShareLayerInfo{1920, 1080, 5000000}));
    const auto spaced = ScreenShareAnnouncement::parse(QStringLiteral(" 1280x720@2500 , 640x360@875"));
    ASSERT_TRUE(spaced);
    EXPECT_EQ(spaced->layers, (QList<ScreenShareLayerInfo>{{1280, 720, 2500000}, {640, 360, 875000}}));

    // The last entry overflows only after conversion: 9223372036854776 fits in 64 bits as
    // kilobits, but times 1000 it passes 9223372036854775807. One kilobit less gives
    // 9223372036854775000, which still fits, so the range check has to cover the multiplied value.
    for (const char* bad : {"", "1280x720@2500,,", "1280X720@2500", "1280x720@0", "1280x720", "0x720@100",
                            "1280x720@-5", "1280x720@2500;640x360@875", "١٢٨٠x720@2500",
                            // Numbers beyond range are outside input, not a crash.
                            "99999999999x720@2500", "1280x720@99999999999999999999",
                            "1280x720@9223372036854775807", "1280x720@9223372036854776"})
        EXPECT_FALSE(ScreenShareAnnouncement::parse(QString::fromUtf8(bad))) << bad;
    EXPECT_FALSE(ScreenShareAnnouncement::parse(std::nullopt));
    // The largest kbps whose bps still fits is read.
    const auto largest = ScreenShareAnnouncement::parse(QStringLiteral("1x1@9223372036854775"));
    ASSERT_TRUE(largest);
    EXPECT_EQ(largest->top().bitrateBps, 9223372036854775000LL);
}

// Compares a request with the running capture. Lowering the preset or changing the bitrate mode
// needs the encoder alone, while another source, cursor, optimisation or sound needs a new
// capture. Off the desktop those reasons are still collected, but the decision marks them as
// deferred and does at most the encoder part.
TEST(ScreenShareChangeTest, DecidesBetweenEncoderAndRecapture) {
    ScreenShareCaptureState running;
    running.sourceId = QStringLiteral("screen:0");
    running.settings = shareSettings("1080p", 60, shareText);
    running.captureFps = 60;
    running.captured = QSize(1920, 1080);
    running.audio = true;

    struct Case {
        const char* name;
        bool isDesktop, scales, force;
        ScreenShareSettings settings;
        bool cursor = false, sound = true;
        // Absent means the request names no source, which keeps the running one. Naming the
        // running source explicitly must give the same decision.
        std::optional<QString> sourceId;
        // The fields are the kind, three flags and the reasons. The second flag is true where
        // running sound is turned off, and the last where reasons for a new capture exist but are
        // deferred. Reasons are compared in order, so the sequence in which they are collected is
        // part of what is tested.
        ScreenShareChangeDecision expected;
    };
    const ScreenShareSettings same = running.settings;
    ScreenShareSettings manualSame = same;
    manualSame.autoBitrate = false;
    const ScreenShareSettings down = shareSettings("720p", 30, shareText);
    // Equal to the running settings above; it is an increase only against the two altered states
    // at the end of this test, which start from 30 fps or from 720p.
    const ScreenShareSettings fpsUp = shareSettings("1080p", 60, shareText);
    using K = ScreenShareChangeKind;
    const QString current = QStringLiteral("screen:0");
    // Whether a higher preset needs a new capture depends on the capturer. One that scales has
    // delivered just 1080 lines, so 1440p asks for a recapture; with one that does not scale, the
    // same request stays with the encoder. A forced change gives "source" as its reason although
    // no other source is named.
    const Case cases[] = {
        {"nothing", true, true, false, same, false, true, current, {K::none, false, false, false, {}}},
        {"no source named",
         true,
         true,
         false,
         same,
         false,
         true,
         std::nullopt,
         {K::none, false, false, false, {}}},
        {"lower", true, true, false, down, false, true, current, {K::encoderOnly, false, false, false, {}}},
        {"bitrate mode",
         true,
         true,
         false,
         manualSame,
         false,
         true,
         {},
         {K::encoderOnly, false, false, false, {}}},
        {"other source",
         true,
         false,
         false,
         same,
         false,
         true,
         QStringLiteral("window:7"),
         {K::recapture, false, false, false, {QStringLiteral("source")}}},
        {"forced",
         true,
         false,
         true,
         same,
         false,
         true,
         {},
         {K::recapture, false, false, false, {QStringLiteral("source")}}},
        {"cursor and sound off",
         true,
         false,
         false,
         same,
         true,
         false,
         {},
         {K::recapture, false, true, false, {QStringLiteral("cursor"), QStringLiteral("sound")}}},
        {"optimise",
         true,
         false,
         false,
         shareSettings("1080p", 60, shareMotion),
         false,
         true,
         {},
         {K::recapture, false, false, false, {QStringLiteral("optimize")}}},
        {"higher preset, capturer scales",
         true,
         true,
         false,
         shareSettings("1440p", 60, shareText),
         false,
         true,
         {},
         {K::recapture, false, false, false, {QStringLiteral("resolution up")}}},
        {"higher preset, capturer does not scale",
         true,
         false,
         false,
         shareSettings("1440p", 60, shareText),
         false,
         true,
         {},
         {K::encoderOnly, false, false, false, {}}},
        {"elsewhere deferred",
         false,
         true,
         false,
         shareSettings("1440p", 60, shareMotion),
         true,
         false,
         {},
         {K::encoderOnly,
          false,
          false,
          true,
          {QStringLiteral("cursor"), QStringLiteral("optimize"), QStringLiteral("resolution up"),
           QStringLiteral("sound")}}},
        {"elsewhere, only reasons",
         false,
         false,
         true,
         same,
         false,
         true,
         {},
         {K::none, false, false, true, {QStringLiteral("source")}}},
    };
    for (const Case& c : cases) {
        ScreenShareChangeRequest request{{c.settings, c.cursor, c.sound}, c.sourceId};
        EXPECT_EQ(decideScreenShareChange(c.isDesktop, c.scales, running, c.force, request), c.expected)
            << c.name << ": "
            << decideScreenShareChange(c.isDesktop, c.scales, running, c.force, request)
                   .toString()
                   .toStdString();
    }

    // Frame rate up; a share whose platform gave no sound keeps asking for it.
    ScreenShareCaptureState slow = running;
    slow.captureFps = 30;
    slow.settings = shareSettings("1080p", 30, shareText);
    slow.audio = false;
    // The running state has no sound while the request wants it, so "sound" is a reason even
    // though the user changed nothing about it. Both reasons end up in one recapture.
    const auto decision = decideScreenShareChange(true, false, slow, false, {{fpsUp, false, true}, {}});
    EXPECT_EQ(decision.toString(),
              QStringLiteral("ScreenShareChangeDecision(recapture fps up, sound +audio)"));

    // Without a captured size the running preset's short side is compared.
    ScreenShareCaptureState unknown = running;
    // With the captured size gone, 720 from the running preset is compared with the requested
    // 1080. The frame rate is 60 on both sides, so resolution must be the single reason.
    unknown.captured.reset();
    unknown.settings = shareSettings("720p", 60, shareText);
    EXPECT_EQ(decideScreenShareChange(true, true, unknown, false, {{fpsUp, false, true}, {}}).reasons,
              QStringList{QStringLiteral("resolution up")});
}

// The guard is fed one sample at a time and returns new settings when it steps, otherwise nothing.
// It must see three overloaded samples in a row, so one slow moment does not lower the quality.
// The caller is expected to pass the stepped settings back in, since the time limit depends on
// their frame rate.
TEST(ScreenShareOverloadTest, StepsDownAfterThreeOverloadedSamplesThenCoolsDown) {
    ScreenShareOverloadGuard guard;
    const ScreenShareSettings fast = shareSettings("1080p", 60, shareText);
    const QString software = QStringLiteral("libvpx");
    // 14 ms a frame is above 0.8 x 16.7 ms.
    EXPECT_FALSE(guard.next(false, fast, 14.0, software, 58.0, 60.0));
    EXPECT_FALSE(guard.next(false, fast, 14.0, software, 58.0, 60.0));
    const auto stepped = guard.next(false, fast, 14.0, software, 58.0, 60.0);
    ASSERT_TRUE(stepped);
    EXPECT_EQ(*stepped, shareSettings("1080p", 30, shareText));
    // Halving the frame rate comes before lowering the resolution, and the first step also brings
    // the light layers. The later label has no "+light", because they are already applied.
    EXPECT_EQ(guard.steps, QStringList{QStringLiteral("1080p60>1080p30+light")});
    EXPECT_TRUE(guard.lightApplied);
    // The three samples after a step are skipped whatever they show, strikes untouched.
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(guard.next(false, *stepped, 100.0, software, 1.0, 30.0));
    EXPECT_EQ(guard.cooldownLeft, 0);
    for (int i = 0; i < 2; ++i)
        EXPECT_FALSE(guard.next(false, *stepped, 30.0, software, 30.0, 30.0));
    // At 30 fps the limit is 0.8 x 33.3 = 26.7 ms, so 30 ms is too slow. That this takes three
    // fresh samples shows that the step cleared the old strikes and that the 100 ms samples during
    // the cooldown were not counted.
    EXPECT_EQ(guard.next(false, *stepped, 30.0, software, 30.0, 30.0), shareSettings("720p", 30, shareText));
    EXPECT_EQ(guard.steps.last(), QStringLiteral("1080p30>720p30"));
}

// Two rules can give a strike: encoding that takes too long for the frame rate, and a sent rate
// far below the source's. Both need a software encoder, since a slow figure from a hardware
// encoder is not taken as overload. Without an encoder name there is no strike.
TEST(ScreenShareOverloadTest, OnlySoftwareEncodersStrike) {
    struct Case {
        const char* name;
        bool bandwidthLimited;
        std::optional<double> encodeMs;
        std::optional<QString> encoder;
        std::optional<double> sentFps, sourceFps;
        bool strikes;
    };
    const auto name = [](const char* text) { return std::optional<QString>(QString::fromLatin1(text)); };
    // For the adapter, the last name in the brackets is the top layer's encoder and decides
    // whether encode time counts; the starved rule is content with software in any layer. Sending
    // 10 of 30 fps is starved, while 14 of 20 is not, and 10 of 12 points at the capture. When the
    // source rate is unknown, a low sent rate counts only if the encode time is missing as well.
    const Case cases[] = {
        {"slow software", false, 30.0, name("OpenH264"), 30.0, 30.0, true},
        {"fast software", false, 10.0, name("libvpx"), 30.0, 30.0, false},
        {"slow hardware", false, 80.0, name("NvEnc"), 5.0, 30.0, false},
        {"no encoder name", false, 80.0, std::nullopt, 5.0, 30.0, false},
        // libvpx below, hardware on top: only the starved rule can strike.
        {"adapter, slow", false, 80.0, name("SimulcastEncoderAdapter (libvpx, libvpx, NvEnc)"), 29.0, 30.0,
         false},
        {"adapter, starved", false, 10.0, name("SimulcastEncoderAdapter (libvpx, libvpx, NvEnc)"), 10.0, 30.0,
         true},
        {"adapter, software top", false, 30.0, name("SimulcastEncoderAdapter (NvEnc, libvpx)"), 30.0, 30.0,
         true},
        {"starved, no source rate or encode time", false, std::nullopt, name("libaom"), 10.0, std::nullopt,
         true},
        {"low rate with an encode time, no source rate", false, 5.0, name("libaom"), 10.0, std::nullopt,
         false},
        {"starved by the network", true, std::nullopt, name("libaom"), 5.0, 30.0, false},
        {"the capture itself is slow", false, 5.0, name("libvpx"), 10.0, 12.0, false},
        {"sent close to the source", false, 5.0, name("libvpx"), 14.0, 20.0, false},
    };
    for (const Case& c : cases) {
        // A new guard for each row, because strikes carry over between calls and would mix the
        // cases.
        ScreenShareOverloadGuard guard;
        guard.next(c.bandwidthLimited, shareSettings("1080p", 30), c.encodeMs, c.encoder, c.sentFps,
                   c.sourceFps);
        EXPECT_EQ(guard.strikes, c.strikes ? 1 : 0) << c.name;
    }
    // A good sample clears the strikes.
    ScreenShareOverloadGuard guard;
    guard.next(false, shareSettings("1080p", 30), 30.0, name("libvpx"), 30.0, 30.0);
    guard.next(false, shareSettings("1080p", 30), 30.0, name("libvpx"), 30.0, 30.0);
    // 5 ms is well under the limit; a third slow sample in this place would have caused a step.
    guard.next(false, shareSettings("1080p", 30), 5.0, name("libvpx"), 30.0, 30.0);
    EXPECT_EQ(guard.strikes, 0);
}

// The frame rate falls to 30 first, then the resolution goes down one preset at a time, while a
// rate already below 30 is kept: 1440p15 becomes 1080p15. At 720p30, below it, or with a preset
// that is not in the list, there is no step.
TEST(ScreenShareOverloadTest, NeverStepsBelow720pAt30) {
    struct Case {
        ScreenShareSettings from;
        std::optional<ScreenShareSettings> to;
    };
    ScreenShareSettings odd = shareSettings("1440p", 15);
    for (const Case& c :
         {Case{shareSettings("1440p", 60), shareSettings("1440p", 30)},
          Case{shareSettings("1440p", 30), shareSettings("1080p", 30)}, Case{odd, shareSettings("1080p", 15)},
          Case{shareSettings("720p", 60), shareSettings("720p", 30)},
          Case{shareSettings("720p", 30), std::nullopt}, Case{shareSettings("360p", 30), std::nullopt},
          Case{shareSettings("8k", 30), std::nullopt}})
        EXPECT_EQ(ScreenShareOverloadGuard::stepDown(c.from), c.to)
            << ScreenShareOverloadGuard::label(c.from).toStdString();

    // At 720p30 the first step brings only light layers; later overloads change nothing and start no
    // cooldown.
    ScreenShareOverloadGuard guard;
    const ScreenShareSettings floor = shareSettings("720p", 30);
    const auto overloaded = [&] {
        return guard.next(false, floor, 40.0, QStringLiteral("libvpx"), 30.0, 30.0);
    };
    overloaded();
    overloaded();
    // The returned settings equal the ones passed in, yet a value comes back, because the light
    // layers are the change that has to be applied.
    EXPECT_EQ(overloaded(), floor);
    EXPECT_EQ(guard.steps, QStringList{QStringLiteral("720p30>720p30+light")});
    for (int i = 0; i < 3; ++i)
        overloaded(); // cooldown
    // Once the light layers are on, nothing is left to lower, so three more strikes return
    // nothing. A cooldown here would show as a non-zero count below.
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(overloaded());
    EXPECT_EQ(guard.cooldownLeft, 0);
    EXPECT_EQ(guard.steps.size(), 1);
}

// The share log's line: each layer's size, rate, sent and target kbps, limitation and encoder
// figures against the sample before, then the connection's estimate, round trip, loss and NACKs.
TEST(ScreenShareStatsLineTest, EachSampleIsToldAgainstTheOneBefore) {
    const auto layer = [](const char* rid, QVariantMap values) {
        values.insert("rid", rid);
        values.insert("kind", "video");
        return values;
    };
    // Taken together with the next report this gives exact figures over a five second interval:
    // (2000000 - 125000) x 8 / 5 = 3000 kbps, (4500 - 1500) / 150 frames = QP 20, and 1.5 s / 150
    // frames = 10 ms each. Key frames grow by 2, and so do the requests, with PLI and FIR added
    // together.
    const QVariantMap f0 = layer("f", {{"bytesSent", 125000}, {"framesEncoded", 150}, {"qpSum", 1500},
                                       {"keyFramesEncoded", 1}, {"pliCount", 1}, {"totalEncodeTime", 1.5}});
    // Some numbers and flags arrive as text, here the byte count and in the next report the active
    // flag, so reading has to accept both forms.
    const QVariantMap f1 = layer("f", {{"frameWidth", 1920}, {"frameHeight", 1080}, {"framesPerSecond", 29.6},
                                       {"bytesSent", "2000000"}, {"targetBitrate", 3500000}, {"framesEncoded", 300},
                                       {"qpSum", 4500}, {"keyFramesEncoded", 3}, {"pliCount", 2}, {"firCount", 1},
                                       {"totalEncodeTime", 3.0}, {"encoderImplementation", "libvpx"},
                                       {"qualityLimitationReason", "none"}, {"active", true}});
    const QVariantMap h1 = layer("h", {{"frameWidth", 960}, {"active", "false"}});
    QVariantMap q1 = layer("q", {{"frameWidth", 480}, {"frameHeight", 270}, {"framesPerSecond", 15}});
    const auto layersOf = [](const QList<QVariantMap>& reports) {
        QList<ScreenShareLayerStats> layers;
        for (const QVariantMap& r : reports)
            layers << ScreenShareLayerStats::fromReportValues(r);
        return layers;
    };
    const auto encodersOf = [](const QList<QVariantMap>& reports) {
        QList<ScreenShareEncoderSample> samples;
        for (const QVariantMap& r : reports)
            samples << ScreenShareEncoderSample::fromReportValues(r);
        return samples;
    };
    // The first pair is not nominated, and its 500 ms must be ignored although it comes first. The
    // estimate of 2500400 bps is printed as 2500 kbps.
    const QList<QVariantMap> pairs{{{"nominated", "false"}, {"currentRoundTripTime", 0.5}},
                                   {{"nominated", true}, {"currentRoundTripTime", 0.012},
                                    {"availableOutgoingBitrate", 2500400}}};

    // Counters without an earlier sample are measured from zero, which explains the first line:
    // 125000 bytes x 8 / 5 s = 200 kbps, and 1500 / 150 = QP 10. A question mark stands for a
    // missing limitation reason.
    ScreenShareStatsLog log;
    // The first sample has nothing to compare with: no figures, no loss, no name without an encoder.
    EXPECT_EQ(log.next(layersOf({f0}), std::nullopt, encodersOf({f0}), {}),
              QStringLiteral("[ScreenShare] stats f 0x0 0fps 200kbps ? qp10 key1/1 enc10.0ms nack 0"));
    ScreenShareNetworkSample network =
        ScreenShareNetworkSample::fromReportValues(pairs, {{{"packetsSent", 1000}, {"nackCount", 7}}},
                                                   {{{"packetsLost", 10}, {"roundTripTime", 0.3}}});
    EXPECT_EQ(network.rttMs, 12) << "the nominated pair's round trip comes first";
    // The network figures are differences too: 5 packets lost out of 500 sent is 1.0%, and 7 - 2
    // gives 5 NACKs.
    ScreenShareNetworkSample earlier;
    earlier.packetsSent = 500;
    earlier.packetsLost = 5;
    earlier.nackCount = 2;
    // The q layer has no encoder sample of its own (a report of another rid stands for it).
    QList<ScreenShareEncoderSample> encoders = encodersOf({f1, h1});
    EXPECT_EQ(formatScreenShareSenderStats(layersOf({f1, h1, q1}), screenShareBweKbps(pairs), encoders, network,
                                           layersOf({f0}), encodersOf({f0}), earlier),
              QStringLiteral("[ScreenShare] stats libvpx f 1920x1080 30fps 3000kbps of 3500 none qp20 key2/2 "
                             "enc10.0ms, h off, q 480x270 15fps 0kbps ? bwe 2500kbps rtt 12ms lost 1.0% nack 5"));

    // Without candidate pairs the round trip is the largest the receivers report.
    EXPECT_EQ(ScreenShareNetworkSample::fromReportValues({}, {}, {{{"roundTripTime", 0.02}}, {{"roundTripTime", "0.04"}}})
                  .rttMs,
              40);
    // Text that is not a number yields no estimate, not zero, so it cannot be mistaken for a dead
    // connection.
    EXPECT_EQ(screenShareBweKbps({{{"availableOutgoingBitrate", "x"}}}), std::nullopt);
}

// A series leaves out missing and infinite readings, so the second one averages just 10 and 20.
// The limits are written only when they differ after rounding: 30.2 rounds to 30, which leaves the
// mean alone. An empty series becomes null.
TEST(ScreenShareMetricsTest, SeriesAndCountersSkipWhatTheyCannotTrust) {
    MetricSeries same;
    for (double v : {30.0, 30.0, 30.2})
        same.add(v);
    EXPECT_EQ(same.toJson(), Json({{"mean", 30}}));
    MetricSeries spread;
    spread.add(10);
    spread.add(std::nullopt);
    spread.add(std::numeric_limits<double>::infinity());
    spread.add(20);
    EXPECT_EQ(spread.toJson(), Json({{"mean", 15}, {"min", 10}, {"max", 20}}));
    EXPECT_TRUE(MetricSeries{}.toJson().is_null());

    MetricCounter bytes;
    EXPECT_EQ(bytes.next(100), std::nullopt) << "a first reading has nothing to grow from";
    EXPECT_EQ(bytes.next(std::nullopt), std::nullopt);
    EXPECT_EQ(bytes.next(250), 150);
    // The lower reading yields no growth but becomes the new base, so 90 gives 50. The missing
    // reading earlier did not touch the base, which is why 250 still gave 150. The total adds up
    // the growths, 150 + 50, and not the raw readings.
    EXPECT_EQ(bytes.next(40), std::nullopt) << "a restarted sender starts over";
    EXPECT_EQ(bytes.next(90), 50);
    EXPECT_EQ(bytes.total, 200);
}

// Feeds two samples through the collector and compares the complete summary, so a field that is
// added or dropped fails as well. Totals such as key frames and loss are taken from the growth
// between the samples, while the limitation and the route are counted once per sample.
TEST(ScreenShareMetricsTest, TheSharersSummaryOfTwoSamples) {
    const auto reading = [](double bytes, double frames, double qp, double encodeS, double keys) {
        QVariantMap values{{"rid", "f"}, {"kind", "video"}, {"frameWidth", 1280}, {"frameHeight", 720},
                           {"framesPerSecond", 30}, {"bytesSent", bytes}, {"targetBitrate", 3000000},
                           {"framesEncoded", frames}, {"qpSum", qp}, {"totalEncodeTime", encodeS},
                           {"keyFramesEncoded", keys}, {"encoderImplementation", "libvpx"},
                           {"qualityLimitationReason", "cpu"}};
        return std::pair(QList{ScreenShareLayerStats::fromReportValues(values)},
                         QList{ScreenShareEncoderSample::fromReportValues(values)});
    };
    ShareMetricsCollector share;
    share.audio = true;
    share.published = ShareMetricsCollector::Published{1280, 720, 3000, 30};
    ScreenShareNetworkSample network;
    network.rttMs = 20;
    network.packetsSent = 1000;
    const auto [layers0, encoder0] = reading(100000, 150, 3000, 1.5, 1);
    share.add(layers0, encoder0, 2800, network, QStringLiteral("udp"), 30.0);
    network.packetsSent = 2000;
    network.packetsLost = 10;
    // Against the first reading: 1875000 bytes over five seconds is 3000 kbps, 3000 / 150 frames
    // is QP 20, and 1.5 s / 150 frames is 10 ms. Loss is 10 packets of 1000 sent, which is 1%.
    const auto [layers1, encoder1] = reading(1975000, 300, 6000, 3.0, 2);
    share.add(layers1, encoder1, 3200, network, QStringLiteral("udp"), 30.0);
    share.steppedDown = {QStringLiteral("720p60>720p30+light")};
    const Json expected = {{"seconds", 61},
                           {"samples", 2},
                           {"published", {{"width", 1280}, {"height", 720}, {"kbps", 3000}, {"fps", 30}}},
                           {"audio", true},
                           {"encoder", "libvpx"},
                           {"width", 1280},
                           {"height", 720},
                           {"layers", 1},
                           {"fps", {{"mean", 30}}},
                           {"source_fps", {{"mean", 30}}},
                           {"kbps", {{"mean", 3000}}}, // the first sample of a layer has no growth
                           {"target_kbps", {{"mean", 3000}}},
                           {"qp", 20.0},
                           {"encode_ms", 10.0},
                           {"keyframes", 1},
                           {"limited", {{"cpu", 2}}},
                           {"bwe_kbps", {{"mean", 3000}, {"min", 2800}, {"max", 3200}}},
                           {"rtt_ms", {{"mean", 20}}},
                           {"loss_pct", 1.0},
                           {"route", {{"udp", 2}}},
                           {"stepped_down", {"720p60>720p30+light"}}};
    // The length is given in milliseconds and cut to whole seconds, so 61900 becomes 61.
    EXPECT_EQ(share.toJson(61900), expected) << share.toJson(61900).dump();

    QList<Json> viewers;
    // One more than the summary takes: nine viewers go in, and both the list and the reported
    // number stop at 8. With no viewers the list is left out instead of being sent empty.
    for (int i = 0; i < 9; ++i)
        viewers << Json{{"seconds", i}};
    const Json metrics = screenShareFeedbackMetrics(Json{{"seconds", 61}}, viewers);
    EXPECT_EQ(metrics["viewers_reported"], 8);
    EXPECT_EQ(metrics["viewers"].size(), 8u);
    EXPECT_FALSE(screenShareFeedbackMetrics(Json{{"seconds", 1}}, {}).contains("viewers"));
}

// The microphone is the first argument and the share's sound the second, the reverse of the
// printed order. Rates are growth over one second: 17000 - 1000 bytes x 8 = 128 kbps. The
// microphone is new in the second call and has no base yet, so its rate is a question mark while
// its target is already known.
TEST(ScreenShareAudioLogTest, TheShareSoundBesideTheMicrophoneEachSecond) {
    const auto sample = [](double bytes, double target, QVariant level) {
        return OutboundAudioSample::fromReportValues(QVariantMap{{"audioLevel", level}},
                                                     QVariantMap{{"bytesSent", bytes}, {"targetBitrate", target}});
    };
    ScreenShareAudioStatsLog log;
    EXPECT_EQ(log.next(std::nullopt, sample(1000, 128000, 0.2)), std::nullopt) << "nothing to compare with yet";
    EXPECT_EQ(log.next(sample(500, 32000, QVariant()), sample(17000, 128000, "0.25")),
              QStringLiteral("[ShareAudio] share 128kbps target 128kbps level 0.250 | mic ?kbps target 32kbps"));
    struct Mic {
        double bytes;
        QVariant level;
        const char* tail;
    };
    // Speaking: a level of at least 0.02, or at least 8 kbps sent.
    for (const Mic& m : {Mic{1500, 0.05, " | mic 8kbps target 32kbps level 0.050 SPEAKING"},
                         Mic{2000, 0.01, " | mic 4kbps target 32kbps level 0.010"},
                         Mic{3500, QVariant(), " | mic 12kbps target 32kbps SPEAKING"},
                         Mic{3500, QVariant(), " | mic 0kbps target 32kbps"}}) {
        // The share's bytes stay at 17000 throughout, so its rate must read 0 and only the
        // microphone's part varies.
        const auto line = log.next(sample(m.bytes, 32000, m.level), sample(17000, 128000, QVariant()));
        ASSERT_TRUE(line);
        EXPECT_EQ(*line, QStringLiteral("[ShareAudio] share 0kbps target 128kbps") + QString::fromLatin1(m.tail));
    }
}

// The watching side: the received rate, the level and the samples made up over each second;
// counters that went back (a new sender) show no rate rather than a negative one.
TEST(ScreenShareAudioLogTest, TheReceivedShareSoundEachSecond) {
    const auto sample = [](QVariant bytes, QVariant concealed, QVariant level) {
        return InboundAudioSample::fromReportValues(
            QVariantMap{{"bytesReceived", bytes}, {"concealedSamples", concealed}, {"audioLevel", level}});
    };
    ScreenShareAudioInboundLog log;
    EXPECT_EQ(log.next(sample(1000, 0, 0.3)), std::nullopt) << "nothing to compare with yet";
    struct Second {
        QVariant bytes, concealed, level;
        const char* line;
    };
    // Each row is measured against the one before: 33000 - 17000 bytes x 8 = 128 kbps, and 480.4
    // made-up samples print as +480. Without growth that part is left out, as is a level that is
    // not a number. In the fourth row both counters fall back, giving 0 kbps and no made-up
    // samples. A report with no values still writes a line.
    for (const Second& s : {Second{17000, 0, "0.3", "[ShareAudioIn] recv 128kbps level 0.300"},
                            Second{"33000", 480.4, QVariant(), "[ShareAudioIn] recv 128kbps concealed +480"},
                            Second{33000, 480.4, "loud", "[ShareAudioIn] recv 0kbps"},
                            Second{200, 0, 0.0123, "[ShareAudioIn] recv 0kbps level 0.012"},
                            Second{QVariant(), QVariant(), QVariant(), "[ShareAudioIn] recv 0kbps"}}) {
        const std::optional<QString> line = log.next(sample(s.bytes, s.concealed, s.level));
        ASSERT_TRUE(line);
        EXPECT_EQ(*line, QString::fromLatin1(s.line));
    }
}

} // namespace
