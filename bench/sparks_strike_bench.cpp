// Frame times of the largest Sparks strike over a 1280 x 800 window, frame by frame as the widget
// paints them at 60 a second: the median, the 95th and 99th percentiles and the slowest frame of
// one whole strike, in wall time and in the process's CPU time (the raster engine's helper
// threads included). The slow frames are those around the main impact, so the 600 ms after the
// main bolt lands (flash, bloom, rings and re-strikes) are also reported on their own.

#include "core/utils/clock.h"
#include "features/sparks/models/sparks_events.h"
#include "features/sparks/painters/sparks_strike_scene.h"
#include "features/sparks/widgets/sparks_strike.h"
#include "percentiles.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <memory>
#include <vector>

using namespace belmiq;
using belmiq::bench::processCpuMs;
using belmiq::bench::sampleAt;

namespace {

void BM_SparksStrikeFrames(benchmark::State& state) {
    ManualClock clock;
    Clock::setInstance(&clock);
    QApplication::setEffectEnabled(Qt::UI_General, true);
    QImage frame(1280, 800, QImage::Format_ARGB32_Premultiplied);
    std::vector<double> wall, cpu, impactWall, impactCpu;
    for (auto _ : state) {
        SparksCredit credit;
        credit.sparks = 650;
        credit.pack = QStringLiteral("xl");
        SparksStrike strike(std::make_shared<const SparksCredit>(credit), {});
        strike.resize(frame.size());
        const int landing = strike.tier().mainLandingMs();
        for (int ms = 0; ms < strike.totalMs(); ms += 16) {
            frame.fill(Qt::black);
            const double cpuBefore = processCpuMs();
            QElapsedTimer timer;
            timer.start();
            strike.render(&frame, {}, {}, QWidget::DrawChildren);
            wall.push_back(double(timer.nsecsElapsed()) / 1e6);
            cpu.push_back(processCpuMs() - cpuBefore);
            if (ms >= landing && ms < landing + 600) {
                impactWall.push_back(wall.back());
                impactCpu.push_back(cpu.back());
            }
            clock.advance(16);
        }
    }
    Clock::setInstance(nullptr);
    state.counters["median_ms"] = sampleAt(wall, 0.5);
    state.counters["p95_ms"] = sampleAt(wall, 0.95);
    state.counters["p99_ms"] = sampleAt(wall, 0.99);
    state.counters["max_ms"] = sampleAt(wall, 1);
    state.counters["cpu_median_ms"] = sampleAt(cpu, 0.5);
    state.counters["cpu_p95_ms"] = sampleAt(cpu, 0.95);
    state.counters["cpu_max_ms"] = sampleAt(cpu, 1);
    state.counters["impact_median_ms"] = sampleAt(impactWall, 0.5);
    state.counters["impact_p95_ms"] = sampleAt(impactWall, 0.95);
    state.counters["impact_max_ms"] = sampleAt(impactWall, 1);
    state.counters["impact_cpu_median_ms"] = sampleAt(impactCpu, 0.5);
    state.counters["impact_cpu_p95_ms"] = sampleAt(impactCpu, 0.95);
    state.counters["impact_cpu_max_ms"] = sampleAt(impactCpu, 1);
}

} // namespace

BENCHMARK(BM_SparksStrikeFrames)->Unit(benchmark::kMillisecond)->Iterations(3);
