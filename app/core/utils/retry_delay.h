#pragma once

#include <chrono>

namespace belmiq {

// Back-off of repeated attempts, counted from 0 (a negative attempt counts as 0):
// 5 s doubled per attempt (5, 10, 20, 40 s), then 60 s from attempt 4 on.
std::chrono::milliseconds retryDelay(int attempt);

} // namespace belmiq
