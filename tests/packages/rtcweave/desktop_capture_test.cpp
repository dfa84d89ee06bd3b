/*
 * Tests the list of desktop sources and the probe that asks the engine for a first frame's size
 * and for its capabilities. The capturer tests script FakeEngine, fill the list with getSources,
 * and then compare ids, fields and the order of the signals. The probe tests for a first frame
 * swap in a clock that moves when the probe pauses, so waiting up to the deadline takes no real
 * time. The capturer, the probe's timing, its kept capabilities and the log sink outlive a single
 * test, so tests refill or reset what they use.
 */
#include "bridge_calls.h"
#include "fake_engine.h"

#include "rtcweave/desktop_capture_probe.h"
#include "rtcweave/desktop_capturer_native.h"
#include "rtcweave/rtc_weave_event_channel.h"
#include "rtcweave/web_rtc.h"

#include "tests/support/case_name.h"

#include <gtest/gtest.h>

using namespace rtcweave;
using rtcweave::testing::FakeEngine;
using rtcweave::testing::failureOf;
using rtcweave::testing::run;

namespace {

// Holds what a source needs to be accepted, thumbnailSize included, as a reply without that one
// fails. The thumbnail itself may be missing and is added by the tests that want it.
QVariantMap sourceMap(const QString& id, const QString& name, const QString& type = "screen") {
    return {{"id", id}, {"name", name}, {"type", type}, {"thumbnailSize", QVariantMap{{"width", 320}, {"height", 180}}}};
}

QStringList idsOf(const QList<DesktopSourcePtr>& sources) {
    QStringList ids;
    for (const DesktopSourcePtr& source : sources)
        ids << source->id;
    return ids;
}

// What the capturer's and its sources' streams delivered, in order.
struct SourceStreams {
    QStringList seen;

    // The lambdas keep a pointer to this object, so it has to stay where it was built; its QObject
    // member already rules out copying and moving.
    explicit SourceStreams(DesktopCapturerNative& capturer) {
        // Builds a slot for one kind of signal. With "added" and the source w:3 it writes
        // "added:w:3".
        const auto record = [this](const char* what) {
            return [this, what](const DesktopSourcePtr& s) { seen << QString::fromLatin1(what) + ":" + s->id; };
        };
        QObject::connect(&capturer, &DesktopCapturerNative::sourceAdded, &context, record("added"));
        QObject::connect(&capturer, &DesktopCapturerNative::sourceRemoved, &context, record("removed"));
        QObject::connect(&capturer, &DesktopCapturerNative::sourceNameChanged, &context, record("name"));
        QObject::connect(&capturer, &DesktopCapturerNative::sourceThumbnailChanged, &context, record("thumbnail"));
    }
    // Listens to one source object's own signals, which are separate from the capturer's. They
    // share the list seen, so the order between the two can be checked.
    void follow(const DesktopSourcePtr& source) {
        QObject::connect(source.get(), &DesktopCapturerSourceNative::nameChanged, &context,
                         [this](const QString& name) { seen << "own name:" + name; });
        QObject::connect(source.get(), &DesktopCapturerSourceNative::thumbnailChanged, &context,
                         [this](const QByteArray& bytes) { seen << "own thumbnail:" + QString::fromUtf8(bytes); });
    }

    // The capturer outlives this object, and its connections end when the context is destroyed.
    // The context is declared after seen and so goes first, while the list still exists.
    QObject context;
};

TEST(DesktopCapturer, GetSourcesAsksForTheTypesInOrderAndKeepsTheReplyInOrder) {
    FakeEngine engine;
    QVariantMap windowWithThumbnail = sourceMap("w:7", "Editor", "window");
    windowWithThumbnail.insert("thumbnail", QByteArray("png"));
    // The reply holds s:0, w:7 and s:0 again. The result is two sources in the order s:0, w:7,
    // with the first one named by the last entry.
    engine.reply("getDesktopSources",
                 QVariantMap{{"sources", QVariantList{sourceMap("s:0", "Screen 1"), windowWithThumbnail,
                                                      sourceMap("s:0", "Screen 1 again")}}});
    auto& capturer = DesktopCapturerNative::instance();
    const QList<DesktopSourcePtr> sources =
        run(capturer.getSources({DesktopSourceType::window, DesktopSourceType::screen}));

    // The types go out in the order the caller gave them, window before screen.
    EXPECT_EQ(engine.lastArguments("getDesktopSources"), (QVariantMap{{"types", QStringList{"window", "screen"}}}));
    // A repeated id replaces the earlier source in its place.
    ASSERT_EQ(idsOf(sources), (QStringList{"s:0", "w:7"}));
    EXPECT_EQ(sources[0]->name, "Screen 1 again");
    EXPECT_EQ(sources[1]->type, DesktopSourceType::window);
    EXPECT_EQ(sources[1]->thumbnail, QByteArray("png"));
    // A missing thumbnail stays unset, which differs from one that is set but empty.
    EXPECT_FALSE(sources[0]->thumbnail);

    // The next call starts from an empty list.
    engine.reply("getDesktopSources", QVariantMap{{"sources", QVariantList{sourceMap("s:1", "Screen 2")}}});
    EXPECT_EQ(idsOf(run(capturer.getSources({DesktopSourceType::screen}))), QStringList{"s:1"});
    // The capturer keeps the list it returned, and nothing from the first call is left in it.
    EXPECT_EQ(idsOf(capturer.sources()), QStringList{"s:1"});
}

TEST(DesktopCapturer, BadRepliesFailAndCallErrorsPassUnwrapped) {
    FakeEngine engine;
    auto& capturer = DesktopCapturerNative::instance();
    engine.reply("getDesktopSources", QVariant());
    EXPECT_EQ(failureOf(capturer.getSources({DesktopSourceType::screen})), "getDesktopSources return null, something wrong");
    QVariantMap noSize = sourceMap("s:0", "Screen 1");
    // One source without its size makes the whole call fail, with a text that names the missing
    // field.
    noSize.remove("thumbnailSize");
    engine.reply("getDesktopSources", QVariantMap{{"sources", QVariantList{noSize}}});
    EXPECT_TRUE(failureOf(capturer.getSources({DesktopSourceType::screen})).contains("thumbnailSize"));
    engine.fail("getDesktopSources", "e", QString("no display"));
    // The engine's message comes through as it is. Calls on the media devices would put "Unable
    // to" and a label in front.
    EXPECT_EQ(failureOf(capturer.getSources({DesktopSourceType::screen})), "no display");

    engine.reply("updateDesktopSources", QVariant());
    EXPECT_EQ(failureOf(capturer.updateSources({DesktopSourceType::screen})), "updateSources return null, something wrong");
    engine.reply("updateDesktopSources", QVariantMap{{"result", true}});
    // The result is the engine's own true or false; a null reply is a failure and not a false.
    EXPECT_TRUE(run(capturer.updateSources({DesktopSourceType::window})));
    EXPECT_EQ(engine.lastArguments("updateDesktopSources"), (QVariantMap{{"types", QStringList{"window"}}}));
}

TEST(DesktopCapturer, SourceEventsKeepTheListCurrent) {
    FakeEngine engine;
    engine.reply("getDesktopSources", QVariantMap{{"sources", QVariantList{sourceMap("s:0", "Screen 1")}}});
    auto& capturer = DesktopCapturerNative::instance();
    const QList<DesktopSourcePtr> sources = run(capturer.getSources({DesktopSourceType::screen}));
    // Connected after getSources, so signals from filling the list are not recorded.
    SourceStreams streams(capturer);
    streams.follow(sources.first());
    QStringList logged;
    setBridgeLogSink([&](const QString& line) { logged << line; });

    const auto emitEvent = [&](const QString& event, QVariantMap map) {
        // The map is taken by value, so adding the event name changes a copy and not the caller's
        // map.
        map.insert("event", event);
        engine.emitEvent(QString::fromLatin1(kEventChannel), map);
    };
    // An added event for an id already in the list is dropped: no signal follows, and the known
    // source is not replaced.
    emitEvent("desktopSourceAdded", sourceMap("s:0", "Renamed by a stale event"));
    emitEvent("desktopSourceAdded", sourceMap("w:3", "Terminal", "window"));
    emitEvent("desktopSourceNameChanged", {{"id", "s:0"}, {"name", "Left screen"}});
    emitEvent("desktopSourceThumbnailChanged", {{"id", "s:0"}, {"thumbnail", QByteArray("jpg")}});
    // An event without bytes clears the thumbnail. The capturer still signals the change, but the
    // source's own signal does not fire, which is why seen has "thumbnail:s:0" twice and "own
    // thumbnail" once.
    emitEvent("desktopSourceThumbnailChanged", {{"id", "s:0"}});
    // These three events name an id that is not in the list, and none of them leads to a signal.
    emitEvent("desktopSourceThumbnailChanged", {{"id", "nobody"}, {"thumbnail", QByteArray("x")}});
    emitEvent("desktopSourceNameChanged", {{"id", "nobody"}, {"name", "x"}});
    emitEvent("desktopSourceRemoved", {{"id", "nobody"}});
    emitEvent("desktopSourceRemoved", {{"id", "w:3"}});
    setBridgeLogSink({});

    // For one event the capturer's signal comes before the source's own.
    EXPECT_EQ(streams.seen, (QStringList{"added:w:3", "name:s:0", "own name:Left screen", "thumbnail:s:0",
                                         "own thumbnail:jpg", "thumbnail:s:0", "removed:w:3"}));
    EXPECT_EQ(idsOf(capturer.sources()), QStringList{"s:0"});
    // The source handed out before the events is the same object the capturer updates, so the
    // caller sees the new name without asking again.
    EXPECT_EQ(sources.first()->name, "Left screen");
    EXPECT_FALSE(sources.first()->thumbnail);
    ASSERT_EQ(logged.size(), 1);
    EXPECT_TRUE(logged.first().startsWith("desktopSourceThumbnailChanged: "));
}

// A poll clock that moves only when the probe pauses.
struct SteppedTiming {
    // Time starts at 0 and grows by what the probe asks to wait, so the pauses also tell how often
    // it waited.
    qint64 now = 0;
    QList<qint64> pauses;

    // Both functions point back to this object, so it has to outlive their use; the test clears
    // the timing before the clock goes away.
    DesktopCaptureProbe::Timing timing() {
        return {[this] { return now; },
                [this](qint64 ms) -> QCoro::Task<> {
                    pauses << ms;
                    now += ms;
                    // Makes the lambda a coroutine that ends at once, so the probe goes straight
                    // on to its next read.
                    co_return;
                }};
    }
};

struct FirstFrameCase {
    const char* name;
    std::function<void(FakeEngine&)> script;
    std::optional<DesktopCaptureSize> expected;
    // The exact number of reads, which shows when polling stops. A reply with no frames yet is
    // asked for again, while an error, an unknown method or a reply of the wrong shape ends it
    // after 1.
    int calls;
};

class FirstFrame : public ::testing::TestWithParam<FirstFrameCase> {};

TEST_P(FirstFrame, PollsUntilASizeOrTheDeadline) {
    FakeEngine engine;
    GetParam().script(engine);
    SteppedTiming clock;
    // The timing is set for the whole probe and not for one call, so it has to be in place before
    // the wait starts.
    DesktopCaptureProbe::setTimingForTesting(clock.timing());
    const std::optional<DesktopCaptureSize> size = run(DesktopCaptureProbe::waitForFirstFrame("video3"));
    // Drops the functions that point to the clock, a local of this test.
    DesktopCaptureProbe::setTimingForTesting({});

    EXPECT_EQ(size, GetParam().expected);
    EXPECT_EQ(engine.methods().count("getDesktopCaptureSize"), GetParam().calls);
    EXPECT_EQ(engine.lastArguments("getDesktopCaptureSize"), (QVariantMap{{"trackId", "video3"}}));
    // Cases that end on the first read have no pauses, and the loop then checks nothing.
    for (qint64 pause : clock.pauses)
        EXPECT_EQ(pause, 50);
}

// No frame yet: a read at 0, 50, ... 1500 ms and one past the deadline.
INSTANTIATE_TEST_SUITE_P(
    DesktopCaptureProbe, FirstFrame,
    ::testing::Values(
        FirstFrameCase{"NoFrameUntilTheDeadline",
                       [](FakeEngine& e) { e.reply("getDesktopCaptureSize", QVariantMap{{"frames", 0}}); }, std::nullopt,
                       32},
        FirstFrameCase{"FractionalSizeCutToWholePixels",
                       [](FakeEngine& e) {
                           // The fraction is cut off and not rounded: 1919.6 gives 1919, where
                           // rounding would give 1920.
                           e.reply("getDesktopCaptureSize",
                                   QVariantMap{{"frames", 3}, {"firstWidth", 1919.6}, {"firstHeight", 1080}});
                       },
                       DesktopCaptureSize{1919, 1080}, 1},
        FirstFrameCase{"SizeAfterSomePolls",
                       [](FakeEngine& e) {
                           // The counter is held by a shared pointer because the lambda may be
                           // copied when it is stored; the copies then go on counting together.
                           auto reads = std::make_shared<int>(0);
                           e.answer("getDesktopCaptureSize", [reads](const QVariantMap&, belmiq::engine::MethodResult r) {
                               // Reads 1 and 2 say that no frame has come, and read 3 brings 640
                               // by 480, which makes 3 calls.
                               r.success(++*reads < 3 ? QVariantMap{{"frames", 0}, {"firstWidth", 0}}
                                                      : QVariantMap{{"frames", 1}, {"firstWidth", 640}, {"firstHeight", 480}});
                           });
                       },
                       DesktopCaptureSize{640, 480}, 3},
        FirstFrameCase{"EngineWithoutTheMethod", [](FakeEngine&) {}, std::nullopt, 1},
        FirstFrameCase{"ReplyThatIsNotAMap", [](FakeEngine& e) { e.reply("getDesktopCaptureSize", QVariantList{1}); },
                       std::nullopt, 1},
        FirstFrameCase{"ErrorReply", [](FakeEngine& e) { e.fail("getDesktopCaptureSize", "e", QString("gone")); },
                       std::nullopt, 1},
        FirstFrameCase{"WidthOfTheWrongType",
                       [](FakeEngine& e) {
                           // A frame has arrived but its width is text. That counts as no size,
                           // and the probe does not ask again.
                           e.reply("getDesktopCaptureSize",
                                   QVariantMap{{"frames", 1}, {"firstWidth", "wide"}, {"firstHeight", 480}});
                       },
                       std::nullopt, 1}),
    belmiq::testing::NamedCase());

TEST(DesktopCaptureProbe, CapabilitiesAreReadOnceAndSharedByEveryCaller) {
    FakeEngine engine;
    // The answer is kept for the whole process, so one read by an earlier test has to be cleared
    // first.
    DesktopCaptureProbe::resetCapabilitiesForTesting();
    engine.reply("getDesktopCaptureCapabilities",
                 QVariantMap{{"patchedLibwebrtc", "true"}, {"wgcWindow", false}, {"scalesToConstraints", true}});
    // Both calls start before the engine answers the first.
    auto first = DesktopCaptureProbe::capabilities();
    auto second = DesktopCaptureProbe::capabilities();
    // The first value is false because the engine sent the text "true" and not a boolean; the
    // other two are taken as sent.
    const DesktopCaptureCapabilities expected{false, false, true};
    EXPECT_EQ(run(std::move(first)), expected);
    EXPECT_EQ(run(std::move(second)), expected);
    // The engine would now say something else, but the kept answer is given and no second call
    // goes out.
    engine.reply("getDesktopCaptureCapabilities", QVariantMap{{"patchedLibwebrtc", true}});
    EXPECT_EQ(run(DesktopCaptureProbe::capabilities()), expected);
    EXPECT_EQ(engine.methods(), QStringList{"getDesktopCaptureCapabilities"});
    EXPECT_EQ(expected.toString(), "DesktopCaptureCapabilities(patched: false, wgcWindow: false, scales: true)");
    EXPECT_EQ((DesktopCaptureSize{1920, 1080}.toString()), "DesktopCaptureSize(1920x1080)");
    // Clears the kept answer, so that a later test does not start with it.
    DesktopCaptureProbe::resetCapabilitiesForTesting();
}

// A failure is kept just like an answer. The first call gives the default value, with no feature
// on, and the good reply scripted afterwards no longer changes it.
TEST(DesktopCaptureProbe, AFailedCapabilitiesReadGivesNoFeaturesForGood) {
    FakeEngine engine;
    DesktopCaptureProbe::resetCapabilitiesForTesting();
    engine.fail("getDesktopCaptureCapabilities", "e", std::nullopt);
    EXPECT_EQ(run(DesktopCaptureProbe::capabilities()), DesktopCaptureCapabilities{});
    engine.reply("getDesktopCaptureCapabilities", QVariantMap{{"patchedLibwebrtc", true}});
    EXPECT_EQ(run(DesktopCaptureProbe::capabilities()), DesktopCaptureCapabilities{});
    DesktopCaptureProbe::resetCapabilitiesForTesting();
}

} // namespace
