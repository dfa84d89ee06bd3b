// From a push-to-talk key pressed on the X server to the microphone's gate opening (its track
// enabled): the runner's keyboard hook, its channel, the app's registered key and the gate.
// Needs Xvfb and XTest; the goal is 20 ms at most.

#include "bench/percentiles.h"
#include "core/ptt_global_hotkey_io.h"
#include "core/utils/spawn.h"
#include "features/voice/services/mic_gain_gate.h"
#include "runner/platform/x11_keyboard_hook.h"
#include "runner/ptt_hook_channel.h"
#include "tests/support/xtest_keyboard.h"
#include "tests/support/xvfb_display.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>

namespace {

using namespace belmiq;

// Runs the event loop until `done` or 2 s passed.
bool pttBenchSpin(const std::function<bool()>& done) {
    QElapsedTimer waited;
    waited.start();
    // Without a wait flag, processEvents returns once nothing is pending, so this polls rather
    // than sleeps and adds little to a measured time.
    while (!done() && waited.elapsed() < 2000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    // Asked again, so a condition met in the last pass counts even when the time is up.
    return done();
}

void BM_PushToTalkKeyToGateOpen(benchmark::State& state) {
    const auto xvfb = belmiq::testing::XvfbDisplay::start();
    belmiq::testing::XTestKeyboard keyboard(xvfb ? xvfb->name() : QByteArray());
    if (!xvfb || !keyboard.ready()) {
        state.SkipWithError("needs Xvfb and XTest");
        return;
    }
    runner::PttHookChannel runnerChannel(std::make_unique<runner::X11KeyboardHook>(xvfb->name()));
    PttGlobalHotKeys keys;

    bool enabled = false;
    bool held = false;
    MicGateTrack track;
    track.present = [] { return true; };
    track.live = [] { return true; };
    track.setGain = [](double) {};
    track.setEnabled = [&](bool on) { enabled = on; };
    MicGateSession session;
    session.shown = [] { return true; };
    session.keyHeld = [&] { return held; };
    session.pushToTalk = [] { return true; };
    session.inputVolume = [] { return 1.0; };
    MicGainGate gate(std::move(track), std::move(session));

    VoiceHotKeySet set;
    // 7 above the low 16 bits and 44 within them make 0x7002C. It has to mean the same key as the
    // 0x20 pressed below.
    set.pttKey = (qint64(7) << 16) | 44;
    // held is set before the gate is asked to open, because the session's keyHeld reads it.
    set.pttPress = [&] {
        held = true;
        spawn(gate.open(), nullptr, QStringLiteral("opening the gate"));
    };
    set.pttRelease = [&] {
        held = false;
        spawn(gate.close(), nullptr, QStringLiteral("closing the gate"));
    };
    bool registered = false;
    spawn(keys.applyHotKeys(set), nullptr, QStringLiteral("registering the key"), [&] { registered = true; });
    if (!pttBenchSpin([&] { return registered; })) {
        state.SkipWithError("the key was not registered");
        return;
    }

    bench::Percentiles percentiles;
    for (auto _ : state) {
        percentiles.start();
        keyboard.key(0x20, true);
        pttBenchSpin([&] { return enabled; });
        percentiles.stop();
        state.PauseTiming();
        // The gate must be shut again before the next press: with enabled still true, the next
        // wait would end at once and record a time near zero.
        keyboard.key(0x20, false);
        pttBenchSpin([&] { return !enabled; });
        state.ResumeTiming();
    }
    percentiles.report(state);
    // The handlers capture held and gate, which are destroyed before keys, so the key is cleared
    // while they still exist.
    bool cleared = false;
    spawn(keys.clearHotKeys(), nullptr, QStringLiteral("clearing the key"), [&] { cleared = true; });
    pttBenchSpin([&] { return cleared; });
}
// With 50 samples the 99th percentile takes index 49, the largest, so it equals max_ms; the median
// takes index 25.
BENCHMARK(BM_PushToTalkKeyToGateOpen)->Unit(benchmark::kMillisecond)->Iterations(50);

} // namespace
