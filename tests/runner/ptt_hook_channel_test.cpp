#include "engine/event_channel.h"
#include "runner/ptt_hook_channel.h"
#include "tests/runner/channel_call.h"
#include "tests/support/wait.h"

#include <gtest/gtest.h>

using namespace belmiq;
using belmiq::testing::callChannel;

namespace {

class FakeKeyboardHook final : public runner::KeyboardHook {
public:
    bool refuse = false;
    int installs = 0;
    KeyHandler onKey;

    bool install(KeyHandler handler) override {
        onKey = std::move(handler);
        if (refuse)
            return false;
        if (_installed)
            return true;
        ++installs;
        _installed = true;
        return true;
    }
    void uninstall() override { _installed = false; }
    bool isInstalled() const override { return _installed; }

private:
    bool _installed = false;
};

class PttHookTest : public ::testing::Test {
protected:
    PttHookTest() {
        auto fake = std::make_unique<FakeKeyboardHook>();
        hook = fake.get();
        channel = std::make_unique<runner::PttHookChannel>(std::move(fake));
        QObject::connect(&events, &engine::EventChannel::event, [this](const QVariant& event) {
            const QVariantMap map = event.toMap();
            received << QStringLiteral("%1 %2").arg(map.value("method").toString(),
                                                    map.value("arguments").toMap().value("down").toBool()
                                                        ? QStringLiteral("down")
                                                        : QStringLiteral("up"));
        });
        events.listen();
    }

    engine::MethodReply call(const char* method, const QVariant& arguments = {}) {
        return callChannel(runner::PttHookChannel::kName, QString::fromLatin1(method), arguments);
    }

    FakeKeyboardHook* hook = nullptr;
    std::unique_ptr<runner::PttHookChannel> channel;
    engine::EventChannel events{QString::fromLatin1(runner::PttHookChannel::kName)};
    QStringList received;
};

struct RegisterCase {
    const char* name;
    QVariant arguments;
    std::map<int, QString> bindings; // empty: refused with invalid_args
};

void PrintTo(const RegisterCase& c, std::ostream* os) {
    *os << c.name;
}

class PttRegisterTable : public PttHookTest, public ::testing::WithParamInterface<RegisterCase> {};

TEST_P(PttRegisterTable, BindsValidKeysAndRefusesTheRestUnchanged) {
    const engine::MethodReply reply = call("register", GetParam().arguments);
    if (GetParam().bindings.empty()) {
        EXPECT_EQ(reply.kind, engine::MethodReply::Kind::Error);
        EXPECT_EQ(reply.errorCode, QStringLiteral("invalid_args"));
        EXPECT_EQ(reply.errorMessage, QStringLiteral("register requires {action: 'ptt'|'mute'|'deafen', vk: 0-255}"));
        EXPECT_FALSE(reply.errorDetails.isValid());
        EXPECT_FALSE(hook->isInstalled());
    } else {
        EXPECT_TRUE(reply.isSuccess());
        EXPECT_FALSE(reply.value.isValid());
        EXPECT_TRUE(hook->isInstalled());
    }
    EXPECT_EQ(channel->bindings(), GetParam().bindings);
}

QVariantMap pttArguments(const QVariant& vk, const QVariant& action = {}) {
    QVariantMap map{{"vk", vk}};
    if (action.isValid())
        map.insert("action", action);
    return map;
}

INSTANTIATE_TEST_SUITE_P(
    Arguments, PttRegisterTable,
    ::testing::Values(
        RegisterCase{"MissingActionIsPtt", pttArguments(65), {{65, "ptt"}}},
        RegisterCase{"Mute", pttArguments(0, "mute"), {{0, "mute"}}},
        RegisterCase{"DeafenOnHighestKey", pttArguments(255, "deafen"), {{255, "deafen"}}},
        RegisterCase{"SixtyFourBitCodeKeepsItsLow32Bits", pttArguments(qint64(0x100000041LL)), {{65, "ptt"}}},
        RegisterCase{"NonTextActionIsPtt", pttArguments(66, 3), {{66, "ptt"}}},
        RegisterCase{"KeyTooHigh", pttArguments(256), {}},
        RegisterCase{"NegativeKey", pttArguments(-1), {}},
        RegisterCase{"ActionInOtherCase", pttArguments(65, "Mute"), {}},
        RegisterCase{"UnknownAction", pttArguments(65, "talk"), {}},
        RegisterCase{"KeyAsText", pttArguments("65"), {}},
        RegisterCase{"KeyAsFraction", pttArguments(65.0), {}},
        RegisterCase{"KeyAsFlag", pttArguments(true), {}},
        RegisterCase{"MissingKey", QVariantMap{{"action", "ptt"}}, {}},
        RegisterCase{"ListArguments", QVariantList{65, "ptt"}, {}},
        RegisterCase{"NoArguments", QVariant(), {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PttHookTest, EachBoundKeySendsItsActionsEventForPressAndRelease) {
    ASSERT_TRUE(call("register", pttArguments(65)).isSuccess());
    ASSERT_TRUE(call("register", pttArguments(66)).isSuccess());
    ASSERT_TRUE(call("register", pttArguments(77, "mute")).isSuccess());
    ASSERT_TRUE(call("register", pttArguments(68, "deafen")).isSuccess());
    ASSERT_TRUE(call("register", pttArguments(66, "mute")).isSuccess());
    EXPECT_EQ(hook->installs, 1);
    for (const int key : {65, 65, 66, 67, 77, 68})
        hook->onKey(key, true);
    hook->onKey(65, false);
    EXPECT_EQ(received, (QStringList{"keyEvent down", "keyEvent down", "muteEvent down", "muteEvent down",
                                     "deafenEvent down", "keyEvent up"}));
}

TEST_F(PttHookTest, UnregisterStopsTheHookForgetsEveryKeyAndAlwaysSucceeds) {
    EXPECT_TRUE(call("unregister").isSuccess());
    ASSERT_TRUE(call("register", pttArguments(164)).isSuccess());
    EXPECT_TRUE(call("unregister", QVariantMap{{"vk", 164}}).isSuccess());
    EXPECT_TRUE(call("unregister").isSuccess());
    EXPECT_FALSE(hook->isInstalled());
    EXPECT_TRUE(channel->bindings().empty());
    hook->onKey(164, true);
    EXPECT_TRUE(received.isEmpty());
    EXPECT_EQ(call("press").kind, engine::MethodReply::Kind::NotImplemented);
}

TEST_F(PttHookTest, ARefusedHookStillBindsAndTheNextRegisterTriesAgain) {
    hook->refuse = true;
    EXPECT_TRUE(call("register", pttArguments(65)).isSuccess());
    EXPECT_FALSE(hook->isInstalled());
    hook->refuse = false;
    EXPECT_TRUE(call("register", pttArguments(66)).isSuccess());
    EXPECT_TRUE(hook->isInstalled());
    EXPECT_EQ(channel->bindings(), (std::map<int, QString>{{65, "ptt"}, {66, "ptt"}}));
}

} // namespace
