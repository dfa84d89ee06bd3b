#pragma once

#include <cmath>
#include <cstddef>
#include <vector>

namespace belmiq::testing {

// The loudness (RMS) of the last `count` samples a listener heard; 0 until that many arrived.
inline double roomRmsOfTail(const std::vector<float>& samples, size_t count) {
    if (samples.size() < count || count == 0)
        return 0;
    double sum = 0;
    for (size_t i = samples.size() - count; i < samples.size(); ++i)
        sum += double(samples[i]) * samples[i];
    return std::sqrt(sum / double(count));
}

} // namespace belmiq::testing
