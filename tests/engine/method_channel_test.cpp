/*
 * Sends calls through a method channel to a handler registered under the same name and checks the
 * reply that comes back. The handler picks its behaviour by method name, and the fixture's call
 * helper turns the asynchronous reply into a return value by waiting until the callback has filled
 * it. A nullopt from the helper thus means that no reply came within the wait.
 */
#include "engine/method_channel.h"
#include "engine/plugin_registrar.h"
#include "tests/support/wait.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTimer>

using namespace belmiq::engine;
using belmiq::testing::waitUntil;

namespace {

constexpr auto kMethodChannelName = "belmiq/test_channel";

// A native handler as the runner registers one: echoes, fails, answers later, or knows nothing.
void registerEchoPlugin() {
    // For "later" the result is copied into the timer's lambda, so it outlives this handler's
    // return and is answered about 20 ms afterwards.
    PluginRegistrar::instance().setMethodHandler(kMethodChannelName, [](const MethodCall& call, MethodResult result) {
        if (call.method == "echo")
            result.success(call.arguments);
        else if (call.method == "fail")
            result.error("bad_input", "The input was refused", QVariantMap{{"field", "name"}});
        else if (call.method == "later")
            QTimer::singleShot(20, [result, value = call.arguments] { result.success(value); });
        else if (call.method == "silent")
            return; // dropping the result without an answer
        else
            result.notImplemented();
    });
}

class MethodChannelTest : public ::testing::Test {
protected:
    void SetUp() override { registerEchoPlugin(); }
    void TearDown() override { PluginRegistrar::instance().removeChannel(kMethodChannelName); }

    std::optional<MethodReply> call(const QString& method, const QVariant& args, const QString& channel = kMethodChannelName) {
        std::optional<MethodReply> reply;
        // The channel is a temporary that is gone before the wait starts, so the reply must not
        // depend on it staying alive.
        MethodChannel(channel).invokeMethod(method, args, nullptr, [&](const MethodReply& r) { reply = r; });
        waitUntil([&] { return reply.has_value(); }, 2000);
        return reply;
    }
};

TEST_F(MethodChannelTest, SuccessReplyCarriesTheHandlersValue) {
    const QVariantMap args{{"id", 42}, {"name", "ada"}};
    const auto reply = call("echo", args);
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->kind, MethodReply::Kind::Success);
    EXPECT_EQ(reply->value.toMap(), args);
}

TEST_F(MethodChannelTest, ErrorReplyCarriesCodeMessageAndDetails) {
    const auto reply = call("fail", {});
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->kind, MethodReply::Kind::Error);
    EXPECT_EQ(reply->errorCode, "bad_input");
    EXPECT_EQ(reply->errorMessage, "The input was refused");
    EXPECT_EQ(reply->errorDetails.toMap().value("field"), "name");
}

TEST_F(MethodChannelTest, UnknownMethodsAndChannelsAreNotImplemented) {
    // One row has a known channel with an unknown method, the other a known method on a channel
    // without a handler; both must end in the same kind of reply.
    for (const auto& [channel, method] : {std::pair{QString(kMethodChannelName), QString("nope")},
                                          std::pair{QString("belmiq/absent"), QString("echo")}}) {
        const auto reply = call(method, {}, channel);
        ASSERT_TRUE(reply) << channel.toStdString();
        EXPECT_EQ(reply->kind, MethodReply::Kind::NotImplemented) << channel.toStdString();
    }
}

TEST_F(MethodChannelTest, AsynchronousReplyArrivesLater) {
    const auto reply = call("later", 7);
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->value.toInt(), 7);
}

TEST_F(MethodChannelTest, DroppedResultAnswersNotImplementedSoNoCallerWaitsForever) {
    const auto reply = call("silent", {});
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->kind, MethodReply::Kind::NotImplemented);
}

TEST_F(MethodChannelTest, CallIsDeliveredOnTheNextEventLoopTurnAndAnsweredOnce) {
    int replies = 0;
    // Registered under the name SetUp used, to give three answers to one call; just the first may
    // count.
    PluginRegistrar::instance().setMethodHandler(kMethodChannelName, [](const MethodCall&, MethodResult result) {
        result.success(1);
        result.success(2);
        result.error("late", "ignored");
    });
    MethodChannel(kMethodChannelName).invokeMethod("x", {}, nullptr, [&](const MethodReply&) { ++replies; });
    // Read before the event loop turns, so a reply given inside invokeMethod would already show
    // here as 1.
    EXPECT_EQ(replies, 0);
    waitUntil([&] { return replies > 0; }, 2000);
    // The wait ends at the first reply; this extra pass gives a second one the chance to arrive
    // and be counted.
    QCoreApplication::processEvents();
    EXPECT_EQ(replies, 1);
}

TEST_F(MethodChannelTest, ReplyIsDroppedWhenItsContextIsGone) {
    bool replied = false;
    auto* context = new QObject;
    MethodChannel(kMethodChannelName).invokeMethod("later", 1, context, [&](const MethodReply&) { replied = true; });
    // Deleted before control returns to the event loop, so the context is gone by the time the
    // answer is due.
    delete context;
    // A second late call, made after the first, answers after it.
    EXPECT_TRUE(call("later", 2));
    EXPECT_FALSE(replied);
}

} // namespace
