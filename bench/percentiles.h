#pragma once

// Per-iteration times of a benchmark reported as the median and the 99th percentile: one frame
// in a hundred that stutters is what a user notices, and a mean hides it. The calling thread's
// CPU time is kept beside the wall time: on a loaded machine it tells work from waiting.

#include <QElapsedTimer>
#include <algorithm>
#include <benchmark/benchmark.h>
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

inline double threadCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// The sample that `fraction` (0 to 1) of the samples do not exceed: 0.5 the median, 1 the largest.
inline double sampleAt(std::vector<double> samples, double fraction) {
    std::sort(samples.begin(), samples.end());
    return samples[std::min(samples.size() - 1, std::size_t(fraction * double(samples.size())))];
}

class Percentiles {
public:
    void start() {
        _cpuStart = threadCpuMs();
        _timer.start();
    }
    void stop() {
        _samples.push_back(double(_timer.nsecsElapsed()) / 1e6);
        _cpuSamples.push_back(threadCpuMs() - _cpuStart);
    }

    // Adds "median_ms", "p99_ms", "cpu_median_ms" and "cpu_p99_ms" to the benchmark's counters,
    // and the worst event as "max_ms" and "cpu_max_ms": a cost paid once (a list that grows)
    // shows there.
    void report(benchmark::State& state) {
        if (_samples.empty())
            return;
        state.counters["max_ms"] = *std::max_element(_samples.begin(), _samples.end());
        state.counters["cpu_max_ms"] = *std::max_element(_cpuSamples.begin(), _cpuSamples.end());
        state.counters["median_ms"] = at(_samples, 0.5);
        state.counters["p99_ms"] = at(_samples, 0.99);
        state.counters["cpu_median_ms"] = at(_cpuSamples, 0.5);
        state.counters["cpu_p99_ms"] = at(_cpuSamples, 0.99);
    }

private:
    static double at(std::vector<double>& samples, double fraction) {
        const auto nth =
            samples.begin() +
            std::ptrdiff_t(std::min(samples.size() - 1, std::size_t(fraction * double(samples.size()))));
        std::nth_element(samples.begin(), nth, samples.end());
        return *nth;
    }

    QElapsedTimer _timer;
    double _cpuStart = 0;
    std::vector<double> _samples;
    std::vector<double> _cpuSamples;
};

} // namespace belmiq::bench
