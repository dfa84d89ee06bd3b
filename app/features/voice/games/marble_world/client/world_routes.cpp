/*
 * Works out which cities can send marbles and where, by shortest paths over the road map. moveWays
 * computes distances and predecessors from one city; the target queries read the distances, and
 * the path queries also rebuild a route from the predecessors. The source queries run a target
 * query for each city that could act. Cities are indexes into the state's city list, and nothing
 * is cached between calls.
 */
#include "features/voice/games/marble_world/client/world_routes.h"

#include <algorithm>
#include <limits>

namespace belmiq {

namespace {
constexpr double kUnreached = std::numeric_limits<double>::infinity();
} // namespace

// Also false without a state, so a caller that tests this first may then read the city list.
bool WorldRoutes::isCity(qint64 i) const {
    return _state && i >= 0 && std::size_t(i) < _state->cities.size();
}

// Does not check the index; callers must have established that the city exists.
bool WorldRoutes::besieged(qint64 city) const { return _state->cities[std::size_t(city)].besieged; }

bool WorldRoutes::friendly(qint64 owner) const {
    return _me.joined && _me.clanServerId && owner >= 0 && _state->clanOf(owner) == *_me.clanServerId;
}

// The test for a non-negative player index keeps a city with a negative owner from matching a
// player whose own index is negative.
bool WorldRoutes::ownFree(qint64 city) const {
    return isCity(city) && _state->cities[std::size_t(city)].owner == _me.index && _me.index >= 0 && !besieged(city);
}

// Roads count in both directions, whichever end is stored first.
std::vector<qint64> WorldRoutes::neighbours(qint64 city) const {
    std::vector<qint64> found;
    for (const WorldRoad& road : _map->roads()) {
        if (road.a == city)
            found.push_back(road.b);
        else if (road.b == city)
            found.push_back(road.a);
    }
    return found;
}

// Dijkstra's algorithm with a linear scan for the nearest open city. Given roads 0-1 of 3, 1-2 of
// 4 and 0-2 of 9, city 2 is first reached at 9 and then improved to 7 through city 1; if city 1 is
// besieged, it stays at 9. The caller must ensure a valid start, a state and a map.
WorldRoutes::Ways WorldRoutes::moveWays(qint64 from) const {
    const std::size_t n = _state->cities.size();
    Ways ways{std::vector<double>(n, kUnreached), std::vector<qint64>(n, -1)};
    std::vector<bool> done(n, false);
    ways.dist[std::size_t(from)] = 0;
    while (true) {
        qint64 u = -1;
        for (std::size_t i = 0; i < n; ++i) {
            if (!done[i] && ways.dist[i] < kUnreached && (u < 0 || ways.dist[i] < ways.dist[std::size_t(u)]))
                u = qint64(i);
        }
        if (u < 0)
            return ways;
        done[std::size_t(u)] = true;
        // The siege stops travel onward, but the city keeps its distance and so remains a valid
        // destination. The start is exempt.
        if (u != from && besieged(u))
            continue;
        for (qint64 v : neighbours(u)) {
            // Skips roads to cities the state does not hold, and keeps hostile cities out of the
            // result altogether.
            if (v < 0 || std::size_t(v) >= n || !friendly(_state->cities[std::size_t(v)].owner))
                continue;
            const double alt = ways.dist[std::size_t(u)] + _map->road(u, v)->length;
            if (alt < ways.dist[std::size_t(v)]) {
                ways.dist[std::size_t(v)] = alt;
                ways.prev[std::size_t(v)] = u;
            }
        }
    }
}

// Follows predecessors back until the start's -1, then reverses. An unreached city has no
// predecessor and would yield a route of itself alone, so callers check the distance first.
WorldRoutes::Cities WorldRoutes::routeTo(const Ways& ways, qint64 to) {
    Cities route;
    for (qint64 at = to; at >= 0; at = ways.prev[std::size_t(at)])
        route.push_back(at);
    std::reverse(route.begin(), route.end());
    return route;
}

WorldRoutes::Cities WorldRoutes::moveTargets(qint64 from) const {
    if (!_map || !ownFree(from) || !_me.joined || !_me.clanServerId)
        return {};
    const Ways ways = moveWays(from);
    Cities targets;
    for (std::size_t i = 0; i < ways.dist.size(); ++i) {
        if (qint64(i) != from && ways.dist[i] < kUnreached)
            targets.push_back(qint64(i));
    }
    return targets;
}

// Looser about the start than moveTargets: any friendly city will do, even a besieged one or one
// held by another player of the clan.
std::optional<WorldRoutes::Cities> WorldRoutes::movePath(qint64 from, qint64 to) const {
    if (!_map || from == to || !isCity(from) || !isCity(to) || !friendly(_state->cities[std::size_t(from)].owner) ||
        !friendly(_state->cities[std::size_t(to)].owner))
        return std::nullopt;
    const Ways ways = moveWays(from);
    if (ways.dist[std::size_t(to)] == kUnreached)
        return std::nullopt;
    return routeTo(ways, to);
}

WorldRoutes::Cities WorldRoutes::attackTargets(qint64 from) const {
    if (!_map || !ownFree(from))
        return {};
    const Ways ways = moveWays(from);
    Cities targets;
    for (std::size_t i = 0; i < ways.dist.size(); ++i) {
        // A besieged city can be reached but cannot launch an attack. The start was already found
        // unbesieged by ownFree.
        if (ways.dist[i] == kUnreached || (qint64(i) != from && besieged(qint64(i))))
            continue;
        // Several launch cities may border the same enemy, hence the search for duplicates before
        // adding it.
        for (qint64 v : neighbours(qint64(i))) {
            if (isCity(v) && !friendly(_state->cities[std::size_t(v)].owner) &&
                std::find(targets.begin(), targets.end(), v) == targets.end())
                targets.push_back(v);
        }
    }
    return targets;
}

// Picks the launch city with the smallest total of the way there plus the last road. An attack
// straight from the start over a road of 10 loses to one from a city 4 away with a road of 5,
// since 9 is less than 10. On a tie the lower index stays.
std::optional<WorldRoutes::Cities> WorldRoutes::attackPath(qint64 from, qint64 to) const {
    if (!_map || from == to || !ownFree(from) || !isCity(to) || friendly(_state->cities[std::size_t(to)].owner))
        return std::nullopt;
    const Ways ways = moveWays(from);
    qint64 launch = -1;
    double best = kUnreached;
    for (std::size_t i = 0; i < ways.dist.size(); ++i) {
        const WorldRoad* road = _map->road(qint64(i), to);
        if (!road || ways.dist[i] == kUnreached || (qint64(i) != from && besieged(qint64(i))))
            continue;
        if (ways.dist[i] + road->length < best) {
            best = ways.dist[i] + road->length;
            launch = qint64(i);
        }
    }
    if (launch < 0)
        return std::nullopt;
    Cities route = routeTo(ways, launch);
    route.push_back(to);
    return route;
}

// The cheap tests come first, because each target query runs a whole path search. A garrison of
// one or none rules a city out.
WorldRoutes::Cities WorldRoutes::sources(Cities (WorldRoutes::*targets)(qint64) const) const {
    if (!_state || !_map || !_canAct)
        return {};
    Cities found;
    for (std::size_t i = 0; i < _state->cities.size(); ++i) {
        if (ownFree(qint64(i)) && _state->cities[i].garrison > 1 && !(this->*targets)(qint64(i)).empty())
            found.push_back(qint64(i));
    }
    return found;
}

WorldRoutes::Cities WorldRoutes::moveSources() const { return sources(&WorldRoutes::moveTargets); }

WorldRoutes::Cities WorldRoutes::attackSources() const { return sources(&WorldRoutes::attackTargets); }

// Lists all friendly cities, besieged ones included, and needs no map because no route is
// searched.
WorldRoutes::Cities WorldRoutes::musterCities() const {
    if (!_state || !_canAct || _me.number < 2)
        return {};
    Cities found;
    for (std::size_t i = 0; i < _state->cities.size(); ++i) {
        if (friendly(_state->cities[i].owner))
            found.push_back(qint64(i));
    }
    return found;
}

qint64 WorldRoutes::garrisonOf(qint64 city) const {
    return isCity(city) ? _state->cities[std::size_t(city)].garrison : 0;
}

} // namespace belmiq
