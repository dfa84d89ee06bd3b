#pragma once

// Hand-drawn boards for the conquest rules: cities at chosen cells, joined by chosen roads, so
// that a test can place a front line or a ring where the fault would show.

#include "features/voice/games/conquest/engine/conquest_game.h"

#include <string>
#include <utility>
#include <vector>

namespace belmiq::conquest_test {

inline ConquestMap::Ptr boardOf(const std::vector<std::pair<int, int>>& cells,
                                const std::vector<std::pair<int, int>>& roads) {
    std::vector<WorldCity> cities;
    for (std::size_t i = 0; i < cells.size(); ++i)
        cities.push_back({cells[i].first, cells[i].second, "City " + std::to_string(i)});
    std::vector<WorldRoad> links;
    for (const auto& [a, b] : roads)
        links.push_back({a, b, 0, false});
    return std::make_shared<ConquestMap>(
        7, int(cells.size()), WorldMap(40, 40, std::vector<std::uint8_t>(1600, 3), {}, cities, links));
}

// Cities 0..n-1 (n up to 5) on a row, nine cells (90 map units) apart, each joined to the next.
inline ConquestMap::Ptr rowBoard(int n) {
    std::vector<std::pair<int, int>> cells;
    std::vector<std::pair<int, int>> roads;
    for (int i = 0; i < n; ++i) {
        cells.emplace_back(i * 9, 0);
        if (i > 0)
            roads.emplace_back(i - 1, i);
    }
    return boardOf(cells, roads);
}

// A game on `map`; owners and garrisons per city; each owner's first city is its capital.
inline ConquestGame gameOn(ConquestMap::Ptr map, const std::vector<std::string>& owners,
                           const std::vector<int>& garrisons) {
    std::vector<std::pair<std::string, int>> capitals;
    std::set<int> capitalCities;
    for (std::size_t c = 0; c < owners.size(); ++c) {
        if (owners[c].empty())
            continue;
        bool known = false;
        for (const auto& entry : capitals)
            known = known || entry.first == owners[c];
        if (!known) {
            capitals.emplace_back(owners[c], int(c));
            capitalCities.insert(int(c));
        }
    }
    return ConquestGame(1, std::move(map), owners, garrisons, capitals, capitalCities);
}

inline ConquestSiege siegeOf(int city, const std::string& attacker, int attackers,
                             const std::string& defender, int defenders, bool attackerWon, int survivors,
                             double startedAt = 0, double duration = 3) {
    ConquestSiege siege;
    siege.id = "1:0";
    siege.city = city;
    siege.attacker = attacker;
    siege.attackerCount = attackers;
    siege.defender = defender;
    siege.defenderCount = defenders;
    siege.seed = 11;
    siege.startedAt = startedAt;
    siege.duration = duration;
    siege.attackerWon = attackerWon;
    siege.survivors = survivors;
    return siege;
}

inline ConquestEvent eventOf(ConquestEventKind kind, int city, const std::string& player, int count = 0,
                             std::optional<int> to = std::nullopt,
                             std::optional<std::string> rival = std::nullopt, double along = 0) {
    return ConquestEvent{kind, city, player, count, to, std::move(rival), along};
}

// Steps the host's rules in quarter seconds until `seconds` of game clock have passed.
inline void runFor(ConquestGame& game, BoardRandom& random, double seconds) {
    const double until = game.clock + seconds;
    while (game.clock < until - 1e-9 && !game.over)
        game.step(random, std::min(0.25, until - game.clock));
}

} // namespace belmiq::conquest_test
