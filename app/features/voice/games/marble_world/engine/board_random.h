#pragma once

// The board's seeded generator. The board's falls need not agree across clients, only across
// runs of one build with one seed, so any good generator does; the conquest game may pass its own.

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace belmiq {

class BoardRandom {
public:
    explicit BoardRandom(std::uint64_t seed) : m_engine(seed) {}

    // In [0, 1).
    double nextDouble() { return double(m_engine() >> 11) * 0x1.0p-53; }
    // In [0, n); 0 when n <= 1.
    std::int64_t nextInt(std::int64_t n) { return n <= 1 ? 0 : std::int64_t(m_engine() % std::uint64_t(n)); }
    bool nextBool() { return (m_engine() >> 63) != 0; }

    // Fisher-Yates, so the order depends on this generator alone, not on the library's shuffle.
    template <typename T>
    void shuffle(std::vector<T>& items) {
        for (std::size_t i = items.size(); i > 1; --i)
            std::swap(items[i - 1], items[std::size_t(nextInt(std::int64_t(i)))]);
    }

private:
    std::mt19937_64 m_engine;
};

} // namespace belmiq
