#pragma once

// Per-iteration times of a benchmark reported as the median and the 99th percentile: one frame
// in a hundred that stutters is what a user notices, and a mean hides it.

#include <QElapsedTimer>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <vector>

namespace belmiq::bench {

// CPU time of the whole process so far, in ms: what a frame costs counting the raster engine's
// helper threads too.
inline double processCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

class Percentiles {
public:
    void start() { _timer.start(); }
    void stop() { _samples.push_back(double(_timer.nsecsElapsed()) / 1e6); }

    // Adds "median_ms" and "p99_ms" to the benchmark's counters.
    void report(benchmark::State& state) {
        if (_samples.empty())
            return;
        std::sort(_samples.begin(), _samples.end());
        state.counters["median_ms"] = at(0.5);
        state.counters["p99_ms"] = at(0.99);
    }

private:
    double at(double fraction) const {
        return _samples[std::min(_samples.size() - 1, std::size_t(fraction * double(_samples.size())))];
    }

    QElapsedTimer _timer;
    std::vector<double> _samples;
};

} // namespace belmiq::bench
