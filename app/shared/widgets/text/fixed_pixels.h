#pragma once

#include <QtGlobal>
#include <cmath>

namespace belmiq {

// The text layout measures in 1/64 px, rounding half away from zero; lines measured alike break
// where its lines break.
inline qint64 toFixed(double pixels) {
    return qint64(std::lround(pixels * 64));
}

inline double fromFixed(qint64 fixed) {
    return double(fixed) / 64;
}

inline double toFixedPixels(double pixels) {
    return fromFixed(toFixed(pixels));
}

} // namespace belmiq
