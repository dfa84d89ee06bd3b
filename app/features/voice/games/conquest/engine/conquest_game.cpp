/*
 * Holds the rules of a conquest game in which players own cities on a generated map, march armies
 * along its roads and besiege each other. step() drives it in a fixed order: round, marching,
 * clashes, sieges that are due, arrivals, growth, then the check for an end. A siege is fought out
 * in full when it starts; the result is stored and applied only once its duration has passed.
 * Events and marbles to be given back pile up in queues until the caller drains them.
 */
#include "features/voice/games/conquest/engine/conquest_game.h"

#include "features/voice/games/marble_world/engine/world_battle_sim.h"

#include <algorithm>
#include <map>

namespace belmiq {

// Until `gearLookup` is replaced, it answers with a default ConquestGear for any player.
ConquestGame::ConquestGame(int id, ConquestMap::Ptr map, std::vector<std::string> owners,
                           std::vector<int> garrisons, std::vector<std::pair<std::string, int>> capitals,
                           std::set<int> capitalCities)
    : id(id)
    , map(std::move(map))
    , owners(std::move(owners))
    , garrisons(std::move(garrisons))
    , capitals(std::move(capitals))
    , capitalCities(std::move(capitalCities))
    , gearLookup([](const std::string&) { return ConquestGear{}; }) {}

// The shuffle, the map, the garrisons and the capitals draw from `random` in this order, so
// reordering these steps changes the game that a given seed produces.
ConquestGame ConquestGame::start(int id, const std::vector<std::string>& identities, BoardRandom& random) {
    std::vector<std::string> players;
    // A repeated identity is kept once, at its first place.
    for (const std::string& identity : identities)
        if (std::find(players.begin(), players.end(), identity) == players.end())
            players.push_back(identity);
    random.shuffle(players);
    // With no players the map is still generated for one.
    ConquestMap::Ptr map = ConquestMap::generate(std::max(int(players.size()), 1), random);
    const int n = map->length();
    std::vector<int> garrisons(static_cast<std::size_t>(n));
    for (int& garrison : garrisons)
        garrison = 2 + int(random.nextInt(3));
    // A room may hold more people than the map has cities: those beyond the last capital
    // watch this game and are offered a seat in the next one.
    const std::vector<int> picks = map->spreadOut(int(players.size()), random);
    std::vector<std::string> owners(static_cast<std::size_t>(n));
    std::vector<std::pair<std::string, int>> capitals;
    std::set<int> capitalCities;
    // Runs over the picks, which may be fewer than the players. Someone without a pick gets no
    // entry in `capitals`, and isPlayer() is then false for them.
    for (std::size_t i = 0; i < picks.size(); ++i) {
        const int city = picks[i];
        owners[std::size_t(city)] = players[i];
        garrisons[std::size_t(city)] = 5;
        capitals.emplace_back(players[i], city);
        capitalCities.insert(city);
    }
    return ConquestGame(id, std::move(map), std::move(owners), std::move(garrisons), std::move(capitals),
                        std::move(capitalCities));
}

// Plays the whole battle at once and reports the winner, its length and the winner's survivors. An
// empty side is decided without a simulation, defenders first: 0 against 0 goes to the attacker
// with 1 survivor.
ConquestFight ConquestGame::fight(const ConquestGear& attackerGear, int attackers,
                                  const ConquestGear& defenderGear, int defenders, std::int64_t seed) {
    if (defenders < 1)
        return {true, 0, std::max(attackers, 1)};
    if (attackers < 1)
        return {false, 0, defenders};
    // The views borrow the text of the caller's gear, which outlives this call.
    const auto gearOf = [](const ConquestGear& gear) {
        return worldGearOf(gear.hat ? std::optional<std::string_view>(*gear.hat) : std::nullopt,
                           gear.weapon ? std::optional<std::string_view>(*gear.weapon) : std::nullopt);
    };
    WorldBattleSim sim =
        WorldBattleSim::siege(gearOf(attackerGear), attackers, gearOf(defenderGear), defenders, seed);
    sim.advanceTo(WorldBattleSim::kMaxSeconds);
    const WorldBattleResult result = sim.result();
    // A winner keeps at least one marble.
    return {result.attackerWon, sim.elapsed(), int(std::max<std::int64_t>(result.survivors, 1))};
}

// ---- queries ----

std::vector<std::string> ConquestGame::players() const {
    std::vector<std::string> result;
    result.reserve(capitals.size());
    for (const auto& [identity, city] : capitals)
        result.push_back(identity);
    return result;
}

bool ConquestGame::isPlayer(const std::string& identity) const {
    return capitalOf(identity).has_value();
}

// A knocked-out player stays in `capitals`, so isPlayer() alone does not mean still playing.
bool ConquestGame::isAlive(const std::string& identity) const {
    return isPlayer(identity) && !isOut(identity);
}

// This is the city given at the start or on joining, even if someone else holds it by now.
std::optional<int> ConquestGame::capitalOf(const std::string& identity) const {
    for (const auto& [player, city] : capitals)
        if (player == identity)
            return city;
    return std::nullopt;
}

// A besieged city still counts for its holder, because `owners` changes only when the city is
// taken.
int ConquestGame::citiesOf(const std::string& identity) const {
    return int(std::count(owners.begin(), owners.end(), identity));
}

const ConquestSiege* ConquestGame::siegeAt(int city) const {
    for (const ConquestSiege& siege : sieges)
        if (siege.city == city)
            return &siege;
    return nullptr;
}

// During a siege the garrison entry is 0 and the defenders are recorded in the siege, so the
// number comes from there. A city outside the map gives 0.
int ConquestGame::garrisonShown(int city) const {
    if (const ConquestSiege* siege = siegeAt(city))
        return siege->defenderCount;
    return isCity(city) ? garrisons[std::size_t(city)] : 0;
}

// A neutral neighbour also makes a border, since its empty owner differs from the identity.
// Besieged cities are left out.
std::vector<int> ConquestGame::borderCities(const std::string& identity) const {
    std::vector<int> result;
    for (int c = 0; c < map->length(); ++c) {
        if (owners[std::size_t(c)] != identity || besieged(c))
            continue;
        const auto& near = map->links()[std::size_t(c)];
        if (std::any_of(near.begin(), near.end(), [&](int v) { return owners[std::size_t(v)] != identity; }))
            result.push_back(c);
    }
    return result;
}

// Only armies and sieges that started in the current round count; those left over from an earlier
// one do not hold it open.
bool ConquestGame::roundFighting() const {
    return std::any_of(armies.begin(), armies.end(),
                       [&](const ConquestArmy& a) { return a.startedAt >= roundStart; }) ||
           std::any_of(sieges.begin(), sieges.end(),
                       [&](const ConquestSiege& s) { return s.startedAt >= roundStart; });
}

bool ConquestGame::roundWaiting() const {
    return clock >= roundStart + kRoundSeconds && roundFighting();
}

// ---- lifecycle ----

std::optional<int> ConquestGame::join(const std::string& identity) {
    // A player who was knocked out cannot join again unless leave() has removed them first.
    if (over || identity.empty() || isPlayer(identity) || isOut(identity))
        return std::nullopt;
    std::vector<int> ownedCities;
    for (int c = 0; c < map->length(); ++c)
        if (!owners[std::size_t(c)].empty())
            ownedCities.push_back(c);
    const std::vector<double> dist = map->roadDistances(ownedCities);
    int best = -1;
    for (int c = 0; c < map->length(); ++c) {
        if (!owners[std::size_t(c)].empty() || besieged(c))
            continue;
        // Takes the free city farthest by road from the owned ones; on a tie the lower index
        // stays.
        if (best < 0 || dist[std::size_t(c)] > dist[std::size_t(best)])
            best = c;
    }
    if (best < 0)
        return std::nullopt;
    owners[std::size_t(best)] = identity;
    // A stronger neutral garrison is kept: 3 becomes 5, while 7 stays 7.
    garrisons[std::size_t(best)] = std::max(garrisons[std::size_t(best)], 5);
    capitals.emplace_back(identity, best);
    ++version;
    capitalCities.insert(best);
    raise(ConquestEventKind::joined, best, identity);
    return best;
}

// Clears away the player's entries, armies and attacks, and turns their cities neutral. Sieges in
// which they defend go on.
void ConquestGame::leave(const std::string& identity) {
    if (!isPlayer(identity) && !isOut(identity))
        return;
    std::erase_if(capitals, [&](const auto& entry) { return entry.first == identity; });
    out.erase(identity);
    ++version;
    std::erase_if(armies, [&](const ConquestArmy& army) { return army.owner == identity; });
    // The index stays put after an erase, because the next siege has moved into that slot.
    for (std::size_t i = 0; i < sieges.size();) {
        if (sieges[i].attacker != identity) {
            ++i;
            continue;
        }
        ConquestSiege siege = std::move(sieges[i]);
        sieges.erase(sieges.begin() + std::ptrdiff_t(i));
        // The attack is called off and the defenders return at full number. This must precede
        // relieve(), which adds to the garrison.
        garrisons[std::size_t(siege.city)] = siege.defenderCount;
        relieve(siege);
    }
    for (int c = 0; c < map->length(); ++c) {
        if (owners[std::size_t(c)] != identity)
            continue;
        owners[std::size_t(c)].clear();
        garrisons[std::size_t(c)] = std::min(garrisons[std::size_t(c)], kGrowthCap);
    }
    checkEnd();
}

std::vector<ConquestEvent> ConquestGame::drainEvents() {
    return std::exchange(events, {});
}

std::vector<std::pair<std::string, int>> ConquestGame::drainReturns() {
    return std::exchange(returns, {});
}

// ---- time ----

void ConquestGame::step(BoardRandom& random, double dt) {
    if (over)
        return;
    // A long pause counts as at most kMaxStep, and a negative time as none.
    dt = std::clamp(dt, 0.0, kMaxStep);
    clock += dt;
    endRound();
    march(dt);
    clashes();
    // settle() erases from `sieges` and an end of the game clears it, so the loop runs over a copy
    // and passes on ids.
    const std::vector<ConquestSiege> settling = sieges;
    for (const ConquestSiege& siege : settling) {
        if (siege.startedAt + siege.duration > clock)
            continue;
        settle(siege.id);
        if (over)
            return;
    }
    // The ids are gathered first because arrive() erases from `armies`. As sieges are settled
    // before this, an army waiting outside a city can enter in the very step in which the siege
    // ends.
    std::vector<int> arriving;
    for (const ConquestArmy& army : armies)
        if (army.progress >= 1)
            arriving.push_back(army.id);
    for (int armyId : arriving) {
        arrive(armyId, random);
        if (over)
            return;
    }
    spawnIn -= dt;
    if (spawnIn <= 0) {
        // Adding instead of assigning carries the overshoot along: at -0.2 the next growth comes
        // 0.2 seconds sooner, so the pace does not drift.
        spawnIn += kGrowthSeconds;
        spawn();
        ++version;
    }
    checkEnd();
}

// Moves only the clock and the armies, without the limit of step(). An army that gets there waits
// at progress 1 until step() handles it.
void ConquestGame::glide(double dt) {
    if (over)
        return;
    clock += dt;
    march(dt);
}

void ConquestGame::march(double dt) {
    for (ConquestArmy& army : armies) {
        if (army.progress >= 1)
            continue;
        // Progress is a share of the road, so if kMarchSpeed * dt is 4, a road of 80 adds 0.05.
        // The lower bound of 1 prevents a division by zero.
        const double length = std::max(map->distance(army.from, army.to), 1.0);
        army.progress = std::min(army.progress + kMarchSpeed * dt / length, 1.0);
    }
}

// A round lasts kRoundSeconds, is held open while its own fights go on, and ends at kRoundLimit
// regardless. The next one starts at the current clock, so the extra time is not taken from it.
void ConquestGame::endRound() {
    const double elapsed = clock - roundStart;
    if (elapsed < kRoundSeconds)
        return;
    if (elapsed < kRoundLimit && roundFighting())
        return;
    ++round;
    roundStart = clock;
    ++version;
}

void ConquestGame::clashes() {
    for (std::size_t i = 0; i < armies.size(); ++i) {
        for (std::size_t j = i + 1; j < armies.size(); ++j) {
            ConquestArmy& a = armies[i];
            ConquestArmy& b = armies[j];
            // Two hostile armies on the same road in opposite directions have met once their
            // shares add up to 1, as with 0.6 and 0.4. An army emptied earlier in this pass is
            // still in the list, hence the count checks.
            if (a.count <= 0 || b.count <= 0 || a.owner == b.owner || a.from != b.to || a.to != b.from ||
                a.progress + b.progress < 1)
                continue;
            // Marbles cancel one for one: 7 against 4 leaves 3 and 0, and equal armies both
            // vanish.
            const int loss = std::min(a.count, b.count);
            a.count -= loss;
            b.count -= loss;
            ++version;
            raise(ConquestEventKind::clash, a.from, a.count < 1 ? b.owner : a.owner, loss, a.to, std::nullopt,
                  a.progress);
        }
    }
    // Removal waits until the loops are done, since erasing inside them would shift the indexes
    // and spoil the references.
    std::erase_if(armies, [](const ConquestArmy& army) { return army.count < 1; });
}

void ConquestGame::arrive(int armyId, BoardRandom& random) {
    const auto found = std::find_if(armies.begin(), armies.end(),
                                    [&](const ConquestArmy& army) { return army.id == armyId; });
    if (found == armies.end())
        return;
    const int city = found->to;
    // The army stays at progress 1, so step() tries again each time until the siege is over.
    if (besieged(city))
        return;
    ++version;
    if (owners[std::size_t(city)] != found->owner) {
        ConquestArmy army = std::move(*found);
        armies.erase(found);
        // The rest of the route is dropped: an army that meets a foreign city fights there and
        // goes no further.
        army.route.clear();
        // A copy, because conquer() overwrites the owner entry before it reports the former
        // holder.
        const std::string holder = owners[std::size_t(city)];
        if (garrisons[std::size_t(city)] > 0)
            startSiege(army, city, random);
        else
            conquer(city, army.owner, holder, army.count);
        return;
    }
    // In a city of its own the army starts the next leg from 0; the last leg merges it into the
    // garrison.
    if (!found->route.empty()) {
        found->from = city;
        found->to = found->route.front();
        found->route.erase(found->route.begin());
        found->progress = 0;
        return;
    }
    const ConquestArmy army = std::move(*found);
    armies.erase(found);
    garrisons[std::size_t(city)] += army.count;
    if (army.isMove)
        raise(ConquestEventKind::muster, city, army.owner, army.count);
}

void ConquestGame::startSiege(const ConquestArmy& army, int city, BoardRandom& random) {
    const std::string defender = owners[std::size_t(city)];
    const int defenders = garrisons[std::size_t(city)];
    ConquestSiege siege;
    siege.attackerGear = gearLookup(army.owner);
    siege.defenderGear = defender.empty() ? ConquestGear{} : gearLookup(defender);
    // The seed and both gears are stored with the siege, so fight() can be run again with the same
    // input.
    siege.seed = random.nextInt(std::int64_t(1) << 31);
    const ConquestFight outcome =
        fight(siege.attackerGear, army.count, siege.defenderGear, defenders, siege.seed);
    siege.id = std::to_string(id) + ":" + std::to_string(nextSiegeNo++);
    siege.city = city;
    siege.attacker = army.owner;
    siege.attackerCount = army.count;
    siege.defender = defender;
    siege.defenderCount = defenders;
    siege.startedAt = clock;
    // The time shown is kept between 3 and 25 seconds: a fight of 1.2 seconds lasts 3 here.
    siege.duration = std::clamp(outcome.seconds, 3.0, 25.0);
    siege.attackerWon = outcome.attackerWon;
    siege.survivors = outcome.survivors;
    sieges.push_back(std::move(siege));
    // The defenders are now counted in the siege alone; leaving them here as well would count them
    // twice.
    garrisons[std::size_t(city)] = 0;
}

void ConquestGame::settle(const std::string& siegeId) {
    const auto found = std::find_if(sieges.begin(), sieges.end(),
                                    [&](const ConquestSiege& siege) { return siege.id == siegeId; });
    if (found == sieges.end())
        return;
    ConquestSiege siege = std::move(*found);
    sieges.erase(found);
    ++version;
    const int city = siege.city;
    const std::string holder = owners[std::size_t(city)];
    // A winning attacker who is no longer alive in the game takes nothing, and the holder keeps
    // the defenders in full.
    if (siege.attackerWon && isAlive(siege.attacker)) {
        // The city is lost, so the marbles sent to help it go back to their senders.
        for (auto& reinforcement : siege.reinforcements)
            returns.push_back(std::move(reinforcement));
        conquer(city, siege.attacker, holder, std::max(siege.survivors, 1));
        checkEnd();
        return;
    }
    garrisons[std::size_t(city)] =
        siege.attackerWon ? std::max(siege.defenderCount, 1) : std::max(siege.survivors, 1);
    // Comes after the garrison is set, because relieve() adds to it.
    relieve(siege);
    raise(ConquestEventKind::held, city, holder, 0, std::nullopt, siege.attacker);
    // The failed siege may have been the attacker's last hold on the game.
    checkEnd();
}

// The current holder's own reinforcements join the garrison; those of others, or for a neutral
// city, are queued for return.
void ConquestGame::relieve(ConquestSiege& siege) {
    const std::string& holder = owners[std::size_t(siege.city)];
    for (auto& [identity, marbles] : siege.reinforcements) {
        if (!holder.empty() && identity == holder)
            garrisons[std::size_t(siege.city)] += marbles;
        else
            returns.emplace_back(identity, marbles);
    }
    siege.reinforcements.clear();
}

// The marbles replace the old garrison and are not added to it. The former holder may have lost
// their last city, hence the check.
void ConquestGame::conquer(int city, const std::string& owner, const std::string& from, int marbles) {
    owners[std::size_t(city)] = owner;
    garrisons[std::size_t(city)] = marbles;
    raise(ConquestEventKind::conquered, city, owner, 0, std::nullopt, from);
    checkEnd();
}

void ConquestGame::spawn() {
    std::map<std::string, std::vector<int>> borders;
    for (int c = 0; c < map->length(); ++c) {
        const std::string& owner = owners[std::size_t(c)];
        if (owner.empty() || besieged(c))
            continue;
        // borderCities() scans the whole map, so its result is kept per owner; ownership does not
        // change during this loop.
        auto listed = borders.find(owner);
        if (listed == borders.end())
            listed = borders.emplace(owner, borderCities(owner)).first;
        const std::vector<int>& front = listed->second;
        const int gain = capitalCities.count(c) ? 2 : 1;
        int target = c;
        // An inner city sends its growth to the owner's weakest border city. With border garrisons
        // of 6 and 4, the one with 4 gains it; on a tie the first in the list does.
        if (!front.empty() && std::find(front.begin(), front.end(), c) == front.end()) {
            target = front.front();
            for (int b : front)
                if (garrisons[std::size_t(b)] < garrisons[std::size_t(target)])
                    target = b;
        }
        int& garrison = garrisons[std::size_t(target)];
        // A garrison already above the cap is not cut, and growth meant for a full one is lost.
        if (garrison < kGrowthCap)
            garrison = std::min(garrison + gain, kGrowthCap);
    }
}

void ConquestGame::checkEnd() {
    if (over)
        return;
    for (const auto& [player, capital] : capitals) {
        // Without cities a player is still in the game as long as an army marches or a siege of
        // theirs runs.
        if (isOut(player) || citiesOf(player) > 0)
            continue;
        const bool marching = std::any_of(armies.begin(), armies.end(),
                                          [&](const ConquestArmy& a) { return a.owner == player; });
        const bool besieging = std::any_of(sieges.begin(), sieges.end(),
                                           [&](const ConquestSiege& s) { return s.attacker == player; });
        if (marching || besieging)
            continue;
        out.insert(player);
        knockedOut = true;
        raise(ConquestEventKind::out, capital, player);
    }
    std::vector<std::pair<std::string, int>> alive;
    for (const auto& entry : capitals)
        if (!isOut(entry.first))
            alive.push_back(entry);
    if (alive.empty()) {
        over = true;
        winner.reset();
        sieges.clear();
        return;
    }
    // A sole player wins only after someone was knocked out or when they own the whole map.
    // Otherwise a game with one player, or one that the others left, would end at once.
    if (alive.size() == 1 && (knockedOut || citiesOf(alive.front().first) == map->length())) {
        over = true;
        winner = alive.front().first;
        sieges.clear();
        raise(ConquestEventKind::won, alive.front().second, alive.front().first);
    }
}

void ConquestGame::raise(ConquestEventKind kind, int city, const std::string& player, int count,
                         std::optional<int> to, std::optional<std::string> rival, double along) {
    events.push_back({kind, city, player, count, to, std::move(rival), along});
}

} // namespace belmiq
