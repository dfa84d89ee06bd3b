/*
 * Takes over finished map data and indexes the roads by city pair once, so road() needs no search
 * through the list.
 */
#include "features/voice/games/marble_world/engine/world_map.h"

namespace belmiq {

WorldMap::WorldMap(std::int64_t w, std::int64_t h, std::vector<std::uint8_t> terrain, std::vector<WorldRiver> rivers,
                   std::vector<WorldCity> cities, std::vector<WorldRoad> roads)
    : m_w(w), m_h(h), m_terrain(std::move(terrain)), m_rivers(std::move(rivers)), m_cities(std::move(cities)),
      m_roads(std::move(roads)) {
    m_roadIndex.reserve(m_roads.size() * 2);
    for (std::size_t k = 0; k < m_roads.size(); ++k) {
        // Stored under both orders, so road() can look up a pair as given. Positions, unlike
        // pointers, stay right when the map is copied or moved.
        m_roadIndex[{m_roads[k].a, m_roads[k].b}] = k;
        m_roadIndex[{m_roads[k].b, m_roads[k].a}] = k;
    }
}

std::optional<MapPoint> WorldMap::cityAt(std::int64_t i) const {
    if (!hasCity(i))
        return std::nullopt;
    const WorldCity& city = m_cities[std::size_t(i)];
    return MapPoint{double(city.x) + 0.5, double(city.y) + 0.5};
}

const WorldRoad* WorldMap::road(std::int64_t a, std::int64_t b) const {
    const auto found = m_roadIndex.find({a, b});
    return found == m_roadIndex.end() ? nullptr : &m_roads[found->second];
}

} // namespace belmiq
