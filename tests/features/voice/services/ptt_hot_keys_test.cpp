/*
 * Checks the path from a physical key code to a system-wide voice key and back. A code becomes a
 * virtual key, PttGlobalHotKeys registers it with the runner's PttHookChannel, and a key pressed
 * on the scripted hook returns as a call to the callback registered for it. The fixture holds both
 * ends, so a test can compare the runner's bindings with what the callbacks wrote into heard.
 * Registration is a coroutine and must be awaited before the bindings are read.
 */
#include "core/ptt_global_hotkey_io.h"
#include "runner/ptt_hook_channel.h"
#include "tests/core/api/await_task.h"
#include "tests/features/voice/services/scripted_keyboard_hook.h"
#include "tests/support/wait.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

using namespace belmiq;
using belmiq::testing::awaitTask;

namespace {

using belmiq::testing::ScriptedKeyboardHook;

constexpr qint64 keyboard(int usage) {
    return belmiq::testing::keyboardUsage(usage);
}

TEST(PttKeyTableTest, PhysicalKeysBecomeWindowsVirtualKeys) {
    struct Case {
        qint64 code;
        std::optional<int> vk;
    };
    // keyboard(4) is (7 << 16) | 4 = 0x70004. The row 0x0704 holds the same page and usage only 8
    // bits apart and must give 65 as well. Two codes may share one virtual key, as 40 and 88 both
    // give 13. An empty optional means there is no virtual key, which is also the answer for code
    // 0.
    const Case cases[] = {
        {keyboard(4), 65},    {keyboard(29), 90},  {keyboard(30), 49},
        {keyboard(38), 57},   {keyboard(39), 48},  {keyboard(58), 112},
        {keyboard(69), 123},  {keyboard(40), 13},  {keyboard(88), 13},
        {keyboard(89), 97},   {keyboard(97), 105}, {keyboard(98), 96},
        {keyboard(99), 110},  {keyboard(44), 32},  {keyboard(53), 192},
        {keyboard(57), 20},   {keyboard(79), 39},  {keyboard(82), 38},
        {keyboard(224), 162}, {keyboard(227), 91}, {keyboard(231), 92},
        {keyboard(50), {}},   {keyboard(100), {}}, {keyboard(104), {}},
        {keyboard(101), {}},  {keyboard(3), {}},   {0x0704, 65},
        {0x0C00E9, {}},       {0x090001, {}},      {0, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(usbHidToVk(c.code), c.vk) << "code 0x" << std::hex << c.code;
    EXPECT_EQ(pttNativeKeyArgs(QStringLiteral("mute"), keyboard(4)),
              (QVariantMap{{QStringLiteral("action"), QStringLiteral("mute")}, {QStringLiteral("vk"), 65}}));
    // A key without a virtual key yields no arguments at all, rather than a map that lacks vk.
    EXPECT_FALSE(pttNativeKeyArgs(QStringLiteral("ptt"), keyboard(104)).has_value());
}

class PttHotKeysTest : public ::testing::Test {
protected:
    // The channel takes ownership of the hook, so the raw pointer is taken before the move and is
    // valid only while runnerChannel lives.
    PttHotKeysTest() {
        auto hook = std::make_unique<ScriptedKeyboardHook>();
        keyboardHook = hook.get();
        runnerChannel = std::make_unique<runner::PttHookChannel>(std::move(hook));
    }

    // The tag goes into each callback's text, so heard shows which of several sets a key event
    // reached.
    VoiceHotKeySet fullSet(const QString& tag, int ptt, int mute, int deafen) {
        VoiceHotKeySet set;
        set.pttKey = keyboard(ptt);
        set.pttPress = [this, tag] { heard << tag + " press"; };
        set.pttRelease = [this, tag] { heard << tag + " release"; };
        set.muteKey = keyboard(mute);
        set.muteToggle = [this, tag] { heard << tag + " mute"; };
        set.deafenKey = keyboard(deafen);
        set.deafenToggle = [this, tag] { heard << tag + " deafen"; };
        return set;
    }
    std::map<int, QString> bindings() const { return runnerChannel->bindings(); }

    ScriptedKeyboardHook* keyboardHook = nullptr;
    std::unique_ptr<runner::PttHookChannel> runnerChannel;
    PttGlobalHotKeys keys;
    QStringList heard;
};

TEST_F(PttHotKeysTest, TheRunnersKeyEventsReachTheRegisteredActions) {
    // A (65) talks, M (77) mutes, D (68) deafens; F13 has no virtual key and stays unregistered.
    VoiceHotKeySet set = fullSet(QStringLiteral("a"), 4, 16, 7);
    awaitTask(keys.applyHotKeys(set));
    EXPECT_EQ(bindings(), (std::map<int, QString>{{65, "ptt"}, {68, "deafen"}, {77, "mute"}}));
    EXPECT_TRUE(keyboardHook->installed);

    keyboardHook->key(65, true);
    keyboardHook->key(65, true); // auto-repeat
    keyboardHook->key(65, false);
    keyboardHook->key(77, true);
    keyboardHook->key(77, false); // ignored: a toggle acts on key-down only
    keyboardHook->key(77, true);
    keyboardHook->key(68, true);
    keyboardHook->key(66, true); // not bound
    // Six entries: two presses and one release of 65, two downs of 77 and one of 68. The repeated
    // down of 65 is passed on as a second press, so this layer does not filter auto-repeat.
    EXPECT_TRUE(belmiq::testing::waitUntil([&] { return heard.size() == 6; }));
    EXPECT_EQ(heard, (QStringList{"a press", "a press", "a release", "a mute", "a mute", "a deafen"}));

    // Applying a set replaces the previous one as a whole: 104 has no virtual key, so the old
    // binding of 77 goes and nothing takes its place.
    set.muteKey = keyboard(104);
    awaitTask(keys.applyHotKeys(set));
    EXPECT_EQ(bindings(), (std::map<int, QString>{{65, "ptt"}, {68, "deafen"}}));

    awaitTask(keys.clearHotKeys());
    EXPECT_TRUE(bindings().empty());
    EXPECT_FALSE(keyboardHook->installed);
    EXPECT_FALSE(keys.channelOpen());
    heard.clear();
    keyboardHook->key(65, true);
    QCoreApplication::processEvents();
    EXPECT_TRUE(heard.isEmpty()) << "a late key after unregistering finds no callback";
}

TEST_F(PttHotKeysTest, SetsAreRegisteredOneAtATimeAndTheNewestWins) {
    // Three sets asked for in a burst (a mode switch, a join and a rebind): none waits for the
    // others, yet the runner ends with exactly the last one.
    auto first = keys.applyHotKeys(fullSet(QStringLiteral("a"), 4, 5, 6));
    // Sets a and b would bind 65 to 67 and 68 to 70, so a leftover of either would show in the
    // bindings below.
    auto second = keys.applyHotKeys(fullSet(QStringLiteral("b"), 7, 8, 9));
    VoiceHotKeySet onlyTalk;
    onlyTalk.pttKey = keyboard(44);
    onlyTalk.pttPress = [this] { heard << QStringLiteral("c press"); };
    auto third = keys.applyHotKeys(onlyTalk);
    awaitTask(std::move(first));
    awaitTask(std::move(second));
    awaitTask(std::move(third));
    EXPECT_EQ(bindings(), (std::map<int, QString>{{32, "ptt"}}));
    keyboardHook->key(32, true);
    // 65 was the talk key of set a, which has been replaced, so this press must add nothing to
    // heard.
    keyboardHook->key(65, true);
    EXPECT_TRUE(belmiq::testing::waitUntil([&] { return !heard.isEmpty(); }));
    EXPECT_EQ(heard, QStringList{"c press"});

    // The single steps: mute and deafen add to what is there, the push-to-talk key replaces all.
    awaitTask(keys.registerMuteHotKey(keyboard(16), [] {}));
    // A second mute key does not push out the first: 77 and 78 are both bound to mute afterwards.
    awaitTask(keys.registerMuteHotKey(keyboard(17), [] {}));
    EXPECT_EQ(bindings(), (std::map<int, QString>{{32, "ptt"}, {77, "mute"}, {78, "mute"}}));
    awaitTask(keys.registerPttHotKey(
        keyboard(5), [] {}, [] {}));
    EXPECT_EQ(bindings(), (std::map<int, QString>{{66, "ptt"}}));
    awaitTask(keys.unregisterPttHotKey());
}

} // namespace
