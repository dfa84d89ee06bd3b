#include "rtcweave/desktop_capture_probe.h"
#include "rtcweave/sdp_stereo_opus.h"
#include "tests/features/voice/share/share_room_fixture.h"

using namespace belmiq;
using belmiq::testing::awaitTask;
using belmiq::testing::waitUntil;

namespace {

using ScreenShareSessionTest = belmiq::testing::ShareRoomFixture;

TEST_F(ScreenShareSessionTest, AShareStartsOnceIsWatchedAndEndsWithItsAnnouncement) {
    ScreenShareSession& session = makeShare();
    // The second press comes while the first start is still capturing: it starts nothing.
    QCoro::Task<> first = session.toggle();
    EXPECT_TRUE(session.starting());
    awaitTask(session.toggle());
    awaitTask(std::move(first));
    ASSERT_TRUE(session.sharing()) << notices.join(u'\n').toStdString();
    EXPECT_EQ(adasSharePublications(), 1);
    EXPECT_EQ(voiceStates, QList<bool>{true});
    EXPECT_EQ(startSounds, 1);
    ASSERT_TRUE(session.capture());
    // The test engine's computer sound is a tone; it goes out as the share's stereo sound.
    EXPECT_TRUE(session.capture()->audio);
    EXPECT_EQ(session.capture()->captureFps, 30);
    ASSERT_TRUE(waitUntil([&] { return adasSoundAtBob(); }, kCarriedMs));
    EXPECT_EQ(adasSoundAtBob()->name, QStringLiteral("screen_share_audio"));
    EXPECT_TRUE(adasSoundAtBob()->stereo);

    // Bob sees the publication, gets its video and reads the layers of the default 720p share.
    ASSERT_TRUE(
        waitUntil([&] { return adasShareAtBob() && !adasAnnouncementAtBob().isEmpty(); }, kCarriedMs));
    const auto announced = ScreenShareAnnouncement::parse(adasAnnouncementAtBob());
    ASSERT_TRUE(announced);
    EXPECT_EQ(announced->top(), (ScreenShareLayerInfo{1280, 720, 3000000}));
    EXPECT_EQ(announced->layers.size(), 3);
    ASSERT_TRUE(waitUntil([&] { return !bobsVideo.isEmpty(); }, kCarriedMs));

    // Its first frame's size came once the track was sent, and the sender took the plan before
    // the start ended.
    ASSERT_TRUE(session.appliedProfile());
    EXPECT_EQ(session.appliedProfile()->second, QSize(1280, 720));

    awaitTask(session.toggle());
    EXPECT_FALSE(session.sharing());
    EXPECT_FALSE(session.videoTrack());
    EXPECT_EQ(adasSharePublications(), 0);
    // Once from the end of the share and once from the toggle.
    EXPECT_EQ(voiceStates, (QList<bool>{true, false, false}));
    ASSERT_TRUE(
        waitUntil([&] { return !adasShareAtBob() && adasAnnouncementAtBob().isEmpty(); }, kCarriedMs));

    // Sharing again publishes and announces anew.
    awaitTask(session.toggle());
    ASSERT_TRUE(session.sharing()) << notices.join(u'\n').toStdString();
    ASSERT_TRUE(
        waitUntil([&] { return adasShareAtBob() && !adasAnnouncementAtBob().isEmpty(); }, kCarriedMs));
    EXPECT_TRUE(notices.isEmpty()) << notices.join(u'\n').toStdString();
}

TEST_F(ScreenShareSessionTest, NoRightOrACancelledPickerStartsNothing) {
    mayStream = false;
    ScreenShareSession& noRight = makeShare();
    awaitTask(noRight.toggle());
    EXPECT_FALSE(noRight.sharing());

    mayStream = true;
    picker = std::optional<ScreenShareSelection>();
    ScreenShareSession& cancelled = makeShare();
    awaitTask(cancelled.toggle());
    EXPECT_FALSE(cancelled.sharing());
    EXPECT_FALSE(cancelled.starting());
    EXPECT_TRUE(voiceStates.isEmpty());
    EXPECT_EQ(saves, 0);
    EXPECT_EQ(adasSharePublications(), 0);
}

TEST_F(ScreenShareSessionTest, AWindowWithoutCursorCaptureIsSharedWithoutTheCursor) {
    ScreenShareSelection window;
    window.sourceId = QStringLiteral("window:1");
    window.name = QStringLiteral("Editor");
    window.isWindow = true;
    window.options.showCursor = true;
    window.options.settings.resolution = QStringLiteral("1080p");
    picker = window;
    windowCursor = false;
    ScreenShareSession& session = makeShare();
    awaitTask(session.toggle());
    ASSERT_TRUE(session.sharing()) << notices.join(u'\n').toStdString();
    EXPECT_FALSE(session.capture()->cursor);
    EXPECT_TRUE(session.capture()->isWindow);
    EXPECT_EQ(session.capture()->sourceId, QStringLiteral("window:1"));
    // The picker's choice is saved as the user made it.
    EXPECT_EQ(saves, 1);
    EXPECT_TRUE(saved.showCursor);
    EXPECT_EQ(saved.settings.resolution, QStringLiteral("1080p"));
}

TEST_F(ScreenShareSessionTest, AnEncoderChangeReannouncesWithoutANewPublication) {
    // A share that wants sound the engine cannot capture would ask for a new capture on every change.
    saved.shareSound = false;
    ScreenShareSession& session = makeShare();
    awaitTask(session.toggle());
    ASSERT_TRUE(session.sharing()) << notices.join(u'\n').toStdString();
    ASSERT_TRUE(waitUntil([&] { return !adasAnnouncementAtBob().isEmpty(); }, kCarriedMs));
    const QString sid = adasShareAtBob()->sid;

    ScreenShareOptions lower = saved;
    lower.settings.resolution = QStringLiteral("360p");
    lower.settings.fps = 15;
    awaitTask(session.applyChange(lower));
    EXPECT_EQ(session.capture()->settings, lower.settings);
    ASSERT_TRUE(waitUntil([&] { return adasAnnouncementAtBob().startsWith(u"640x360@"); }, kCarriedMs))
        << adasAnnouncementAtBob().toStdString();
    EXPECT_EQ(adasShareAtBob()->sid, sid);
    EXPECT_TRUE(notices.isEmpty()) << notices.join(u'\n').toStdString();
}

// A higher frame rate or another sound choice needs a new capture: it is swapped into the
// running sender, so the publication and bob's view of it stay; sound added on the way goes out
// as a fresh share's does, and sound turned off is unpublished.
TEST_F(ScreenShareSessionTest, ChangesThatNeedANewCaptureSwapItUnderTheSamePublication) {
    saved.shareSound = false;
    ScreenShareSession& session = makeShare();
    awaitTask(session.toggle());
    ASSERT_TRUE(session.sharing()) << notices.join(u'\n').toStdString();
    ASSERT_TRUE(waitUntil([&] { return adasShareAtBob() && !bobsVideo.isEmpty(); }, kCarriedMs));
    const QString sid = adasShareAtBob()->sid;
    const QString firstTrack = session.videoTrack()->id;
    EXPECT_FALSE(adasSoundAtBob());

    ScreenShareOptions more = saved;
    more.settings.fps = 60;
    more.shareSound = true;
    awaitTask(session.applyChange(more));
    EXPECT_TRUE(notices.isEmpty()) << notices.join(u'\n').toStdString();
    ASSERT_TRUE(session.capture());
    EXPECT_EQ(session.capture()->captureFps, 60);
    EXPECT_TRUE(session.capture()->audio);
    ASSERT_NE(session.videoTrack()->id, firstTrack);
    // The sender sends the new capture: its frames are counted under the new track.
    EXPECT_TRUE(awaitTask(rtcweave::DesktopCaptureProbe::waitForFirstFrame(session.videoTrack()->id)));
    EXPECT_EQ(adasSharePublications(), 1);
    ASSERT_TRUE(waitUntil([&] { return adasSoundAtBob(); }, kCarriedMs));
    EXPECT_EQ(adasShareAtBob()->sid, sid);
    EXPECT_EQ(adasSoundAtBob()->name, QStringLiteral("screen_share_audio"));
    EXPECT_TRUE(adasSoundAtBob()->stereo);
    EXPECT_TRUE(rtcweave::OpusStereoTrackIds::instance().ids().contains(session.audioTrack()->id));

    ScreenShareOptions quiet = more;
    quiet.shareSound = false;
    awaitTask(session.applyChange(quiet));
    EXPECT_FALSE(session.capture()->audio);
    EXPECT_FALSE(session.audioTrack());
    ASSERT_TRUE(waitUntil([&] { return !adasSoundAtBob(); }, kCarriedMs));
    EXPECT_EQ(adasShareAtBob()->sid, sid);
    EXPECT_TRUE(notices.isEmpty()) << notices.join(u'\n').toStdString();
}

// The room's quality and source entries ask their dialog, save the choice and apply it; a
// cancelled dialog changes nothing.
TEST_F(ScreenShareSessionTest, TheQualityAndSourceDialogsSaveAndApplyTheirChoice) {
    saved.shareSound = false;
    ScreenShareSession& session = makeShare();
    std::optional<ScreenShareOptions> quality;
    bool offeredCursor = false;
    std::optional<ScreenShareSelection> source;
    std::optional<QString> openedOn;
    session.setChangeDialogs(
        [&](ScreenShareOptions, std::optional<QString> current,
            bool) -> QCoro::Task<std::optional<ScreenShareSelection>> {
            openedOn = current;
            co_return source;
        },
        [&](ScreenShareOptions, bool cursorSupported) -> QCoro::Task<std::optional<ScreenShareOptions>> {
            offeredCursor = cursorSupported;
            co_return quality;
        });
    awaitTask(session.toggle());
    ASSERT_TRUE(session.sharing()) << notices.join(u'\n').toStdString();
    const int savesAtStart = saves;

    awaitTask(session.changeQuality());
    EXPECT_EQ(saves, savesAtStart);
    EXPECT_TRUE(offeredCursor);
    quality = saved;
    quality->settings.resolution = QStringLiteral("360p");
    awaitTask(session.changeQuality());
    EXPECT_EQ(saves, savesAtStart + 1);
    EXPECT_EQ(session.capture()->settings.resolution, QStringLiteral("360p"));

    ScreenShareSelection other;
    other.sourceId = QStringLiteral("screen:0");
    other.name = QStringLiteral("Screen 1");
    other.options = saved;
    source = other;
    awaitTask(session.changeSource());
    EXPECT_EQ(openedOn, std::nullopt); // the platform chose the first screen
    EXPECT_EQ(session.capture()->sourceId, QStringLiteral("screen:0"));
    EXPECT_EQ(adasSharePublications(), 1);
    EXPECT_TRUE(notices.isEmpty()) << notices.join(u'\n').toStdString();
}

TEST_F(ScreenShareSessionTest, AnOverloadedSoftwareEncoderStepsTheShareDown) {
    saved.shareSound = false;
    saved.settings.fps = 60;
    ScreenShareSession& session = makeShare();
    awaitTask(session.toggle());
    ASSERT_TRUE(session.sharing()) << notices.join(u'\n').toStdString();
    // 14 ms a frame is more than a 60 fps encoder may take.
    ScreenShareSession::SenderSample sample;
    sample.encoderImplementation = QStringLiteral("libvpx");
    sample.framesPerSecond = 55;
    for (int i = 0; i < 4; ++i) {
        sample.framesEncoded += 300;
        sample.totalEncodeTime += 300 * 0.014;
        session.checkOverload(sample, 60.0);
    }
    ASSERT_TRUE(waitUntil([&] { return session.capture()->settings.fps == 30; }, kCarriedMs));
    EXPECT_EQ(session.overloadGuard().steps, QStringList{QStringLiteral("720p60>720p30+light")});
    EXPECT_TRUE(session.lightLowerLayers());
    // The viewers are told of the light layers; the user of the step.
    ASSERT_TRUE(
        waitUntil([&] { return adasAnnouncementAtBob().endsWith(u"320x180@375,320x180@375"); }, kCarriedMs))
        << adasAnnouncementAtBob().toStdString();
    ASSERT_TRUE(waitUntil([&] { return !notices.isEmpty(); }));
    EXPECT_TRUE(notices.last().contains(u"720p 30 fps")) << notices.last().toStdString();
}

// The share's sound is published alike whichever capture brings it.
TEST(ScreenShareOptionsTest, ShareSoundAndVideoPublishOptions) {
    const RoomPublishOptions audio = ScreenShareSession::audioPublishOptions();
    EXPECT_TRUE(audio.stereo);
    EXPECT_EQ(audio.audioMaxBitrate, 128000);
    EXPECT_EQ(audio.audioDtx, false);
    EXPECT_EQ(audio.audioRed, true);

    const RoomPublishOptions video = ScreenShareSession::videoPublishOptions(
        ScreenShareProfile::resolve(30, ScreenShareOptimizeFor::motion, "1080p"));
    EXPECT_EQ(QSize(video.width, video.height), QSize(1920, 1080));
    ASSERT_EQ(video.layers.size(), 3);
    EXPECT_EQ(video.layers[0].width, 480);
    EXPECT_EQ(video.layers[2].bitrateBps, 5000000);
    EXPECT_TRUE(ScreenShareSession::videoPublishOptions(
                    ScreenShareProfile::resolve(30, ScreenShareOptimizeFor::motion, "360p"))
                    .layers.isEmpty());
}

} // namespace
