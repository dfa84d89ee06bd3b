/*
 * Tests the video renderer against a scripted engine, and the view's layout arithmetic without any
 * engine. The renderer sends method calls, and the engine's replies and texture events come back
 * to shape its value, its listeners and the log. Calls such as setSrcObject return before the
 * engine has answered, so tests flush before they look at the outcome. Initialising comes before
 * setting a stream, and disposing ends both the texture and the listeners.
 */
#include "bridge_calls.h"
#include "fake_engine.h"

#include "rtcweave/rtc_video_renderer.h"
#include "rtcweave/rtc_video_view.h"
#include "rtcweave/web_rtc.h"

#include "tests/support/case_name.h"
#include "tests/support/wait.h"

#include <gtest/gtest.h>

using namespace rtcweave;
using rtcweave::testing::FakeEngine;
using rtcweave::testing::failureOf;
using rtcweave::testing::run;

namespace {

// The number must match the textureId the fake engine replies with, since the renderer listens on
// the channel of its own texture.
const QString kTexture = QStringLiteral("RtcWeave/Texture42");

StreamPtr streamOf(const QString& id) {
    auto stream = std::make_shared<MediaStreamNative>();
    stream->id = id;
    stream->ownerTag = QStringLiteral("pc3");
    return stream;
}

// A fake engine that hands out texture 42 and answers the renderer's other calls.
class VideoRendererTest : public ::testing::Test {
protected:
    VideoRendererTest() {
        // These replies are the working defaults; a test that needs a failure or a delayed answer
        // replaces one before making the call.
        engine.reply("createVideoRenderer", QVariantMap{{"textureId", 42}});
        engine.reply("videoRendererSetSrcObject", QVariant());
        engine.reply("videoRendererDispose", QVariant());
        engine.openChannel(kTexture);
        setBridgeLogSink([this](const QString& line) { logged << line; });
        QObject::connect(&renderer, &RTCVideoRenderer::valueChanged, [this] { ++changes; });
    }
    // The sink captures this fixture, so it has to be cleared before the list it writes to is
    // gone.
    ~VideoRendererTest() override { setBridgeLogSink({}); }

    void initialised() {
        run(renderer.initialize());
        // A failed ASSERT returns from this helper only; the test that called it goes on.
        ASSERT_EQ(renderer.textureId(), 42);
    }
    // Returns once the engine has answered every call made before: calls are answered in order.
    void flush() { failureOf(WebRTC::invokeMethod("flush")); }
    // Takes variants instead of integers so that a test can send a size of the wrong type.
    void sizeEvent(const QVariant& width, const QVariant& height) {
        engine.emitEvent(kTexture, QVariantMap{{"event", "didTextureChangeVideoSize"}, {"width", width}, {"height", height}});
    }

    FakeEngine engine;
    RTCVideoRenderer renderer;
    QStringList logged;
    int changes = 0;
};

TEST_F(VideoRendererTest, ConcurrentInitialisationsShareOneTexture) {
    // Holding on to the result keeps the engine's answer open, which leaves time for both calls to
    // be under way at once.
    std::optional<belmiq::engine::MethodResult> pending;
    engine.answer("createVideoRenderer", [&](const QVariantMap& arguments, belmiq::engine::MethodResult result) {
        EXPECT_TRUE(arguments.isEmpty());
        pending = result;
    });
    auto first = renderer.initialize();
    auto second = renderer.initialize();
    ASSERT_TRUE(belmiq::testing::waitUntil([&] { return pending.has_value(); }));
    // The second call must wait for the same answer, not return early because an initialisation
    // has already begun.
    EXPECT_FALSE(second.isReady());
    pending->success(QVariantMap{{"textureId", 42}});
    run(std::move(first));
    run(std::move(second));
    // A call after the texture exists completes without another request, so the engine has still
    // seen just one.
    run(renderer.initialize());
    EXPECT_EQ(engine.methods(), (QStringList{"createVideoRenderer"}));
    EXPECT_EQ(renderer.textureId(), 42);
}

TEST_F(VideoRendererTest, AFailedInitialisationReachesItsCallerAndTheNextCallTriesAgain) {
    engine.fail("createVideoRenderer", "noTexture", QString("out of textures"));
    EXPECT_EQ(failureOf(renderer.initialize()), "out of textures");
    // The failure leaves no texture id behind and is not remembered, so the next call sends a
    // second request instead of repeating the error.
    EXPECT_FALSE(renderer.textureId());
    engine.reply("createVideoRenderer", QVariantMap{{"textureId", 42}});
    initialised();
    EXPECT_EQ(engine.methods(), (QStringList{"createVideoRenderer", "createVideoRenderer"}));
    // The texture's events reach the renderer.
    sizeEvent(8, 6);
    EXPECT_EQ(renderer.value().width, 8);
}

TEST_F(VideoRendererTest, SizeAndRotationEventsShapeTheValueAndCallOnResize) {
    initialised();
    // With a stream set, renderVideo becomes true, which the value compared below expects.
    renderer.setSrcObject(streamOf("s1"));
    flush();
    int resizes = 0;
    renderer.setOnResize([&] { ++resizes; });
    sizeEvent(1280, 720);
    engine.emitEvent(kTexture, QVariantMap{{"event", "didTextureChangeRotation"}, {"rotation", 90}});
    EXPECT_EQ(renderer.value(), (VideoValue{1280, 720, 90, true}));
    // A quarter turn swaps the sides: 720 / 1280 = 0.5625 instead of 1280 / 720.
    EXPECT_DOUBLE_EQ(renderer.value().aspectRatio(), 0.5625);
    EXPECT_EQ(resizes, 2);
    engine.emitEvent(kTexture, QVariantMap{{"event", "didFirstFrameRendered"}});
    EXPECT_EQ(resizes, 2);
    sizeEvent(0, 0);
    // A zero size gives a ratio of 1 instead of a division by zero.
    EXPECT_DOUBLE_EQ(renderer.value().aspectRatio(), 1.0);
    // A size of another type is lost with its event; the value stays.
    sizeEvent("wide", 720);
    EXPECT_EQ(renderer.value().width, 0);
    // The dropped event leaves exactly one line in the log and raises no error here.
    EXPECT_EQ(logged.size(), 1);
}

TEST_F(VideoRendererTest, SettingTheStreamSendsItsIdsAndNoStreamEmptiesTheValue) {
    initialised();
    renderer.setSrcObject(streamOf("s1"));
    flush();
    EXPECT_EQ(engine.lastArguments("videoRendererSetSrcObject"),
              (QVariantMap{{"textureId", 42}, {"streamId", "s1"}, {"ownerTag", "pc3"}}));
    sizeEvent(640, 480);
    EXPECT_EQ(renderer.value(), (VideoValue{640, 480, 0, true}));
    renderer.setSrcObject(nullptr);
    // The value changes only when the engine has answered.
    EXPECT_EQ(renderer.value().width, 640);
    flush();
    // Detaching is the same engine call with empty ids, still addressed to the texture.
    EXPECT_EQ(engine.lastArguments("videoRendererSetSrcObject"),
              (QVariantMap{{"textureId", 42}, {"streamId", ""}, {"ownerTag", ""}}));
    EXPECT_EQ(renderer.value(), VideoValue{});
}

TEST_F(VideoRendererTest, SetSrcObjectErrorsAreOnlyPrinted) {
    initialised();
    engine.fail("videoRendererSetSrcObject", "attachFailed", QString("no such stream"));
    renderer.setSrcObject(streamOf("gone"));
    flush();
    EXPECT_EQ(logged, (QStringList{"Got exception for RTCVideoRenderer::setSrcObject: no such stream"}));
    // The failed attach doesn't undo the assignment: srcObject still returns the stream the engine
    // refused.
    EXPECT_EQ(renderer.srcObject()->id, "gone");
}

TEST_F(VideoRendererTest, TheStreamNeedsALiveInitialisedRenderer) {
    // The setter throws straight away instead of logging. Wrapping it in a small coroutine turns
    // the exception into a failed task, which failureOf can read.
    EXPECT_EQ(failureOf([&]() -> QCoro::Task<> {
                  renderer.setSrcObject(streamOf("s1"));
                  co_return;
              }()),
              "Call initialize before setting the stream");
    flush();
    // The flush is recorded too, so finding it alone proves that the refused setter sent nothing.
    EXPECT_EQ(engine.methods(), QStringList{"flush"});
    initialised();
    run(renderer.dispose());
    EXPECT_TRUE(renderer.disposed());
    EXPECT_EQ(engine.lastArguments("videoRendererDispose"), (QVariantMap{{"textureId", 42}}));
    EXPECT_EQ(failureOf([&]() -> QCoro::Task<> {
                  renderer.setSrcObject(streamOf("s1"));
                  co_return;
              }()),
              "Can't set srcObject: The RTCVideoRenderer is disposed");
}

TEST_F(VideoRendererTest, RenderStatsReachTheProcessStreamWithEveryKeyLater) {
    initialised();
    QList<QVariantMap> reports;
    const auto connection = QObject::connect(&VideoRenderStats::instance(), &VideoRenderStats::reported,
                                             [&](const QVariantMap& report) { reports << report; });
    const QVariantMap event{{"event", "renderStats"}, {"trackId", "t1"}, {"in", 30}, {"shown", 28}, {"skipped", 2},
                            {"repeated", 0}, {"pulls", 28}, {"pullGapMs", 33.4}, {"pullSpreadMs", 4.0}, {"convertMs", 1.5}};
    engine.emitEvent(kTexture, event);
    // The report must not arrive inside the emitting call; it comes only once the event loop has
    // run.
    EXPECT_TRUE(reports.isEmpty());
    ASSERT_TRUE(belmiq::testing::waitUntil([&] { return !reports.isEmpty(); }));
    EXPECT_EQ(reports, QList<QVariantMap>{event});
    // Statistics pass by the renderer's value, so its listeners are not told.
    EXPECT_EQ(changes, 0);
    // The reporting object is shared by the whole process, while the lambda refers to this test's
    // local list, so the connection is cut before the list goes away.
    QObject::disconnect(connection);
}

TEST_F(VideoRendererTest, DisposeEndsTheNotifierAndLaterEventsChangeNothing) {
    initialised();
    renderer.setSrcObject(streamOf("s1"));
    flush();
    const int before = changes;
    // The one change comes from attaching the stream; disposing must not add another.
    EXPECT_EQ(before, 1);
    run(renderer.dispose());
    sizeEvent(320, 240);
    EXPECT_EQ(changes, before);
    EXPECT_EQ(renderer.textureId(), std::nullopt);
}

TEST_F(VideoRendererTest, DisposeWithoutTextureSendsNothingAndStillDropsListeners) {
    run(renderer.dispose());
    flush();
    EXPECT_EQ(engine.methods(), QStringList{"flush"});
    engine.reply("createVideoRenderer", QVariantMap{{"textureId", 42}});
    // The renderer can still be initialised after a dispose that found no texture. The listener
    // from the fixture is gone, though, so attaching a stream leaves the count at zero.
    initialised();
    renderer.setSrcObject(streamOf("s1"));
    flush();
    EXPECT_EQ(changes, 0);
}

TEST_F(VideoRendererTest, AFailedDisposeKeepsTheTextureAndTheListeners) {
    initialised();
    engine.fail("videoRendererDispose", "busy", QString("texture in use"));
    EXPECT_EQ(failureOf(renderer.dispose()), "Failed to RTCVideoRenderer::dispose: texture in use");
    // Only a successful dispose counts. After the error the renderer still accepts a stream, and
    // the single change shows that the listener was kept.
    EXPECT_FALSE(renderer.disposed());
    renderer.setSrcObject(streamOf("s1"));
    flush();
    EXPECT_EQ(changes, 1);
}

// The expected rectangle is in view coordinates; a negative offset means the picture is cut off
// evenly on both sides.
struct FitCase {
    std::string name;
    VideoValue value;
    VideoObjectFit fit;
    QRectF expected;
};

class VideoViewFit : public ::testing::TestWithParam<FitCase> {};

// A 400 by 300 view.
TEST_P(VideoViewFit, PlacesThePictureCentred) {
    // The layout is a static function of view size, value and fit, so no widget or texture is
    // needed.
    EXPECT_EQ(RTCVideoView::pictureRect(QSizeF(400, 300), GetParam().value, GetParam().fit), GetParam().expected);
}

// Contain takes the smaller scale, cover the larger. For 1280 by 720 these are 400/1280 = 0.3125,
// giving 400 by 225 at y = (300 - 225) / 2 = 37.5, and 300/720, giving 533.3 by 300 at x = -66.7.
// A turn of 90 or 270 swaps the sides first: 720 by 1280 contained scales by 300/1280 to 168.75 by
// 300. An empty value has ratio 1, hence the 300 square at x = 50.
INSTANTIATE_TEST_SUITE_P(
    Layout, VideoViewFit,
    ::testing::Values(FitCase{"wide picture contained", {1280, 720, 0, true}, VideoObjectFit::contain, {0, 37.5, 400, 225}},
                      FitCase{"wide picture covers", {1280, 720, 0, true}, VideoObjectFit::cover, {-66.6666666666667, 0, 533.333333333333, 300}},
                      FitCase{"quarter turn is tall", {1280, 720, 90, true}, VideoObjectFit::contain, {115.625, 0, 168.75, 300}},
                      FitCase{"quarter turn covers", {1280, 720, 270, true}, VideoObjectFit::cover, {0, -205.555555555556, 400, 711.111111111111}},
                      FitCase{"unknown size is square", {}, VideoObjectFit::contain, {50, 0, 300, 300}}),
    belmiq::testing::NamedCase{});

} // namespace
