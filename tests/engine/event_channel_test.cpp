/*
 * Drives an event channel from both ends in one process: a fixture installs a stream handler with
 * the plugin registrar, keeps the sink that handler receives, and pushes events through it while
 * signal spies watch the channel. The listen call must come before the sink is used, since the
 * sink is empty until the handler has run. The last test uses a name with no handler, so it needs
 * no fixture.
 */
#include "engine/event_channel.h"
#include "engine/plugin_registrar.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

using namespace belmiq::engine;

namespace {

constexpr auto kEventChannelName = "belmiq/test_events";

struct CountingStream {
    std::optional<EventSink> sink;
    int cancels = 0;
    QVariant listenArguments;

    // The lambdas capture this, so the handler must be removed before the stream dies; TearDown
    // does that while the fixture's member is still alive.
    void install() {
        PluginRegistrar::instance().setStreamHandler(
            kEventChannelName, {[this](const QVariant& args, EventSink s) {
                           listenArguments = args;
                           sink = s;
                       },
                       [this](const QVariant&) { ++cancels; }});
    }
};

class EventChannelTest : public ::testing::Test {
protected:
    void SetUp() override { stream.install(); }
    void TearDown() override { PluginRegistrar::instance().removeChannel(kEventChannelName); }
    CountingStream stream;
};

TEST_F(EventChannelTest, EventsErrorsAndEndReachTheListener) {
    EventChannel channel(kEventChannelName);
    QSignalSpy events(&channel, &EventChannel::event);
    QSignalSpy errors(&channel, &EventChannel::error);
    QSignalSpy done(&channel, &EventChannel::done);
    channel.listen("args");
    ASSERT_TRUE(stream.sink);
    EXPECT_EQ(stream.listenArguments, "args");

    stream.sink->success(1);
    stream.sink->success(2);
    stream.sink->error("busy", "Device busy");
    stream.sink->endOfStream();
    // Sent after the end of the stream, so it must not count: the spy stays at the two events 1
    // and 2.
    stream.sink->success(3);

    ASSERT_EQ(events.count(), 2);
    EXPECT_EQ(events.at(1).at(0).toInt(), 2);
    ASSERT_EQ(errors.count(), 1);
    EXPECT_EQ(errors.at(0).at(0).toString(), "busy");
    EXPECT_EQ(done.count(), 1);
    EXPECT_FALSE(channel.isListening());
}

TEST_F(EventChannelTest, CancelAndDestructionSilenceTheSinkAndTellTheNativeSide) {
    {
        EventChannel channel(kEventChannelName);
        QSignalSpy events(&channel, &EventChannel::event);
        channel.listen();
        channel.cancel();
        stream.sink->success(1);
        EXPECT_EQ(events.count(), 0);
        EXPECT_EQ(stream.cancels, 1);
        // Listening again gives the destructor at the closing brace a live subscription to cancel,
        // which takes the count from 1 to 2.
        channel.listen();
    }
    EXPECT_EQ(stream.cancels, 2);
    stream.sink->success(1); // the channel is gone: must not reach it
}

TEST(EventChannelWithoutHandler, ReportsUnavailable) {
    EventChannel channel("belmiq/absent_events");
    QSignalSpy errors(&channel, &EventChannel::error);
    channel.listen();
    ASSERT_EQ(errors.count(), 1);
    EXPECT_EQ(errors.at(0).at(0).toString(), "unavailable");
    EXPECT_FALSE(channel.isListening());
}

} // namespace
