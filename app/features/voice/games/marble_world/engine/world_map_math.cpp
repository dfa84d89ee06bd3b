/*
 * Computes x to the power 1.6 from plain double arithmetic and direct access to the exponent bits.
 * pow16 splits the power into a square and a small negative rest: log and exp handle the rest,
 * while the square is built on a separate mantissa and exponent that ldexp joins at the end.
 * Regrouping a sum or product can change the rounding and so the result.
 */
#include "features/voice/games/marble_world/engine/world_map_math.h"

#include <bit>
#include <cstdint>

namespace belmiq::world_map_math {

namespace {

// ln 2 in two parts: the high one ends in zero bits, so its product with a small integer k is
// exact, and the low one restores the remainder.
constexpr double kLn2Hi = 6.93147180369123816490e-01;
constexpr double kLn2Lo = 1.90821492927058770002e-10;
constexpr double kLog2e = 1.44269504088896338700e+00;
constexpr double kExpP1 = 1.66666666666666657415e-01;
constexpr double kExpP2 = -2.77777777770155933842e-03;
constexpr double kExpP3 = 6.61375632143793436117e-05;
constexpr double kExpP4 = -1.65339022054652515390e-06;
constexpr double kExpP5 = 4.13813679705723846039e-08;
constexpr double kLogL1 = 6.666666666666735130e-01;
constexpr double kLogL2 = 3.999999999940941908e-01;
constexpr double kLogL3 = 2.857142874366239149e-01;
constexpr double kLogL4 = 2.222219843214978396e-01;
constexpr double kLogL5 = 1.818357216161805012e-01;
constexpr double kLogL6 = 1.531383769920937332e-01;
constexpr double kLogL7 = 1.479819860511658591e-01;
constexpr double kHalfSqrt2 = 0.7071067811865476;
constexpr double kTwoPow28 = 268435456.0;
constexpr std::uint64_t kExponentMask = 0x7FFull << 52;

// Writes the exponent field directly, so n must lie in [-1022, 1023]; ldexp takes larger steps
// apart first.
double powerOfTwo(int n) { return std::bit_cast<double>(std::uint64_t(n + 1023) << 52); }

} // namespace

Frexp frexp(double x) {
    const std::uint64_t bits = std::bit_cast<std::uint64_t>(x);
    // Subtracts 1022 rather than the bias 1023 because the mantissa starts at 0.5: 8 is 0.5 * 2^4.
    const int exponent = int((bits >> 52) & 0x7FF) - 1022;
    const double mantissa = std::bit_cast<double>((bits & ~kExponentMask) | (std::uint64_t(0x3FE) << 52));
    return {mantissa, exponent};
}

double ldexp(double x, int n) {
    while (n > 1000) {
        x = x * powerOfTwo(1000);
        n = n - 1000;
    }
    while (n < -1000) {
        x = x * powerOfTwo(-1000);
        n = n + 1000;
    }
    return x * powerOfTwo(n);
}

double exp(double x) {
    if (-1.0 / kTwoPow28 < x && x < 1.0 / kTwoPow28)
        return 1.0 + x;
    // Rounds to the nearest integer, which keeps r within about half of ln 2. For x = 1, k is 1
    // and r about 0.307.
    const int k = x > 0 ? int(kLog2e * x + 0.5) : int(kLog2e * x - 0.5);
    const double hi = x - k * kLn2Hi;
    const double lo = k * kLn2Lo;
    const double r = hi - lo;
    const double t = r * r;
    const double c = r - t * ((((kExpP5 * t + kExpP4) * t + kExpP3) * t + kExpP2) * t + kExpP1);
    const double y = 1.0 - ((lo - (r * c) / (2.0 - c)) - hi);
    return ldexp(y, k);
}

double log(double x) {
    Frexp parts = frexp(x);
    // Centres the mantissa around 1 so that f stays small. For x = 1 the parts 0.5 and 1 become
    // 1.0 and 0, and the logarithm is exactly 0.
    if (parts.mantissa < kHalfSqrt2) {
        parts.mantissa = parts.mantissa * 2.0;
        parts.exponent = parts.exponent - 1;
    }
    const double f = parts.mantissa - 1.0;
    const double k = double(parts.exponent);
    const double s = f / (2.0 + f);
    const double s2 = s * s;
    const double s4 = s2 * s2;
    const double t1 = s2 * (((kLogL7 * s4 + kLogL5) * s4 + kLogL3) * s4 + kLogL1);
    const double t2 = s4 * ((kLogL6 * s4 + kLogL4) * s4 + kLogL2);
    const double r = t1 + t2;
    const double hfsq = (0.5 * f) * f;
    return k * kLn2Hi - ((hfsq - (s * (r + hfsq) + k * kLn2Lo)) - f);
}

double pow16(double x) {
    if (x == 0)
        return 0.0;
    if (x == 1)
        return 1.0;
    // 1.6 = 2 + (0.6 - 1): the fraction through exp and log, the integer power by squaring.
    double a = exp(log(x) * -0.3999999999999999);
    Frexp m = frexp(x);
    int ae = 0;
    // Walks the bits of the power 2: the first pass only squares m, the second multiplies it into
    // a. For x = 0.5, a starts near 1.32, m becomes 0.5 with exponent -1, and the result is about
    // 0.33.
    for (int i = 2; i != 0; i >>= 1) {
        if (i & 1) {
            a = a * m.mantissa;
            ae = ae + m.exponent;
        }
        m.mantissa = m.mantissa * m.mantissa;
        m.exponent = 2 * m.exponent;
        // A product of two mantissas is at least 0.25, so one doubling brings it back to [0.5, 1).
        if (m.mantissa < 0.5) {
            m.mantissa = m.mantissa + m.mantissa;
            m.exponent = m.exponent - 1;
        }
    }
    return ldexp(a, ae);
}

} // namespace belmiq::world_map_math
