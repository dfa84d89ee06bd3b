#pragma once

// The static map of one world: a grid of terrain classes with rivers, cities and roads. Both
// marble games share it: the world game reads it from the server, the conquest game
// generates it from a seed.

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace belmiq {

struct MapCell {
    std::int64_t x = 0;
    std::int64_t y = 0;

    bool operator==(const MapCell&) const = default;
};

// In cell units.
struct MapPoint {
    double x = 0;
    double y = 0;

    bool operator==(const MapPoint&) const = default;
};

struct WorldCity {
    std::int64_t x = 0;
    std::int64_t y = 0;
    std::string name;

    bool operator==(const WorldCity&) const = default;
};

struct WorldRoad {
    std::int64_t a = 0;
    std::int64_t b = 0;
    double length = 0; // in cells, to one decimal
    bool bridge = false; // the straight line crosses a river

    bool operator==(const WorldRoad&) const = default;
};

using WorldRiver = std::vector<MapCell>;

class WorldMap {
public:
    // Terrain classes: 0 and 1 water, 2 to 5 land, 6 and 7 mountains.
    static constexpr int kTerrainClasses = 8;

    WorldMap(std::int64_t w, std::int64_t h, std::vector<std::uint8_t> terrain, std::vector<WorldRiver> rivers,
             std::vector<WorldCity> cities, std::vector<WorldRoad> roads);

    std::int64_t w() const { return m_w; }
    std::int64_t h() const { return m_h; }
    // Row by row: cell (x, y) at x + y * w.
    const std::vector<std::uint8_t>& terrain() const { return m_terrain; }
    const std::vector<WorldRiver>& rivers() const { return m_rivers; }
    const std::vector<WorldCity>& cities() const { return m_cities; }
    const std::vector<WorldRoad>& roads() const { return m_roads; }

    bool hasCity(std::int64_t i) const { return i >= 0 && std::uint64_t(i) < m_cities.size(); }
    // The centre of the city's cell; none for an index that names no city.
    std::optional<MapPoint> cityAt(std::int64_t i) const;
    // The road joining two cities, in either order; the later of two roads on one pair wins.
    const WorldRoad* road(std::int64_t a, std::int64_t b) const;

private:
    struct PairHash {
        std::size_t operator()(const std::pair<std::int64_t, std::int64_t>& p) const {
            return std::hash<std::int64_t>()(p.first) * 31 + std::hash<std::int64_t>()(p.second);
        }
    };

    std::int64_t m_w;
    std::int64_t m_h;
    std::vector<std::uint8_t> m_terrain;
    std::vector<WorldRiver> m_rivers;
    std::vector<WorldCity> m_cities;
    std::vector<WorldRoad> m_roads;
    std::unordered_map<std::pair<std::int64_t, std::int64_t>, std::size_t, PairHash> m_roadIndex;
};

} // namespace belmiq
