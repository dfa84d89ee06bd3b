#pragma once

// The fixed board of one conquest game: an island from the marble engine's generator with its
// cities and roads, plus the geometry the rules need. The host draws the seed; every peer
// rebuilds the same map from (seed, city count), so the map itself never travels.

#include "features/voice/games/marble_world/engine/board_random.h"
#include "features/voice/games/marble_world/engine/world_map.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace belmiq {

class ConquestMap {
public:
    static constexpr int kMaxCities = 18;
    static constexpr int kCacheSize = 4;

    using Ptr = std::shared_ptr<const ConquestMap>;

    ConquestMap(std::int64_t seed, int cityCount, WorldMap world);

    // clamp(3 x max(players, 1), 12, 18).
    static int cityCountFor(int players);
    // (width, height) in cells for n cities.
    static std::pair<int, int> sizeFor(int cities);
    // The map of a new game: up to 16 seeds from the host's generator, the first complete and
    // well-joined try, else the try with the most cities (the earliest among equals).
    static Ptr generate(int players, BoardRandom& random);
    // Builds without the cache and without checks.
    static Ptr build(std::int64_t seed, int cityCount);
    // The cached map of the pair, built when missing; it becomes the most recently used entry.
    static Ptr of(std::int64_t seed, int cityCount);
    static bool isCached(std::int64_t seed, int cityCount);
    static void clearCache();

    std::int64_t seed() const { return m_seed; }
    int cityCount() const { return m_cityCount; }
    const WorldMap& world() const { return m_world; }
    const std::vector<double>& xs() const { return m_xs; }
    const std::vector<double>& ys() const { return m_ys; }
    const std::vector<std::pair<int, int>>& roads() const { return m_roads; }
    const std::vector<std::vector<int>>& links() const { return m_links; }

    // Cities actually placed; may be below cityCount.
    int length() const { return int(m_xs.size()); }
    bool isCity(std::int64_t i) const { return i >= 0 && i < length(); }
    bool joined(int a, int b) const;
    // Euclidean distance of the city centres, in map units.
    double distance(int a, int b) const;
    // Multi-source shortest road distances; +infinity where no road reaches.
    std::vector<double> roadDistances(const std::vector<int>& sources) const;
    // k cities far apart by road, the first one drawn from the generator.
    std::vector<int> spreadOut(int k, BoardRandom& random) const;
    // The road's index, in either order; -1 when no road joins them.
    int roadIndex(int a, int b) const;
    // No cut of one or two roads splits off two parts that each hold at least max(3, n/4) cities.
    bool wellJoined() const;

private:
    static void keep(const Ptr& map);
    int reachAvoiding(int r1, int r2) const;

    std::int64_t m_seed;
    int m_cityCount;
    WorldMap m_world;
    std::vector<double> m_xs;
    std::vector<double> m_ys;
    std::vector<std::pair<int, int>> m_roads;
    std::vector<std::vector<int>> m_links;
    std::map<int, int> m_roadIndex; // min x 1024 + max -> road index; a later road overwrites
    mutable std::optional<bool> m_wellJoined;
};

} // namespace belmiq
