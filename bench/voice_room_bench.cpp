// Cost of the voice room's animated modes with eight participants all speaking: one frame of
// the waves (the levels and phases stepped, then the repaint the frame asks for, at 1280 x 600)
// and one step of the bubble chart (the simulation and the layout it moves, then the repaint).
// The waves run every frame (60 a second), the chart 20 times a second; "core_percent" is the
// share of one core that rate costs, from the process's CPU time per frame (the raster engine's
// helper threads included).

#include "core/livekit/room_participant.h"
#include "features/voice/widgets/voice_bubble_chart.h"
#include "features/voice/widgets/voice_wave_view.h"
#include "percentiles.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <cmath>

using namespace belmiq;
using namespace belmiq::bench;

namespace {

constexpr int kSpeakers = 8;

// Eight members talking with levels that wander, as a lively room does.
VoiceFigureInputs speakingRoom(int frame) {
    VoiceFigureInputs in;
    in.localIdentity = QStringLiteral("member-0");
    for (int i = 0; i < kSpeakers; ++i) {
        RoomParticipant p;
        p.identity = QStringLiteral("member-%1").arg(i);
        p.name = QStringLiteral("Member number %1").arg(i);
        p.speaking = true;
        p.audioLevel = 0.05 + 0.3 * std::abs(std::sin(frame * 0.07 + i));
        in.participants << p;
        in.micOn.insert(p.identity);
        if (i > 0)
            in.withMenu.insert(p.identity);
    }
    return in;
}

// Times one frame of `view` for each iteration, handing it fresh room levels every
// `inputsEvery` frames as the room reports them; `perSecond` frames run each second. A frame
// paints what it marked for repainting, as the window's next update would.
template <typename View, typename Frame>
void measureVoiceFrames(benchmark::State& state, View& view, int inputsEvery, double perSecond, Frame frame) {
    view.resize(1280, 600);
    view.setInputs(speakingRoom(0));
    view.show();
    QApplication::processEvents();
    Percentiles times;
    double cpuMs = 0;
    int count = 0;
    for (auto _ : state) {
        if (++count % inputsEvery == 0)
            view.setInputs(speakingRoom(count));
        const double cpuBefore = processCpuMs();
        times.start();
        frame(count);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
        times.stop();
        cpuMs += processCpuMs() - cpuBefore;
    }
    times.report(state);
    if (state.iterations() > 0) {
        state.counters["cpu_ms"] = cpuMs / double(state.iterations());
        state.counters["core_percent"] = cpuMs / double(state.iterations()) * perSecond / 1000.0 * 100.0;
    }
}

void BM_VoiceWavesFrame(benchmark::State& state) {
    VoiceWaveView view;
    measureVoiceFrames(state, view, 6, 60, [&](int frame) { view.tick(qint64(frame) * 16); });
}

void BM_VoiceBubblesStep(benchmark::State& state) {
    VoiceBubbleChart::positions().clear();
    VoiceBubbleChart::energies().clear();
    VoiceBubbleChart view;
    measureVoiceFrames(state, view, 2, 20, [&](int) { view.step(); });
}

} // namespace

BENCHMARK(BM_VoiceWavesFrame)->Unit(benchmark::kMillisecond)->Iterations(600);
BENCHMARK(BM_VoiceBubblesStep)->Unit(benchmark::kMillisecond)->Iterations(400);
