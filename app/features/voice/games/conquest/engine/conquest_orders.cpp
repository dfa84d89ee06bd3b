/*
 * Answers which cities a player may send marbles from and where they can go, and carries out the
 * three orders: move, attack and muster. One shortest-path search over the player's own cities
 * feeds both the target lists and the routes. Each order is checked against those same queries,
 * and an order that fails returns nullopt before any marble moves. Accepted orders change
 * garrisons, armies or sieges, raise version and report an event. They call neither canMove nor
 * markMoved themselves, so the once-per-round rule is kept apart from them.
 */
#include "features/voice/games/conquest/engine/conquest_game.h"

#include <algorithm>
#include <limits>

namespace belmiq {

namespace {

// Marks a city no way reaches. Comparing with == is exact here, because a reached city holds a
// finite sum of road lengths.
constexpr double kFar = std::numeric_limits<double>::infinity();

bool holds(const std::vector<int>& cities, int city) {
    return std::find(cities.begin(), cities.end(), city) != cities.end();
}

} // namespace

bool ConquestGame::canAct(const std::string& identity) const {
    return !over && isAlive(identity);
}

// The deadline itself is already too late: the clock must be strictly below roundStart +
// kRoundSeconds.
bool ConquestGame::canMove(const std::string& identity) const {
    return canAct(identity) && clock < roundStart + kRoundSeconds && !hasMoved(identity);
}

// An entry from an earlier round counts as not moved, so a new round needs no clearing: a player
// stored with round 3 may order again in round 4.
bool ConquestGame::hasMoved(const std::string& identity) const {
    for (const auto& [who, inRound] : movedIn)
        if (who == identity)
            return inRound == round;
    return false;
}

// Overwrites the player's entry instead of adding a second one, since hasMoved stops at the first
// match and would read the stale round.
void ConquestGame::markMoved(const std::string& identity) {
    auto found = std::find_if(movedIn.begin(), movedIn.end(),
                              [&](const auto& entry) { return entry.first == identity; });
    if (found == movedIn.end())
        movedIn.emplace_back(identity, round);
    else
        found->second = round;
    ++version;
}

// One marble has to stay behind: a garrison of 5 can send 4, a garrison of 1 or 0 sends none.
int ConquestGame::moveMost(std::int64_t city) const {
    return isCity(city) ? std::max(garrisons[std::size_t(city)] - 1, 0) : 0;
}

// Dijkstra's search from source through cities of this player. With roads 0-1 of length 4, 1-2 of
// 3 and 0-2 of 9, city 2 first gets 9, then 7 through city 1, and previous[2] becomes 1. A source
// outside the map leaves every city unreached.
ConquestGame::Ways ConquestGame::moveWays(const std::string& identity, int source) const {
    const std::size_t n = std::size_t(map->length());
    Ways ways{std::vector<double>(n, kFar), std::vector<int>(n, -1)};
    if (!isCity(source))
        return ways;
    std::vector<bool> settled(n, false);
    ways.dist[std::size_t(source)] = 0;
    for (;;) {
        int u = -1;
        // Picks the nearest open city; the strict comparison gives ties to the lowest index.
        for (std::size_t i = 0; i < n; ++i)
            if (!settled[i] && ways.dist[i] < kFar && (u < 0 || ways.dist[i] < ways.dist[std::size_t(u)]))
                u = int(i);
        if (u < 0)
            break;
        // Settling comes before the siege test: a besieged city skipped while still open would be
        // picked again without end.
        settled[std::size_t(u)] = true;
        // A besieged city may end a way but never carries one further.
        if (u != source && besieged(u))
            continue;
        for (int v : map->links()[std::size_t(u)]) {
            // Foreign cities never get a distance, so attackPath has to add the last road to its
            // target itself.
            if (owners[std::size_t(v)] != identity)
                continue;
            const double through = ways.dist[std::size_t(u)] + map->distance(u, v);
            if (through < ways.dist[std::size_t(v)]) {
                ways.dist[std::size_t(v)] = through;
                ways.previous[std::size_t(v)] = u;
            }
        }
    }
    return ways;
}

// Walks the previous links back from the destination and reverses them: previous[2] = 1 and
// previous[1] = 0 give 0, 1, 2. Callers must check first that the destination was reached, because
// an unreached one has previous -1 and would come out as a direct road from source.
std::vector<int> ConquestGame::wayTo(const Ways& ways, int source, int destination) const {
    std::vector<int> path;
    for (int c = destination; c >= 0 && c != source; c = ways.previous[std::size_t(c)])
        path.push_back(c);
    path.push_back(source);
    std::reverse(path.begin(), path.end());
    return path;
}

// Lists foreign cities next to any city the search reached, not just next to source. The ways must
// come from the same player and source. Results follow the order of discovery, not the index, and
// a target bordering two reached cities appears once.
std::vector<int> ConquestGame::attackReach(const std::string& identity, int source, const Ways& ways) const {
    std::vector<int> reach;
    for (int c = 0; c < map->length(); ++c) {
        if (ways.dist[std::size_t(c)] == kFar || (c != source && besieged(c)))
            continue;
        for (int v : map->links()[std::size_t(c)])
            if (owners[std::size_t(v)] != identity && !holds(reach, v))
                reach.push_back(v);
    }
    return reach;
}

// Common filter for both kinds of sending. The caller's test runs last, so the path search behind
// attackSources is spent only on cities that pass the cheap checks.
std::vector<int> ConquestGame::senders(const std::string& identity, const std::function<bool(int)>& can) const {
    std::vector<int> result;
    if (!canAct(identity))
        return result;
    for (int c = 0; c < map->length(); ++c)
        if (owners[std::size_t(c)] == identity && !besieged(c) && garrisons[std::size_t(c)] > 1 && can(c))
            result.push_back(c);
    return result;
}

std::vector<int> ConquestGame::moveSources(const std::string& identity) const {
    // One own neighbour is enough: the source always passes its distance on, and even a besieged
    // neighbour may end a way.
    return senders(identity, [&](int c) {
        const auto& near = map->links()[std::size_t(c)];
        return std::any_of(near.begin(), near.end(), [&](int v) { return owners[std::size_t(v)] == identity; });
    });
}

std::vector<int> ConquestGame::moveTargets(const std::string& identity, int source) const {
    std::vector<int> result;
    // Refuses a source that may not send at all, which the search alone would not notice.
    if (!holds(moveSources(identity), source))
        return result;
    const Ways ways = moveWays(identity, source);
    for (int c = 0; c < map->length(); ++c)
        if (c != source && ways.dist[std::size_t(c)] < kFar)
            result.push_back(c);
    return result;
}

std::vector<int> ConquestGame::attackSources(const std::string& identity) const {
    return senders(identity, [&](int c) { return !attackReach(identity, c, moveWays(identity, c)).empty(); });
}

std::vector<int> ConquestGame::attackTargets(const std::string& identity, int source) const {
    if (!holds(attackSources(identity), source))
        return {};
    return attackReach(identity, source, moveWays(identity, source));
}

// Unlike senders, this keeps besieged cities and garrisons of one or none, since a muster brings
// marbles in.
std::vector<int> ConquestGame::musterCities(const std::string& identity) const {
    std::vector<int> result;
    if (!canAct(identity))
        return result;
    for (int c = 0; c < map->length(); ++c)
        if (owners[std::size_t(c)] == identity)
            result.push_back(c);
    return result;
}

// Checks ownership, siege and reachability only; the garrison and the state of the game are
// checked in move through moveSources.
std::optional<std::vector<int>> ConquestGame::movePath(const std::string& identity, int source,
                                                       int destination) const {
    if (source == destination || !owns(identity, source) || !owns(identity, destination) || besieged(source))
        return std::nullopt;
    const Ways ways = moveWays(identity, source);
    if (ways.dist[std::size_t(destination)] == kFar)
        return std::nullopt;
    return wayTo(ways, source, destination);
}

std::optional<std::vector<int>> ConquestGame::attackPath(const std::string& identity, int source,
                                                         int target) const {
    if (source == target || !owns(identity, source) || !isCity(target) || owns(identity, target) ||
        besieged(source))
        return std::nullopt;
    // Minimises the whole march, including the last road. A city 2 away with 9 more to the target
    // makes 11 and loses to one 5 away with 3 more, which makes 8.
    const Ways ways = moveWays(identity, source);
    int best = -1;
    double bestLength = kFar;
    for (int c = 0; c < map->length(); ++c) {
        if (ways.dist[std::size_t(c)] == kFar || (c != source && besieged(c)) ||
            !holds(map->links()[std::size_t(c)], target))
            continue;
        const double length = ways.dist[std::size_t(c)] + map->distance(c, target);
        if (best < 0 || length < bestLength) {
            best = c;
            bestLength = length;
        }
    }
    if (best < 0)
        return std::nullopt;
    std::vector<int> path = wayTo(ways, source, best);
    path.push_back(target);
    return path;
}

// Expects a path of at least two cities and a marble count the caller has checked. A path 4, 7, 2,
// 9 gives from 4, to 7 and route 2, 9; with two cities the route is empty.
ConquestArmy ConquestGame::sendArmy(const std::string& identity, const std::vector<int>& path, int marbles,
                                    bool isMove) {
    const int source = path.front();
    const int destination = path.back();
    // The marbles leave the garrison at once, so a later order in the same state cannot count them
    // again.
    garrisons[std::size_t(source)] -= marbles;
    ConquestArmy army;
    army.id = nextArmyId++;
    army.owner = identity;
    army.count = marbles;
    army.from = source;
    army.to = path[1];
    army.route.assign(path.begin() + 2, path.end());
    army.isMove = isMove;
    army.startedAt = clock;
    army.progress = 0;
    armies.push_back(army);
    ++version;
    raise(isMove ? ConquestEventKind::move : ConquestEventKind::attack, source, identity, marbles,
          destination);
    return army;
}

std::optional<ConquestArmy> ConquestGame::move(const std::string& identity, int source, int destination,
                                               int marbles) {
    // The source test stands before the garrison lookup, so the index is known to be a city by
    // then. A garrison of 6 can send at most 5.
    if (marbles <= 0 || !holds(moveSources(identity), source) || garrisons[std::size_t(source)] - 1 < marbles)
        return std::nullopt;
    const auto path = movePath(identity, source, destination);
    if (!path)
        return std::nullopt;
    return sendArmy(identity, *path, marbles, true);
}

std::optional<ConquestArmy> ConquestGame::attack(const std::string& identity, int source, int target,
                                                 int marbles) {
    if (marbles <= 0 || !holds(attackTargets(identity, source), target) ||
        garrisons[std::size_t(source)] - 1 < marbles)
        return std::nullopt;
    const auto path = attackPath(identity, source, target);
    if (!path)
        return std::nullopt;
    return sendArmy(identity, *path, marbles, false);
}

std::optional<int> ConquestGame::muster(const std::string& identity, int city, int marbles) {
    if (marbles <= 0 || !holds(musterCities(identity), city))
        return std::nullopt;
    // In a besieged city the marbles join the siege's reinforcements under the player's identity,
    // and the garrison stays as it is. Each muster adds its own entry, even for the same player.
    const auto besieging = std::find_if(sieges.begin(), sieges.end(),
                                        [&](const ConquestSiege& siege) { return siege.city == city; });
    if (besieging != sieges.end())
        besieging->reinforcements.emplace_back(identity, marbles);
    else
        garrisons[std::size_t(city)] += marbles;
    ++version;
    raise(ConquestEventKind::muster, city, identity, marbles);
    return city;
}

} // namespace belmiq
