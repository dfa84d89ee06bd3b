#include "core/ptt_global_hotkey_io.h"
#include "core/utils/spawn.h"
#include "features/voice/services/mic_gain_gate.h"
#include "runner/platform/x11_keyboard_hook.h"
#include "runner/ptt_hook_channel.h"
#include "tests/core/api/await_task.h"
#include "tests/support/wait.h"
#include "tests/support/xtest_keyboard.h"
#include "tests/support/xvfb_display.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>
#include <iostream>

using namespace belmiq;
using belmiq::testing::awaitTask;
using belmiq::testing::waitUntil;

namespace {

constexpr unsigned long kSpaceKeysym = 0x20;
constexpr qint64 kSpacePhysicalKey = (qint64(7) << 16) | 44;

// The whole road of a push-to-talk key: a key pressed on the X server, the runner's keyboard
// hook and its channel, the app's registered key, and the gain gate of the microphone.
TEST(PushToTalkX11Test, ASpaceOnTheXServerOpensAndClosesTheGate) {
    const auto xvfb = belmiq::testing::XvfbDisplay::start();
    if (!xvfb)
        GTEST_SKIP() << "no Xvfb to run an X server for this test";
    belmiq::testing::XTestKeyboard keyboard(xvfb->name());
    if (!keyboard.ready())
        GTEST_SKIP() << "no XTest on this machine";

    runner::PttHookChannel runnerChannel(std::make_unique<runner::X11KeyboardHook>(xvfb->name()));
    PttGlobalHotKeys keys;

    QElapsedTimer since;
    std::vector<std::pair<qint64, QString>> track;
    bool held = false;
    MicGateTrack micTrack;
    micTrack.present = [] { return true; };
    micTrack.live = [] { return true; };
    micTrack.setGain = [&](double gain) {
        track.emplace_back(since.elapsed(), QStringLiteral("g%1").arg(gain));
    };
    micTrack.setEnabled = [&](bool on) {
        track.emplace_back(since.elapsed(), on ? QStringLiteral("on") : QStringLiteral("off"));
    };
    MicGateSession gateSession;
    gateSession.shown = [] { return true; };
    gateSession.keyHeld = [&] { return held; };
    gateSession.pushToTalk = [] { return true; };
    gateSession.inputVolume = [] { return 1.0; };
    MicGainGate gate(std::move(micTrack), std::move(gateSession));

    VoiceHotKeySet set;
    set.pttKey = kSpacePhysicalKey;
    set.pttPress = [&] {
        if (held)
            return;
        held = true;
        spawn(gate.open(), nullptr, QStringLiteral("opening the gate"));
    };
    set.pttRelease = [&] {
        held = false;
        spawn(gate.close(), nullptr, QStringLiteral("closing the gate"));
    };
    awaitTask(keys.applyHotKeys(set));
    ASSERT_EQ(runnerChannel.bindings(), (std::map<int, QString>{{32, QStringLiteral("ptt")}}));

    since.start();
    ASSERT_TRUE(keyboard.key(kSpaceKeysym, true));
    ASSERT_TRUE(
        waitUntil([&] { return !track.empty() && track.back().second == QStringLiteral("g1"); }, 5000));
    const auto opened =
        std::find_if(track.begin(), track.end(), [](const auto& e) { return e.second == "on"; });
    ASSERT_NE(opened, track.end());
    std::cout << "[ptt] key to gate enabled: " << opened->first << " ms, to full gain: " << track.back().first
              << " ms\n";
    EXPECT_GE(track.back().first - opened->first, MicGainGate::kHoldMs + MicGainGate::kOpenFadeMs - 5)
        << "the hold and the fade-in lie between";

    track.clear();
    ASSERT_TRUE(keyboard.key(kSpaceKeysym, false));
    ASSERT_TRUE(
        waitUntil([&] { return !track.empty() && track.back().second == QStringLiteral("off"); }, 5000));
    EXPECT_EQ(track[track.size() - 2].second, QStringLiteral("g0")) << "faded out before the track goes off";

    awaitTask(keys.clearHotKeys());
    EXPECT_TRUE(runnerChannel.bindings().empty());
}

} // namespace
