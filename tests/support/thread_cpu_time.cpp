/*
 * Measures work in CPU nanoseconds of the calling thread and compares two workloads by their
 * minimum over seven alternating rounds.
 */
#include "tests/support/thread_cpu_time.h"

#include <algorithm>
#include <ctime>
#include <limits>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace belmiq::testing {

qint64 threadCpuNs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    // Widened before multiplying: 3 s and 5 ns give 3000000005, more than a signed 32-bit integer
    // holds.
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

std::pair<qint64, qint64> fastestNs(const std::function<void()>& first, const std::function<void()>& second) {
    qint64 bestFirst = std::numeric_limits<qint64>::max();
    qint64 bestSecond = bestFirst;
    for (int round = 0; round < 7; ++round) {
        for (auto [work, best] : {std::pair{&first, &bestFirst}, std::pair{&second, &bestSecond}}) {
            const qint64 start = threadCpuNs();
            (*work)();
            *best = std::min(*best, threadCpuNs() - start);
        }
    }
    return {bestFirst, bestSecond};
}

void keepFreedMemoryInProcess() {
#ifdef __GLIBC__
    // Blocks under 32 MiB normally come from the heap, not from a mapping of their own that free()
    // would unmap; the heap's free top is kept up to 1 GiB.
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
#endif
}

} // namespace belmiq::testing
