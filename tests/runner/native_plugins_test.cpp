#include "engine/plugin_registrar.h"
#include "runner/native_plugins.h"
#include "tests/runner/channel_call.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFileInfo>
#include <QTemporaryDir>

using namespace belmiq;
using belmiq::testing::callChannel;

namespace {

TEST(NativePlugins, RegisterEveryRunnerChannelForAsLongAsTheyLive) {
    QTemporaryDir folder;
    auto plugins = std::make_unique<runner::NativePlugins>(
        runner::RunnerPlatform::system(), runner::UpdateAttemptFile(folder.filePath(QStringLiteral("update.json"))),
        quint32(QCoreApplication::applicationPid()));

    EXPECT_TRUE(engine::PluginRegistrar::instance().streamHandler(runner::NativePlugins::kLinkChannel).onListen);
    EXPECT_TRUE(callChannel(runner::PttHookChannel::kName, QStringLiteral("unregister")).isSuccess());
    EXPECT_TRUE(callChannel(runner::CapturePriorityChannel::kName, QStringLiteral("setPriorityHigh"), false)
                    .isSuccess());
    EXPECT_TRUE(callChannel(runner::ActivityChannel::kName, QStringLiteral("getRunningProcessNames"))
                    .value.toStringList()
                    .contains(QFileInfo(QCoreApplication::applicationFilePath()).fileName()));
    EXPECT_EQ(callChannel(runner::StoreUpdateChannel::kName, QStringLiteral("getUpdateProgress")).value.toMap().value(
                  QStringLiteral("phase")),
              QVariant(0));

    plugins.reset();
    for (const char* channel : {runner::PttHookChannel::kName, runner::CapturePriorityChannel::kName,
                                runner::ActivityChannel::kName, runner::StoreUpdateChannel::kName})
        EXPECT_EQ(callChannel(QString::fromLatin1(channel), QStringLiteral("getUpdateProgress")).kind,
                  engine::MethodReply::Kind::NotImplemented)
            << channel;
    EXPECT_FALSE(engine::PluginRegistrar::instance().streamHandler(runner::NativePlugins::kLinkChannel).onListen);
}

} // namespace
