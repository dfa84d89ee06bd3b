/*
 * Chooses the bot's order by trying rules in turn and returning the first that fits: attack,
 * muster for an attack, march inland marbles to the border, gather for an attack, and last spend a
 * large pool. The game is only read, so the result is a proposal and nothing is carried out here.
 * City lists from the game's source and target queries are sorted before a pick, so equal
 * garrisons resolve to the lowest index.
 */
#include "features/voice/games/conquest/engine/marble_bot.h"

#include "features/voice/games/conquest/engine/conquest_game.h"

#include <algorithm>

namespace belmiq {

namespace {

const std::string kBot = MarbleBot::kIdentity;

std::vector<int> sortedCities(std::vector<int> cities) {
    std::sort(cities.begin(), cities.end());
    return cities;
}

bool listed(const std::vector<int>& cities, int city) {
    return std::find(cities.begin(), cities.end(), city) != cities.end();
}

// The first city with the most (or, with fewest, the fewest) marbles by `weigh`.
template <typename Weigh> int pick(const std::vector<int>& cities, Weigh weigh, bool fewest) {
    // The list must not be empty, which each caller checks first. Strict comparisons keep the
    // earlier city on a tie.
    int best = cities.front();
    for (int c : cities) {
        const int w = weigh(c);
        if (fewest ? w < weigh(best) : w > weigh(best))
            best = c;
    }
    return best;
}

int spare(const ConquestGame& game, int city) {
    return std::max(game.garrisons[std::size_t(city)] - 1, 0);
}

} // namespace

std::string MarbleMove::text() const {
    if (isMuster())
        return "muster(" + std::to_string(city.value_or(-1)) + ")";
    return std::string(isMove ? "move(" : "attack(") + std::to_string(from.value_or(-1)) + " -> " +
           std::to_string(to.value_or(-1)) + ")";
}

std::optional<MarbleMove> MarbleBot::decide(const ConquestGame& game, int pool) {
    if (game.over || !game.isAlive(kBot))
        return std::nullopt;
    const bool poor = pool < 1;
    const int p = std::max(pool, 0);
    const auto garrison = [&](int c) { return game.garrisons[std::size_t(c)]; };
    const std::vector<int> borders = game.borderCities(kBot);
    std::vector<int> fronts;
    for (int c : sortedCities(game.attackSources(kBot)))
        if (listed(borders, c))
            fronts.push_back(c);

    std::optional<std::pair<int, double>> gathering;
    if (!fronts.empty()) {
        const int c = pick(fronts, garrison, false);
        std::vector<int> targets;
        // attackTargets also lists cities reached through other own cities; only direct neighbours
        // of c are kept.
        for (int t : sortedCities(game.attackTargets(kBot, c)))
            if (listed(game.map->links()[std::size_t(c)], t))
                targets.push_back(t);
        if (!targets.empty()) {
            const int t = pick(
                targets, [&](int city) { return game.garrisonShown(city); }, true);
            // Against 10 shown marbles the need is 13. A garrison of 15 has 14 to send and
            // attacks; one of 12 has 11, and a pool of 3 lifts that to 14, so it musters first.
            const double need = 1.3 * double(game.garrisonShown(t));
            if (double(garrison(c) - 1) > need)
                return MarbleMove::attackOf(c, t);
            if (!poor && double(garrison(c) - 1 + p) > need)
                return MarbleMove::musterOf(c);
            // Remembered for later: the front city falls short even with the pool, but another
            // city may close the gap.
            gathering = std::pair{c, need};
        }
    }
    std::optional<MarbleMove> m = moveToFront(game);
    if (!m && gathering)
        m = gather(game, gathering->first, gathering->second);
    if (m || poor)
        return m;
    // With nothing to march, the weakest border city is filled up, or the weakest city of all when
    // there is no border.
    if (p >= 8) {
        const std::vector<int> candidates = borders.empty() ? sortedCities(game.musterCities(kBot)) : borders;
        if (!candidates.empty())
            return MarbleMove::musterOf(pick(candidates, garrison, true));
    }
    return std::nullopt;
}

std::optional<MarbleMove> MarbleBot::moveToFront(const ConquestGame& game) {
    const auto garrison = [&](int c) { return game.garrisons[std::size_t(c)]; };
    const std::vector<int> borders = game.borderCities(kBot);
    std::vector<int> inland;
    // Three to spare means a garrison of at least 4.
    for (int c : sortedCities(game.moveSources(kBot)))
        if (!listed(borders, c) && spare(game, c) >= 3)
            inland.push_back(c);
    if (inland.empty())
        return std::nullopt;
    const int s = pick(inland, garrison, false);
    std::vector<int> front;
    for (int c : sortedCities(game.moveTargets(kBot, s)))
        if (listed(borders, c))
            front.push_back(c);
    if (front.empty())
        return std::nullopt;
    return MarbleMove::moveOf(s, pick(front, garrison, false));
}

// Looks for a single donor that closes the gap alone; several small ones are not added up. With
// need 13 and a source of 10, a donor of 6 brings 9 + 5 = 14 and qualifies.
std::optional<MarbleMove> MarbleBot::gather(const ConquestGame& game, int source, double need) {
    const auto garrison = [&](int c) { return game.garrisons[std::size_t(c)]; };
    if (double(garrison(source) - 1) > need)
        return std::nullopt;
    std::vector<int> donors;
    for (int c : sortedCities(game.moveSources(kBot))) {
        if (c == source || spare(game, c) < 3 || double(garrison(source) - 1 + spare(game, c)) <= need)
            continue;
        // Confirms that the donor has a way to the source that does not pass through a besieged
        // city.
        if (listed(game.moveTargets(kBot, c), source))
            donors.push_back(c);
    }
    if (donors.empty())
        return std::nullopt;
    return MarbleMove::moveOf(pick(donors, garrison, false), source);
}

} // namespace belmiq
