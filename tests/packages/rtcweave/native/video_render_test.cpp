/*
 * Plays test camera and desktop streams through a real GStreamer engine into a renderer and its
 * view, then checks colours in grabbed images instead of frame data. The fixture initialises the
 * renderer on the engine and keeps the streams that its teardown stops and disposes. A test
 * attaches a camera, waits in drawnAt until both the reported size and the painted picture are
 * there, and then reads pixels whose bar follows from the layout. Two tests go further, to the
 * render statistics and to the size found by the desktop capture probe.
 */
#include "rtcweave/desktop_capture_probe.h"
#include "rtcweave/media_device_native.h"
#include "rtcweave/native/gst_webrtc_engine.h"
#include "rtcweave/peer_connection_native.h"
#include "rtcweave/rtc_video_renderer.h"
#include "rtcweave/rtc_video_view.h"
#include "rtcweave/web_rtc.h"

#include "tests/support/wait.h"

#include "engine_run.h"

#include <gtest/gtest.h>

#include <QImage>

using namespace rtcweave;
using belmiq::testing::waitUntil;
using rtcweave::testing::runOnEngine;

namespace {

// The test pattern's colour bars, left to right: white, yellow, cyan, green, magenta, red, blue.
bool near(QColor actual, QColor expected) {
    // Each channel may be off by up to 23: 255 against 232 passes, 255 against 231 does not. The
    // bar colours differ by a full 255 in at least one channel, so the tolerance can't confuse two
    // of them.
    return std::abs(actual.red() - expected.red()) < 24 && std::abs(actual.green() - expected.green()) < 24 &&
           std::abs(actual.blue() - expected.blue()) < 24;
}
const QColor kFirstBar(255, 255, 255);
const QColor kSecondBar(255, 255, 0);
const QColor kMiddleBar(0, 255, 0);
const QColor kLastBar(0, 0, 255);

// The engine with test sources and a short statistics period; a 400 by 300 view of a renderer.
class VideoRendering : public ::testing::Test {
protected:
    VideoRendering()
        : engine(native::EngineOptions{false, true, 440.0, "appsink", 200})
        , view(&renderer) {
        // The engine member already exists here, and the reset comes before the renderer's first
        // call, so each test initialises from reset state.
        WebRTC::resetForTesting();
        view.resize(400, 300);
        runOnEngine(renderer.initialize());
    }
    ~VideoRendering() override {
        // The renderer lets go before its sources end, and a stream's tracks stop before the
        // stream is disposed. All of this runs in the destructor body, while the engine member is
        // still alive.
        runOnEngine(renderer.dispose());
        for (const StreamPtr& stream : streams) {
            for (const TrackPtr& track : stream->getTracks())
                runOnEngine(track->stop());
            runOnEngine(stream->dispose());
        }
        WebRTC::resetForTesting();
    }

    StreamPtr camera(int width, int height) {
        // Keeping the stream in the list hands it to the destructor, which stops its tracks; a
        // test need not clean up after a camera.
        streams << runOnEngine(MediaDeviceNative::instance().getUserMedia(
            {{"audio", false}, {"video", QVariantMap{{"targetWidth", width}, {"targetHeight", height}}}}));
        return streams.last();
    }
    // What the view draws once the picture has the given size.
    QImage drawnAt(QSize size) {
        // The centre is green in the old and in the new picture alike, so the colour check below
        // can't tell two streams apart. Waiting for the reported size first does that.
        EXPECT_TRUE(waitUntil([&] { return renderer.value().width == size.width() && renderer.value().height == size.height() &&
                                           renderer.value().renderVideo; },
                              8000));
        QImage drawn;
        // Each poll paints the view again through grab(). With seven bars over 400 pixels, each is
        // about 57 wide and the fourth spans roughly 171 to 229, so x = 200 is green, mirrored or
        // not.
        EXPECT_TRUE(waitUntil([&] {
            drawn = view.grab().toImage();
            return near(drawn.pixelColor(200, 150), kMiddleBar);
        }, 8000));
        return drawn;
    }

    // Order matters: the view is built on the renderer's address, and members are destroyed in
    // reverse, so the view goes first and the engine outlives both.
    native::GstWebRtcEngine engine;
    RTCVideoRenderer renderer;
    RTCVideoView view;
    QList<StreamPtr> streams;
};

TEST_F(VideoRendering, ACameraPreviewReachesTheViewFittedAndMirrored) {
    renderer.setSrcObject(camera(320, 240));
    const QImage drawn = drawnAt({320, 240});
    // 4:3 in 4:3 fills the view: the first bar at the left edge, the last at the right.
    EXPECT_TRUE(near(drawn.pixelColor(10, 60), kFirstBar)) << drawn.pixelColor(10, 60).name().toStdString();
    EXPECT_TRUE(near(drawn.pixelColor(390, 60), kLastBar)) << drawn.pixelColor(390, 60).name().toStdString();

    view.setMirror(true);
    // One grab without waiting is enough: mirroring is expected to apply to the picture the view
    // already has, not just to the next frame.
    const QImage mirrored = view.grab().toImage();
    EXPECT_TRUE(near(mirrored.pixelColor(10, 60), kLastBar));
    EXPECT_TRUE(near(mirrored.pixelColor(390, 60), kFirstBar));
}

TEST_F(VideoRendering, ANewStreamOfAnotherSizeReshapesThePicture) {
    renderer.setSrcObject(camera(320, 240));
    drawnAt({320, 240});
    int resizes = 0;
    // Set after the first picture has settled, so only the change to the second stream is counted.
    renderer.setOnResize([&] { ++resizes; });

    renderer.setSrcObject(camera(640, 360));
    const QImage wide = drawnAt({640, 360});
    // At least one, not exactly one, because rotation events call onResize as well as size events.
    EXPECT_GE(resizes, 1);
    // 16:9 contained in 4:3: bars across the whole width, empty bands above and below.
    EXPECT_TRUE(near(wide.pixelColor(10, 150), kFirstBar));
    EXPECT_FALSE(near(wide.pixelColor(200, 10), kMiddleBar));
    // Covering fills the height and cuts the sides instead.
    view.setObjectFit(VideoObjectFit::cover);
    const QImage covered = view.grab().toImage();
    // Contained, 640 by 360 scales by 0.625 to 400 by 225 and starts at y = 37.5, so row 10 is in
    // the empty band. Covering scales by 300/360 to about 533 by 300, which reaches row 10.
    EXPECT_TRUE(near(covered.pixelColor(200, 10), kMiddleBar));
    EXPECT_TRUE(near(wide.pixelColor(30, 150), kFirstBar));
    // Covering shifts the picture left by about 66.7, so x = 30 is 96.7 into it. Bars are then
    // about 76 wide, which makes that the second one; contained, x = 30 is still within the first
    // 57.
    EXPECT_TRUE(near(covered.pixelColor(30, 150), kSecondBar));

    renderer.setSrcObject(nullptr);
    ASSERT_TRUE(waitUntil([&] { return renderer.value() == VideoValue{}; }, 4000));
}

TEST_F(VideoRendering, RenderStatsCountFramesDrawnAndDropped) {
    QList<QVariantMap> reports;
    QObject::connect(&VideoRenderStats::instance(), &VideoRenderStats::reported, &view,
                     [&](const QVariantMap& report) { reports << report; });
    const StreamPtr stream = camera(320, 240);
    renderer.setSrcObject(stream);
    drawnAt({320, 240});
    // The view draws only when asked here, so most frames are dropped unseen.
    ASSERT_TRUE(waitUntil([&] { return reports.size() >= 3; }, 8000));
    qint64 in = 0, shown = 0, skipped = 0, repeated = 0, pulls = 0;
    for (const QVariantMap& report : reports) {
        EXPECT_EQ(report.value("event"), "renderStats");
        EXPECT_EQ(report.value("trackId"), stream->videoTracks.first()->id);
        in += report.value("in").toLongLong();
        shown += report.value("shown").toLongLong();
        skipped += report.value("skipped").toLongLong();
        repeated += report.value("repeated").toLongLong();
        pulls += report.value("pulls").toLongLong();
        EXPECT_GE(report.value("convertMs").toDouble(), 0.0);
    }
    EXPECT_GT(in, 5);
    EXPECT_GT(skipped, 0);
    // Each pull either shows a new frame or repeats one, so the two counts must add up exactly.
    EXPECT_EQ(shown + repeated, pulls);
    // Allows one frame of slack between the sums: with 30 in, shown and skipped may make 31 but
    // not 32.
    EXPECT_LE(shown + skipped, in + 1);
}

TEST_F(VideoRendering, TheDesktopCaptureSizeIsThatOfItsFirstFrame) {
    streams << runOnEngine(MediaDeviceNative::instance().getDisplayMedia(
        {{"audio", false}, {"video", QVariantMap{{"targetWidth", 640}, {"targetHeight", 360}}}}));
    const TrackPtr share = streams.last()->videoTracks.first();
    // Nothing captures before the track is sent or shown.
    EXPECT_EQ(runOnEngine(DesktopCaptureProbe::waitForFirstFrame("no-such-track")), std::nullopt);

    const auto connection = runOnEngine(RTCPeerConnectionNative::create({{"iceServers", QVariantList()}}));
    // Adding the track to a connection is what sets the capture going; without it there would be
    // no first frame to wait for.
    runOnEngine(connection->addTrack(share, streams.last()));
    const auto size = runOnEngine(DesktopCaptureProbe::waitForFirstFrame(share->id));
    ASSERT_TRUE(size);
    EXPECT_EQ(*size, (DesktopCaptureSize{640, 360}));
    runOnEngine(connection->dispose());
}

} // namespace
