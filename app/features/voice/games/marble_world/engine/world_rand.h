#pragma once

// The generator, hash and trigonometry that every client of a marble game computes alike.
// Battles and maps are replayed from a seed on each peer, so these must give the same bits
// everywhere: integer arithmetic wraps in unsigned types, and the trigonometry is our own.

#include <cstdint>

namespace belmiq {

// SplitMix64. Callers rely on the exact number and order of draws.
class WorldRand {
public:
    explicit WorldRand(std::int64_t seed) : m_state(stateOfSeed(seed)) {}

    // The high half is the seed divided by 2^32, truncated toward zero, the low half its low
    // 32 bits, each taken modulo 2^32: a non-negative seed is the state itself, and every
    // peer seeds a negative one alike.
    static constexpr std::uint64_t stateOfSeed(std::int64_t seed) {
        const auto high = std::uint32_t(std::uint64_t(seed / (std::int64_t(1) << 32)));
        const auto low = std::uint32_t(std::uint64_t(seed));
        return (std::uint64_t(high) << 32) | low;
    }

    std::uint64_t next64();
    // A multiple of 2^-53 in [0, 1).
    double nextDouble();
    // In [0, n); 0 without a draw when n <= 1.
    std::int64_t nextInt(std::int64_t n);

    std::uint64_t state() const { return m_state; }

private:
    std::uint64_t m_state;
};

// Pure hash of three non-negative integers to [0, 1).
double worldHash2(std::int64_t a, std::int64_t b, std::int64_t c);

// For finite arguments of magnitude below 2^31 (the battle passes angles below 8).
double battleSin(double x);
double battleCos(double x);
// In [-pi, pi].
double battleAtan2(double y, double x);

namespace battle_constants {
inline constexpr double pi = 3.141592653589793;
inline constexpr double halfPi = 1.5707963267948966;
inline constexpr double quarterPi = 0.7853981633974483;
inline constexpr double twoPi = 6.283185307179586;
inline constexpr double threePi = 9.42477796076938;
} // namespace battle_constants

} // namespace belmiq
