#pragma once

#include <QtGlobal>

#include <functional>
#include <utility>

namespace belmiq::testing {

// CPU time of this thread: unlike wall time it does not grow while other processes hold the core.
qint64 threadCpuNs();

// The fastest of several rounds of each, taken in turns so that a busy spell hits both alike.
std::pair<qint64, qint64> fastestNs(const std::function<void()>& first, const std::function<void()>& second);

// First touches of fresh memory can cost more than the work itself on virtual machines, and the
// allocator hands large blocks back to the system. Keeping freed memory in the process lets
// both sides of a comparison reuse pages already touched.
void keepFreedMemoryInProcess();

} // namespace belmiq::testing
