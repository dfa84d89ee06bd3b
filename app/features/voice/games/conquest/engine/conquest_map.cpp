/*
 * Builds the map of cities and roads for a game from a seed and a city count, and answers
 * questions about distance and connection on it. A new game tries several seeds until the roads
 * hold together well, while a known seed and count go through of(), which takes the map from a
 * small shared cache or builds it again. Cities are numbered by position, and the coordinate and
 * link lists share that numbering.
 */
#include "features/voice/games/conquest/engine/conquest_map.h"

#include "features/voice/games/marble_world/engine/world_map_generator.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <list>

namespace belmiq {

namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();
constexpr int kTries = 16;

// The same key for both directions, and unique while city numbers stay below 1024: (7, 3) and (3,
// 7) both give 3 * 1024 + 7 = 3079.
int roadKey(int a, int b) {
    return std::min(a, b) * 1024 + std::max(a, b);
}

// Least recently used first.
std::list<ConquestMap::Ptr>& conquestMapCache() {
    static std::list<ConquestMap::Ptr> cache;
    return cache;
}

std::list<ConquestMap::Ptr>::iterator findCached(std::int64_t seed, int cityCount) {
    auto& cache = conquestMapCache();
    return std::find_if(cache.begin(), cache.end(), [&](const ConquestMap::Ptr& map) {
        return map->seed() == seed && map->cityCount() == cityCount;
    });
}

} // namespace

ConquestMap::ConquestMap(std::int64_t seed, int cityCount, WorldMap world)
    : m_seed(seed)
    , m_cityCount(cityCount)
    , m_world(std::move(world)) {
    const auto& cities = m_world.cities();
    m_xs.reserve(cities.size());
    m_ys.reserve(cities.size());
    for (const WorldCity& city : cities) {
        // Ten map units per grid cell, measured to the cell's centre: cell 4 lies at 45.
        m_xs.push_back((double(city.x) + 0.5) * 10.0);
        m_ys.push_back((double(city.y) + 0.5) * 10.0);
    }
    m_links.resize(cities.size());
    for (const WorldRoad& road : m_world.roads()) {
        const int a = int(road.a);
        const int b = int(road.b);
        const int index = int(m_roads.size());
        m_roads.emplace_back(a, b);
        // Links are stored both ways and only between real cities, so walks over m_links need no
        // range check. The road keeps its index either way.
        if (isCity(a) && isCity(b)) {
            m_links[std::size_t(a)].push_back(b);
            m_links[std::size_t(b)].push_back(a);
        }
        m_roadIndex[roadKey(a, b)] = index;
    }
}

// Three cities per player within limits: 2 players get 12 and 5 players get 15.
int ConquestMap::cityCountFor(int players) {
    return std::clamp(3 * std::max(players, 1), 12, kMaxCities);
}

// Both sides grow with the square root of the count, which keeps the density about even: 120
// cities get 96 by 60 cells, 12 get 30 by 19.
std::pair<int, int> ConquestMap::sizeFor(int cities) {
    const double x = std::sqrt(double(cities) / 120.0);
    return {int(std::round(96.0 * x)), int(std::round(60.0 * x))};
}

// Must give the same map for the same arguments, because a game state carries only the seed and
// the count.
ConquestMap::Ptr ConquestMap::build(std::int64_t seed, int cityCount) {
    const auto [w, h] = sizeFor(cityCount);
    return std::make_shared<ConquestMap>(
        seed, cityCount, generateWorldMap(seed, std::max(w, 2), std::max(h, 2), cityCount, {2, 4}));
}

ConquestMap::Ptr ConquestMap::generate(int players, BoardRandom& random) {
    const int n = cityCountFor(players);
    Ptr fallback;
    for (int attempt = 0; attempt < kTries; ++attempt) {
        const auto seed = std::int64_t(random.nextDouble() * 2147483648.0);
        Ptr map = build(seed, n);
        // The cheap length test comes first, since wellJoined() walks the map for every pair of
        // roads.
        if (map->length() == n && map->wellJoined()) {
            keep(map);
            return map;
        }
        // Remembers the map with the most cities, the earlier one on a tie. The first failed try
        // always sets it, so it is never null after the loop.
        if (!fallback || map->length() > fallback->length())
            fallback = std::move(map);
    }
    keep(fallback);
    return fallback;
}

// A map already in the list keeps its place; only a new one goes to the back. Maps dropped from
// the front live on while a game holds a pointer to them.
void ConquestMap::keep(const Ptr& map) {
    auto& cache = conquestMapCache();
    if (findCached(map->seed(), map->cityCount()) == cache.end())
        cache.push_back(map);
    while (int(cache.size()) > kCacheSize)
        cache.pop_front();
}

ConquestMap::Ptr ConquestMap::of(std::int64_t seed, int cityCount) {
    auto& cache = conquestMapCache();
    Ptr map;
    if (auto found = findCached(seed, cityCount); found != cache.end()) {
        // The pointer is copied before the erase, and keep() then adds the map at the back, which
        // marks it as most recently used.
        map = *found;
        cache.erase(found);
    } else {
        map = build(seed, cityCount);
    }
    keep(map);
    return map;
}

bool ConquestMap::isCached(std::int64_t seed, int cityCount) {
    return findCached(seed, cityCount) != conquestMapCache().end();
}

void ConquestMap::clearCache() {
    conquestMapCache().clear();
}

bool ConquestMap::joined(int a, int b) const {
    if (!isCity(a) || !isCity(b))
        return false;
    const auto& near = m_links[std::size_t(a)];
    return std::find(near.begin(), near.end(), b) != near.end();
}

// The straight line between two cities, also used as the length of a road. Both numbers must be
// valid, as nothing is checked here.
double ConquestMap::distance(int a, int b) const {
    const double dx = m_xs[std::size_t(a)] - m_xs[std::size_t(b)];
    const double dy = m_ys[std::size_t(a)] - m_ys[std::size_t(b)];
    return std::sqrt(dx * dx + dy * dy);
}

// Dijkstra's search from all valid sources at once, giving each city the road distance to its
// nearest source. Cities that cannot be reached stay at infinity.
std::vector<double> ConquestMap::roadDistances(const std::vector<int>& sources) const {
    const std::size_t n = m_xs.size();
    std::vector<double> dist(n, kInfinity);
    std::vector<bool> settled(n, false);
    for (int s : sources)
        if (isCity(s))
            dist[std::size_t(s)] = 0;
    for (;;) {
        int u = -1;
        for (std::size_t i = 0; i < n; ++i)
            if (!settled[i] && dist[i] < kInfinity && (u < 0 || dist[i] < dist[std::size_t(u)]))
                u = int(i);
        if (u < 0)
            break;
        settled[std::size_t(u)] = true;
        for (int v : m_links[std::size_t(u)]) {
            const double through = dist[std::size_t(u)] + distance(u, v);
            if (through < dist[std::size_t(v)])
                dist[std::size_t(v)] = through;
        }
    }
    return dist;
}

// Starts at a random city, then keeps adding the one farthest by road from all picked so far. On a
// line with cities at 0, 10 and 30, starting at 0 picks 30, then 10. Ties go to the lower number,
// and unreachable cities count as farthest.
std::vector<int> ConquestMap::spreadOut(int k, BoardRandom& random) const {
    std::vector<int> picked;
    if (k < 1 || length() == 0)
        return picked;
    picked.push_back(int(random.nextInt(length())));
    const int want = std::min(k, length());
    while (int(picked.size()) < want) {
        const std::vector<double> dist = roadDistances(picked);
        int best = -1;
        for (int c = 0; c < length(); ++c) {
            if (std::find(picked.begin(), picked.end(), c) != picked.end())
                continue;
            if (best < 0 || dist[std::size_t(c)] > dist[std::size_t(best)])
                best = c;
        }
        picked.push_back(best);
    }
    return picked;
}

int ConquestMap::roadIndex(int a, int b) const {
    const auto found = m_roadIndex.find(roadKey(a, b));
    return found == m_roadIndex.end() ? -1 : found->second;
}

// Counts the cities reachable from city 0 without the roads r1 and r2. An index of -1 blocks
// nothing, because every linked road has an index of 0 or more.
int ConquestMap::reachAvoiding(int r1, int r2) const {
    if (m_xs.empty())
        return 0;
    std::vector<bool> seen(m_xs.size(), false);
    std::vector<int> todo{0};
    seen[0] = true;
    int count = 1;
    while (!todo.empty()) {
        const int u = todo.back();
        todo.pop_back();
        for (int v : m_links[std::size_t(u)]) {
            const int road = roadIndex(u, v);
            if (seen[std::size_t(v)] || road == r1 || road == r2)
                continue;
            seen[std::size_t(v)] = true;
            ++count;
            todo.push_back(v);
        }
    }
    return count;
}

// True if closing any one or two roads never cuts off a large group of cities. The answer is
// stored, so the search over all pairs runs once per map.
bool ConquestMap::wellJoined() const {
    if (m_wellJoined)
        return *m_wellJoined;
    const int n = length();
    // A quarter of the cities, rounded up and at least 3. With 18 cities it is 5, so cutting off 4
    // is accepted and cutting off 5 is not.
    const int threshold = std::max(3, (n + 3) / 4);
    const auto splits = [&](int c) { return c < n && std::min(c, n - c) >= threshold; };
    bool well = true;
    const int roads = int(m_roads.size());
    for (int i = 0; i < roads && well; ++i) {
        if (splits(reachAvoiding(i, -1)))
            well = false;
        for (int j = i + 1; j < roads && well; ++j)
            if (splits(reachAvoiding(i, j)))
                well = false;
    }
    m_wellJoined = well;
    return well;
}

} // namespace belmiq
