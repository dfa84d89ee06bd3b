#pragma once

// A recorded fall down the marble board that ends in a chosen slot: the world game knows a
// marble's slot before it falls, and each client animates a fall that lands there.

#include <chrono>
#include <cstdint>
#include <vector>

namespace belmiq {

struct BoardPoint {
    double x = 0;
    double y = 0;

    bool operator==(const BoardPoint&) const = default;
};

class WorldDropPath {
public:
    static constexpr double kSampleSeconds = 1.0 / 60;
    static constexpr double kMaxSeconds = 6.0;
    static constexpr int kTries = 24;

    static WorldDropPath to(int slot, std::int64_t seed, double startX);
    static std::int64_t seedFor(std::chrono::system_clock::time_point time, std::int64_t index);

    // Seconds since the drop; before it the first point, after the fall the last.
    BoardPoint at(double t) const;
    const std::vector<BoardPoint>& points() const { return m_points; }

private:
    explicit WorldDropPath(std::vector<BoardPoint> points) : m_points(std::move(points)) {}

    std::vector<BoardPoint> m_points;
};

} // namespace belmiq
