// Frame times of the forge celebration over a 1280 x 800 window, frame by frame as the widget
// paints them at 60 a second, for a legendary hat: the median, the 95th percentile and the
// slowest frame of the whole scene in wall and process CPU time, and the same for the frames of
// the third strike (the bolt from 1840 ms to the impact's end at 2420 ms), the busiest part.

#include "core/utils/clock.h"
#include "features/forge/widgets/forge_celebration.h"
#include "percentiles.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <vector>

using namespace belmiq;
using belmiq::bench::processCpuMs;
using belmiq::bench::sampleAt;

namespace {

void BM_ForgeCelebrationFrames(benchmark::State& state) {
    ManualClock clock;
    Clock::setInstance(&clock);
    QApplication::setEffectEnabled(Qt::UI_General, true);
    QImage frame(1280, 800, QImage::Format_ARGB32_Premultiplied);
    std::vector<double> wall, cpu, strikeWall, strikeCpu;
    for (auto _ : state) {
        ForgeCelebration scene({"hat", "crown", "Crown", "Legendary", QColor(0xFFE8B23A), true},
                               {"Ada", std::nullopt, QStringLiteral("fedora"), QStringLiteral("sword")}, {});
        scene.resize(frame.size());
        for (int ms = 0; ms <= 3500; ms += 16) {
            frame.fill(Qt::black);
            const double cpuBefore = processCpuMs();
            QElapsedTimer timer;
            timer.start();
            scene.render(&frame, {}, {}, QWidget::DrawChildren);
            wall.push_back(double(timer.nsecsElapsed()) / 1e6);
            cpu.push_back(processCpuMs() - cpuBefore);
            if (ms >= 1840 && ms < 2420) {
                strikeWall.push_back(wall.back());
                strikeCpu.push_back(cpu.back());
            }
            clock.advance(16);
        }
    }
    Clock::setInstance(nullptr);
    state.counters["median_ms"] = sampleAt(wall, 0.5);
    state.counters["p95_ms"] = sampleAt(wall, 0.95);
    state.counters["max_ms"] = sampleAt(wall, 1);
    state.counters["cpu_median_ms"] = sampleAt(cpu, 0.5);
    state.counters["cpu_p95_ms"] = sampleAt(cpu, 0.95);
    state.counters["strike_median_ms"] = sampleAt(strikeWall, 0.5);
    state.counters["strike_p95_ms"] = sampleAt(strikeWall, 0.95);
    state.counters["strike_max_ms"] = sampleAt(strikeWall, 1);
    state.counters["strike_cpu_p95_ms"] = sampleAt(strikeCpu, 0.95);
}

} // namespace

BENCHMARK(BM_ForgeCelebrationFrames)->Unit(benchmark::kMillisecond)->Iterations(3);
