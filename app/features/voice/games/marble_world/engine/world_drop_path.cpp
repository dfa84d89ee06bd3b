/*
 * Simulates falls down the board until one ends in the wanted slot, and keeps that fall as evenly
 * timed points. to() bends the last attempt onto the target if none lands there, and at() blends
 * between the points.
 */
#include "features/voice/games/marble_world/engine/world_drop_path.h"

#include "features/voice/games/marble_world/engine/marble_kingdom_board.h"

#include <algorithm>
#include <cmath>

namespace belmiq {

WorldDropPath WorldDropPath::to(int slot, std::int64_t seed, double startX) {
    const double target = MarbleBoard::slotCentre(std::clamp(slot, 0, MarbleBoard::kSlots - 1));
    std::vector<BoardPoint> path;
    for (int i = 0; i < kTries; ++i) {
        // Each try has its own seed. With 24 tries and a factor of 97, neighbouring seeds don't
        // share any, and unsigned arithmetic lets large values wrap.
        BoardRandom random(std::uint64_t(seed) * 97u + std::uint64_t(i));
        std::vector<MarbleBody> bodies = MarbleBoard::volley({std::string()}, random);
        MarbleBody& body = bodies.front();
        body.x = startX + (random.nextDouble() - 0.5) * 4;
        path.clear();
        path.push_back({body.x, body.y});
        const double k = i * 0.35 + 0.6; // later tries steer harder
        for (double t = 0; !body.slot && t < kMaxSeconds; t += kSampleSeconds) {
            // The pull towards the target grows with depth, from 0.3 to 3.3 times k.
            const double depth = std::clamp((body.y - 44) / 334, 0.0, 1.0);
            body.vx = body.vx + (((target - body.x) * k) * (depth * 3 + 0.3)) * kSampleSeconds;
            MarbleBoard::stepAll(bodies, nullptr, random, kSampleSeconds);
            path.push_back({body.x, body.y});
        }
        if (body.slot == slot)
            return WorldDropPath(std::move(path));
    }
    // No try landed there: shear the last one onto the target.
    const std::size_t n = path.size();
    const double shift = target - path.back().x;
    // The shift grows along the path, so the start stays put: five points and a shift of 8 move by
    // 0, 2, 4, 6 and 8.
    for (std::size_t j = 0; j < n; ++j)
        path[j].x += (double(j) / double(std::max<std::size_t>(1, n - 1))) * shift;
    return WorldDropPath(std::move(path));
}

std::int64_t WorldDropPath::seedFor(std::chrono::system_clock::time_point time, std::int64_t index) {
    const auto ms = std::chrono::floor<std::chrono::milliseconds>(time).time_since_epoch().count();
    return std::int64_t(std::uint64_t(ms) + std::uint64_t(index) * 7919u);
}

BoardPoint WorldDropPath::at(double t) const {
    if (m_points.empty())
        return {};
    if (t <= 0)
        return m_points.front();
    const double f = t / kSampleSeconds;
    const double i = std::floor(f);
    // Checked before the cast to an index, so a very large t is harmless. For t = 0.025, f is 1.5:
    // halfway between points 1 and 2.
    if (i >= double(m_points.size() - 1))
        return m_points.back();
    const BoardPoint& a = m_points[std::size_t(i)];
    const BoardPoint& b = m_points[std::size_t(i) + 1];
    const double frac = f - i;
    return {a.x + (b.x - a.x) * frac, a.y + (b.y - a.y) * frac};
}

} // namespace belmiq
