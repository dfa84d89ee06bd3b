#pragma once

// One conquest game among the members of a voice room: cities hold marbles, armies march along
// roads, sieges are fought by the marble engine's battle, cities grow every minute, and the
// last kingdom standing wins. Only the elected host steps it; peers hold a copy read from the
// state JSON and only glide its clock and armies between two states.

#include "features/voice/games/conquest/engine/conquest_map.h"

#include <cstdint>
#include <functional>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace belmiq {

// A player's battle gear: hat id and weapon id.
struct ConquestGear {
    std::optional<std::string> hat;
    std::optional<std::string> weapon;

    bool operator==(const ConquestGear&) const = default;
};

struct ConquestArmy {
    int id = 0;
    std::string owner;
    int count = 0;
    int from = 0;
    int to = 0;
    std::vector<int> route; // cities after `to`, the destination last
    bool isMove = false;
    double startedAt = 0;
    double progress = 0;

    bool operator==(const ConquestArmy&) const = default;
};

struct ConquestSiege {
    std::string id; // "<game id>:<siege number>"
    int city = 0;
    std::string attacker;
    int attackerCount = 0;
    std::string defender; // empty for a neutral city
    int defenderCount = 0;
    std::int64_t seed = 0;
    double startedAt = 0;
    double duration = 3;
    bool attackerWon = false;
    int survivors = 1;
    ConquestGear attackerGear;
    ConquestGear defenderGear;
    std::vector<std::pair<std::string, int>> reinforcements;

    bool operator==(const ConquestSiege&) const = default;

    nlohmann::ordered_json toJson(const std::function<int(const std::string&)>& indexOf) const;
};

enum class ConquestEventKind { muster, attack, move, clash, conquered, held, out, joined, won };

struct ConquestEvent {
    ConquestEventKind kind = ConquestEventKind::muster;
    int city = 0;
    std::string player;
    int count = 0;
    std::optional<int> to;
    std::optional<std::string> rival;
    double along = 0;

    bool operator==(const ConquestEvent&) const = default;

    nlohmann::ordered_json toJson() const;
    // None for an unknown kind; throws ConquestStateError for a malformed entry.
    static std::optional<ConquestEvent> fromJson(const nlohmann::ordered_json& entry);
};

struct ConquestFight {
    bool attackerWon = false;
    double seconds = 0;
    int survivors = 1;
};

struct ConquestRead;

class ConquestGame {
public:
    static constexpr double kRoundSeconds = 20;
    static constexpr double kRoundLimit = 45;
    static constexpr double kGrowthSeconds = 60;
    static constexpr int kGrowthCap = 60;
    static constexpr double kMarchSpeed = 18; // map units per second
    static constexpr double kMaxStep = 0.25;

    using GearLookup = std::function<ConquestGear(const std::string&)>;

    ConquestGame(int id, ConquestMap::Ptr map, std::vector<std::string> owners, std::vector<int> garrisons,
                 std::vector<std::pair<std::string, int>> capitals, std::set<int> capitalCities);

    static ConquestGame start(int id, const std::vector<std::string>& identities, BoardRandom& random);
    static ConquestFight fight(const ConquestGear& attackerGear, int attackers,
                               const ConquestGear& defenderGear, int defenders, std::int64_t seed);

    // Lifecycle and time (host).
    std::optional<int> join(const std::string& identity);
    void leave(const std::string& identity);
    void step(BoardRandom& random, double dt);
    // Peers: clock and army progress only.
    void glide(double dt);
    std::vector<ConquestEvent> drainEvents();
    std::vector<std::pair<std::string, int>> drainReturns();

    // Queries.
    std::vector<std::string> players() const;
    bool isPlayer(const std::string& identity) const;
    bool isAlive(const std::string& identity) const;
    bool isOut(const std::string& identity) const { return out.count(identity) != 0; }
    int citiesOf(const std::string& identity) const;
    std::optional<int> capitalOf(const std::string& identity) const;
    const ConquestSiege* siegeAt(int city) const;
    bool besieged(int city) const { return siegeAt(city) != nullptr; }
    int garrisonShown(int city) const;
    std::vector<int> borderCities(const std::string& identity) const;
    bool roundFighting() const;
    bool roundWaiting() const;

    // Orders and their gates.
    bool canAct(const std::string& identity) const;
    bool canMove(const std::string& identity) const;
    bool hasMoved(const std::string& identity) const;
    void markMoved(const std::string& identity);
    bool isCity(std::int64_t city) const { return map->isCity(city); }
    std::vector<int> moveSources(const std::string& identity) const;
    std::vector<int> moveTargets(const std::string& identity, int source) const;
    std::optional<std::vector<int>> movePath(const std::string& identity, int source, int destination) const;
    int moveMost(std::int64_t city) const;
    std::optional<ConquestArmy> move(const std::string& identity, int source, int destination, int marbles);
    std::vector<int> attackSources(const std::string& identity) const;
    std::vector<int> attackTargets(const std::string& identity, int source) const;
    std::optional<std::vector<int>> attackPath(const std::string& identity, int source, int target) const;
    std::optional<ConquestArmy> attack(const std::string& identity, int source, int target, int marbles);
    std::vector<int> musterCities(const std::string& identity) const;
    std::optional<int> muster(const std::string& identity, int city, int marbles);

    // The state's JSON form.
    nlohmann::ordered_json toJson() const;
    static ConquestRead fromJson(const nlohmann::ordered_json& state);

    int id;
    ConquestMap::Ptr map;
    std::vector<std::string> owners;
    std::vector<int> garrisons;
    std::vector<std::pair<std::string, int>> capitals; // in player order
    std::set<int> capitalCities;
    std::vector<ConquestArmy> armies;
    std::vector<ConquestSiege> sieges;
    std::set<std::string> out;
    bool knockedOut = false;
    bool over = false;
    std::optional<std::string> winner;
    double clock = 0;
    int round = 1;
    double roundStart = 0;
    std::vector<std::pair<std::string, int>> movedIn; // in first-acted order
    double spawnIn = kGrowthSeconds;
    int nextArmyId = 0;
    int nextSiegeNo = 0;
    int version = 0;
    GearLookup gearLookup;
    std::vector<ConquestEvent> events;
    std::vector<std::pair<std::string, int>> returns;

private:
    struct Ways {
        std::vector<double> dist;
        std::vector<int> previous;
    };

    void march(double dt);
    void endRound();
    void clashes();
    void arrive(int armyId, BoardRandom& random);
    void startSiege(const ConquestArmy& army, int city, BoardRandom& random);
    void settle(const std::string& siegeId);
    void relieve(ConquestSiege& siege);
    void conquer(int city, const std::string& owner, const std::string& from, int marbles);
    void spawn();
    void checkEnd();
    void raise(ConquestEventKind kind, int city, const std::string& player, int count = 0,
               std::optional<int> to = std::nullopt, std::optional<std::string> rival = std::nullopt,
               double along = 0);
    // The identity's unbesieged cities with marbles to spare that pass `can`, in city order.
    std::vector<int> senders(const std::string& identity, const std::function<bool(int)>& can) const;
    Ways moveWays(const std::string& identity, int source) const;
    std::vector<int> attackReach(const std::string& identity, int source, const Ways& ways) const;
    std::vector<int> wayTo(const Ways& ways, int source, int destination) const;
    ConquestArmy sendArmy(const std::string& identity, const std::vector<int>& path, int marbles,
                          bool isMove);
    bool owns(const std::string& identity, int city) const {
        return isCity(city) && owners[std::size_t(city)] == identity;
    }
};

// The outcome of reading a state: a game, or the reason it was refused.
struct ConquestRead {
    std::optional<ConquestGame> game;
    std::string error;
};

// What the state reader throws inside; fromJson turns it into ConquestRead::error.
struct ConquestStateError {
    std::string message;
};

} // namespace belmiq
