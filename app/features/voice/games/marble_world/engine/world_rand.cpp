/*
 * Supplies seeded draws, a stateless hash and trigonometry built from basic arithmetic. The
 * generator and worldHash2 share one bit mixer, but only next64 advances state, so hashes can be
 * taken in any order while draws cannot. Sine and cosine reduce the angle to an octant and pick a
 * polynomial; battleAtan2 reduces the quotient and then restores the quadrant.
 */
#include "features/voice/games/marble_world/engine/world_rand.h"

#include <cmath>

namespace belmiq {

namespace {

constexpr std::uint64_t kGoldenGamma = 0x9E3779B97F4A7C15ull;
constexpr std::uint64_t kMixMul1 = 0xBF58476D1CE4E5B9ull;
constexpr std::uint64_t kMixMul2 = 0x94D049BB133111EBull;
constexpr double kTwoPow53 = 9007199254740992.0;

// Each step can be undone, so different inputs give different outputs.
std::uint64_t worldRandMix(std::uint64_t z) {
    z = (z ^ (z >> 30)) * kMixMul1;
    z = (z ^ (z >> 27)) * kMixMul2;
    return z ^ (z >> 31);
}

// Keeps the top 53 bits, which a double holds exactly, so the result cannot round up to 1.
double worldRandUnit(std::uint64_t z) { return double(z >> 11) / kTwoPow53; }

// Cephes kernels of sine, cosine and arc tangent.
constexpr double kFourOverPi = 1.2732395447351628;
// A quarter of pi in three parts, subtracted one after another so that few bits are lost when x is
// close to a multiple of it.
constexpr double kPi4A = 0.7853981256484985;
constexpr double kPi4B = 3.774894707930798e-8;
constexpr double kPi4C = 2.6951514290790595e-15;
constexpr double kS[6] = {1.5896230157654656e-10, -2.5050747762857807e-8, 2.7557313621385722e-6,
                          -1.984126982958954e-4,  8.333333333322118e-3,   -0.1666666666666663};
constexpr double kC[6] = {-1.1358536521387682e-11, 2.087570084197473e-9, -2.755731417929674e-7,
                          2.4801587288851704e-5,   -1.3888888888873056e-3, 4.1666666666666595e-2};
constexpr double kP[5] = {-0.8750608600031904, -16.157537187333652, -75.00855792314705,
                          -122.88666844901361, -64.85021904942025};
constexpr double kQ[5] = {24.858464901423062, 165.02700983169885, 432.88106049129027,
                          485.3903996359137, 194.5506571482614};
constexpr double kT3P8 = 2.414213562373095;
// What halfPi loses by rounding; kHalfMore is the same for quarterPi.
constexpr double kMoreBits = 6.123233995736766e-17;
constexpr double kHalfMore = 3.061616997868383e-17;

struct Octant {
    unsigned j;
    double z;
};

Octant trigOctant(double x) {
    std::int64_t j = std::int64_t(x * kFourOverPi);
    double y = double(j);
    // An odd octant moves up to the next even one, so z lies within a quarter of pi around zero.
    // For x = 1, j goes from 1 to 2 and z is about -0.571; battleSin then takes the cosine
    // polynomial and gets 0.841.
    if (j & 1) {
        j = j + 1;
        y = y + 1.0;
    }
    const double z = ((x - y * kPi4A) - y * kPi4B) - y * kPi4C;
    return {unsigned(j & 7), z};
}

double sinPoly(double z, double zz) {
    return z + (z * zz) * (((((kS[0] * zz + kS[1]) * zz + kS[2]) * zz + kS[3]) * zz + kS[4]) * zz + kS[5]);
}

double cosPoly(double zz) {
    return (1.0 - 0.5 * zz) +
           (zz * zz) * (((((kC[0] * zz + kC[1]) * zz + kC[2]) * zz + kC[3]) * zz + kC[4]) * zz + kC[5]);
}

double xAtan(double x) {
    const double z = x * x;
    const double w = (((((kP[0] * z + kP[1]) * z + kP[2]) * z + kP[3]) * z + kP[4]) * z) /
                     (((((z + kQ[0]) * z + kQ[1]) * z + kQ[2]) * z + kQ[3]) * z + kQ[4]);
    return w * x + x;
}

double sAtan(double x) {
    using namespace battle_constants;
    // Both reductions keep the argument of xAtan small: 1 / x above kT3P8, and (x - 1) / (x + 1)
    // in between, where x = 1 gives 0 and so a quarter of pi. An infinite x ends at halfPi.
    if (x <= 0.66)
        return xAtan(x);
    if (x > kT3P8)
        return (halfPi - xAtan(1.0 / x)) + kMoreBits;
    return (xAtan((x - 1.0) / (x + 1.0)) + quarterPi) + kHalfMore;
}

} // namespace

std::uint64_t WorldRand::next64() {
    // Advancing before mixing matters for seed 0, since the mixer maps 0 to 0.
    m_state += kGoldenGamma;
    return worldRandMix(m_state);
}

double WorldRand::nextDouble() { return worldRandUnit(next64()); }

std::int64_t WorldRand::nextInt(std::int64_t n) {
    // Also keeps the remainder below from dividing by zero.
    if (n <= 1)
        return 0;
    return std::int64_t(next64() % std::uint64_t(n));
}

// A separate multiplier for each input makes (a, b) and (b, a) hash differently.
double worldHash2(std::int64_t a, std::int64_t b, std::int64_t c) {
    const std::uint64_t mixed =
        (std::uint64_t(a) * kGoldenGamma) ^ (std::uint64_t(b) * kMixMul1) ^ (std::uint64_t(c) * kMixMul2);
    return worldRandUnit(worldRandMix(mixed));
}

double battleSin(double x) {
    if (x == 0.0)
        return x;
    bool sign = x < 0;
    x = std::fabs(x);
    Octant o = trigOctant(x);
    // The second half turn mirrors the first with the sign flipped: x = 4 falls in octant 6, is
    // treated as 2, and gives -0.757.
    if (o.j > 3) {
        sign = !sign;
        o.j -= 4;
    }
    const double zz = o.z * o.z;
    const double r = (o.j == 1 || o.j == 2) ? cosPoly(zz) : sinPoly(o.z, zz);
    return sign ? -r : r;
}

double battleCos(double x) {
    x = std::fabs(x);
    Octant o = trigOctant(x);
    bool sign = false;
    if (o.j > 3) {
        o.j -= 4;
        sign = true;
    }
    // Cosine is negative in the second quarter turn and positive again in the fourth, where the
    // two flips cancel.
    if (o.j > 1)
        sign = !sign;
    const double zz = o.z * o.z;
    const double r = (o.j == 1 || o.j == 2) ? sinPoly(o.z, zz) : cosPoly(zz);
    return sign ? -r : r;
}

double battleAtan2(double y, double x) {
    using namespace battle_constants;
    // Zero y gives zero or pi with the sign of y; a negative zero x counts as negative.
    if (y == 0.0) {
        if (x >= 0 && !(x == 0.0 && std::signbit(x)))
            return y;
        return std::copysign(pi, y);
    }
    if (x == 0.0)
        return std::copysign(halfPi, y);
    double q = y / x;
    if (q != 0.0)
        q = q > 0 ? sAtan(q) : -sAtan(-q);
    if (x >= 0)
        return q;
    // The quotient cannot tell opposite quadrants apart, so a negative x shifts the angle by pi: y
    // = 1, x = -1 goes from -pi/4 to 3pi/4.
    return q > 0 ? q - pi : q + pi;
}

} // namespace belmiq
