/*
 * Keeps a marble war game running in memory, round after round: players join with their clan on a
 * generated map, receive marbles from timed drops and send them between cities as armies. Time
 * moves only in settle, which ends battles, marches armies, drops marbles and closes or opens
 * rounds. Orders act on the state as of the last settle, so settle must have run first. An order
 * puts an army in _armies, its arrival may put a battle in _battles, and the finished battle
 * changes _cities. Owners are indexes into _players; changes go out through tick, numbered by _v,
 * and _push.
 */
#include "tools/devserver/marble_world_game.h"

#include "features/voice/games/marble_world/engine/world_battle_sim.h"
#include "features/voice/games/marble_world/engine/world_gear.h"
#include "features/voice/games/marble_world/engine/world_map_generator.h"
#include "features/voice/games/marble_world/engine/world_rand.h"

#include <QByteArray>

#include <algorithm>
#include <cmath>

namespace belmiq::devserver {

namespace {

// The city count also limits how many can play at once, because each join takes over a free city
// of the generated map.
constexpr qint64 kMapWidth = 24;
constexpr qint64 kMapHeight = 16;
constexpr qint64 kMapCities = 10;
constexpr qint64 kNeutralGarrison = 3;
constexpr int kSlotCount = 9;
// The position in this list is what a drop message sends as its slot, and me lists the labels in
// the same order. Reordering the list changes both together.
constexpr std::array<WorldSlot, kSlotCount> kSlots = {WorldSlot::quadruple, WorldSlot::double_, WorldSlot::plusThree,
                                                      WorldSlot::plusTwo,   WorldSlot::halve,   WorldSlot::plusTwo,
                                                      WorldSlot::plusThree, WorldSlot::double_, WorldSlot::quadruple};
// Players and clans both draw from this list, each by their own index, and wrap round at its end:
// index 6 gets the first colour again.
const char* const kColors[] = {"#c0392b", "#2e86c1", "#27ae60", "#8e44ad", "#d68910", "#17a589"};

std::string iso(const QDateTime& time) { return time.toUTC().toString(Qt::ISODateWithMs).toStdString(); }

MarbleWorldGame::Refusal conflict(const char* error) { return {409, error}; }

// Reads a city index and gives nothing for a missing key, a value that is not an integer or an
// index out of range. With 10 cities, 9 passes while 10 and -1 do not.
std::optional<qint64> cityArg(const Json& body, const char* key, std::size_t cities) {
    // A constant Json must not be indexed with a key it lacks, so the key is checked first; a
    // missing one becomes null, which fails the integer test below.
    const Json& value = body.contains(key) ? body[key] : Json();
    if (!value.is_number_integer())
        return std::nullopt;
    const qint64 index = value.get<qint64>();
    // The sign is tested before the cast, since a negative number would turn into a huge unsigned
    // one.
    return index >= 0 && std::size_t(index) < cities ? std::optional(index) : std::nullopt;
}

// Packs the map into short positional arrays, so the order of the values within a city or a road
// is part of the format that readers depend on.
Json mapJson(const WorldMap& map) {
    // The element count is passed as the byte count, so a terrain element has to stay one byte
    // wide.
    const QByteArray terrain(reinterpret_cast<const char*>(map.terrain().data()), qsizetype(map.terrain().size()));
    Json rivers = Json::array();
    for (const WorldRiver& river : map.rivers()) {
        Json cells = Json::array();
        for (const MapCell& cell : river)
            cells.push_back({cell.x, cell.y});
        rivers.push_back(cells);
    }
    Json cities = Json::array();
    for (const WorldCity& city : map.cities())
        cities.push_back({city.x, city.y, city.name});
    Json roads = Json::array();
    for (const WorldRoad& road : map.roads())
        roads.push_back({road.a, road.b, road.length, road.bridge ? 1 : 0});
    return {{"w", map.w()},        {"h", map.h()},           {"terrain", terrain.toBase64().toStdString()},
            {"rivers", rivers},    {"cities", cities},       {"roads", roads}};
}

// The UTC month serves as the key into _clanPoints, next to the fixed key "all". A round belongs
// to the month in which it ends.
std::string seasonOf(const QDateTime& time) {
    return time.toUTC().toString(QStringLiteral("yyyy-MM")).toStdString();
}

Json optionalText(const std::optional<std::string>& text) {
    return text ? Json(*text) : Json();
}

} // namespace

// Walks back from the city along prev until the start, whose prev is -1, and puts each step in
// front. With prev[5] = 2, prev[2] = 0 and prev[0] = -1 the route to 5 is 0, 2, 5. An unreached
// city would yield a route of itself alone, so callers test reaches first.
std::vector<qint64> MarbleWorldGame::Ways::to(qint64 city) const {
    std::vector<qint64> route;
    for (qint64 at = city; at >= 0; at = prev[std::size_t(at)])
        route.insert(route.begin(), at);
    return route;
}

MarbleWorldGame::MarbleWorldGame(Push push, WearerOf wearerOf, PayPrize payPrize)
    : _push(std::move(push))
    , _wearerOf(std::move(wearerOf))
    , _payPrize(std::move(payPrize)) {}

// Brings the game up to the given time by replaying whatever fell due since the last call. Times
// at or before the last one are ignored, so the clock never runs backwards.
void MarbleWorldGame::settle(const QDateTime& now) {
    if (_now.isValid() && now <= _now)
        return;
    _now = now.toUTC();
    if (_gameId.isEmpty())
        startRound();
    // One call may cross several round ends and starts after a long pause. The loop stops once the
    // current round or break reaches beyond _now.
    while (true) {
        if (_status == QLatin1String("running")) {
            // Nothing in a round may happen after its end, even if _now is already far past it.
            const QDateTime until = std::min(_now, _endsAt);
            // Sieges that are over must be settled before the march, or an army would find its
            // goal still besieged and be kept waiting.
            endBattles(until);
            march(until);
            // A battle begun during this march may already be over by the same moment, as it
            // starts at the army's arrival and not at the end of the span.
            endBattles(until);
            dropMarbles(until);
            if (_now < _endsAt)
                return;
            endRound();
        } else {
            if (!_nextStartAt || _now < *_nextStartAt)
                return;
            startRound();
        }
    }
}

// Resets everything that belongs to one round. Clan points, past games, unseen results and the
// usurper are left alone and carry over.
void MarbleWorldGame::startRound() {
    ++_round;
    _gameId = QStringLiteral("world-%1").arg(_round);
    _status = QStringLiteral("running");
    // A scheduled start is used in preference to _now, so a late call does not shift the
    // timetable. It has to be read before _nextStartAt is cleared below.
    _startedAt = _nextStartAt.value_or(_now);
    _endsAt = _startedAt.addSecs(kRoundSeconds);
    _nextStartAt.reset();
    _winnerServerId.reset();
    // Adding the round number gives successive rounds different seeds, and the mask keeps the seed
    // non-negative and within 31 bits.
    _map = generateWorldMap((_seed + _round) & 0x7fffffff, kMapWidth, kMapHeight, kMapCities, {});
    // Within a round _players only grows, which keeps the indexes held by cities, armies and
    // battles valid. They are therefore all dropped together here, along with the rejoin wait and
    // the clan lock that hang on the player records.
    _players.clear();
    _battles.clear();
    _armies.clear();
    _marchedTo = _startedAt;
    _cities.assign(_map.cities().size(), City{-1, kNeutralGarrison, false, false});
    // tick raises the number before sending, so the first change of a round carries 2.
    _v = 1;
}

// Places the clans by cities held, books points, sends each player a result, stores the round's
// record and pays the prize. Battles that would last beyond the end have no effect: their cities
// count for the present owner.
void MarbleWorldGame::endRound() {
    endBattles(_endsAt);
    std::map<std::string, qint64> citiesByClan;
    for (const City& city : _cities) {
        if (city.owner >= 0)
            ++citiesByClan[_players[std::size_t(city.owner)].clan.value("serverId", "")];
    }
    std::vector<std::pair<std::string, qint64>> places(citiesByClan.begin(), citiesByClan.end());
    // The pairs come out of the map sorted by serverId, and the stable sort keeps that order among
    // equals. With a: 3, b: 5 and c: 3 cities the places are b, a, c.
    std::stable_sort(places.begin(), places.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    const qint64 prize = kPrize;
    // Must come before the results below, which tell a new usurper from an earlier one by whether
    // since equals this round's end.
    crownUsurper();
    _status = QStringLiteral("finished");
    _nextStartAt = _endsAt.addSecs(kBreakSeconds);
    if (!places.empty())
        _winnerServerId = QString::fromStdString(places.front().first);

    Json clans = clansJson();
    for (std::size_t place = 0; place < places.size(); ++place) {
        // This search always succeeds for a placed clan: a city's owner is in _players, and
        // clansJson lists the clan of every player there.
        const auto found = std::find_if(clans.begin(), clans.end(),
                                        [&](const Json& clan) { return clan["serverId"] == places[place].first; });
        // Each round is booked twice, once under its month and once under the running total.
        for (const std::string& season : {seasonOf(_endsAt), std::string("all")}) {
            Json& entry = _clanPoints[season][places[place].first];
            // A new entry starts as null; this first assignment makes it an object, which the
            // value calls below require.
            entry["serverId"] = places[place].first;
            entry["tag"] = found->value("tag", "");
            entry["name"] = found->value("name", "");
            // The last placed clan gets 1 point and each place above it one more, so among three
            // clans the points are 3, 2 and 1.
            entry["points"] = entry.value("points", 0) + qint64(places.size() - place);
            entry["wins"] = entry.value("wins", 0) + (place == 0 ? 1 : 0);
            entry["games"] = entry.value("games", 0) + 1;
        }
    }
    // A player's rank among the round's players: one more than those who scored higher.
    const auto rankOf = [&](const Player& player) {
        // Equal scores share a rank and the next one is skipped: 30, 20, 20 and 10 give ranks 1,
        // 2, 2 and 4.
        return 1 + qint64(std::count_if(_players.begin(), _players.end(),
                                        [&](const Player& other) { return other.score > player.score; }));
    };
    // Players who left during the round are still in _players and get a result too.
    for (const Player& player : _players) {
        const std::string clan = player.clan.value("serverId", "");
        const auto place = std::find_if(places.begin(), places.end(), [&](const auto& p) { return p.first == clan; });
        // 0 stands for a clan that holds no city at the end.
        const qint64 placeNumber = place == places.end() ? 0 : qint64(place - places.begin()) + 1;
        const bool crowned = _usurper && _usurper->userId == player.userId && _usurper->since == _endsAt;
        const Json result = {{"gameId", _gameId.toStdString()},
                             {"finishedAt", iso(_endsAt)},
                             {"clan",
                              {{"serverId", clan},
                               {"tag", player.clan.value("tag", "")},
                               {"name", player.clan.value("name", "")},
                               {"place", placeNumber},
                               {"points", _clanPoints[seasonOf(_endsAt)][clan].value("points", 0)},
                               {"prize", placeNumber == 1 ? prize : 0},
                               {"won", placeNumber == 1}}},
                             {"clans", qint64(places.size())},
                             {"score", player.score},
                             {"rank", rankOf(player)},
                             {"players", qint64(_players.size())},
                             {"rewards",
                              {{"items", Json::array()},
                               {"victor", placeNumber == 1},
                               {"usurper", crowned},
                               {"usurperStreak", crowned ? _usurper->streak : 0}}}};
        // The result is kept as well as pushed, so a player who was not connected can fetch it
        // through unseenResults until markSeen removes it.
        _unseen[player.userId].push_back(result);
        _push(player.userId, {{"type", "marble_world_result"}, {"result", result}});
    }
    const Json winner = _winnerServerId ? Json(_winnerServerId->toStdString()) : Json();
    const bool crowned = _usurper && _usurper->since == _endsAt;
    const auto winnerClan = std::find_if(clans.begin(), clans.end(), [&](const Json& c) { return c["serverId"] == winner; });
    // One record, not its members one by one.
    _pastGames.insert(_pastGames.begin(),
                      Json{{"id", _gameId.toStdString()},
                           {"startedAt", iso(_startedAt)},
                           {"finishedAt", iso(_endsAt)},
                           {"winnerServerId", winner},
                           {"winnerTag", winnerClan == clans.end() ? "" : winnerClan->value("tag", "")},
                           {"winnerName", winnerClan == clans.end() ? "" : winnerClan->value("name", "")},
                           {"prize", winner.is_null() ? 0 : prize},
                           {"usurperUserId", crowned ? Json(_usurper->userId.toStdString()) : Json()},
                           {"usurperName", crowned ? _usurper->name : ""},
                           {"usurperScore", crowned ? _usurper->score : 0}});
    // Nobody is paid when every city ended up neutral, since there is no winning clan then.
    if (!winner.is_null())
        _payPrize(winner.get<std::string>(), prize);
    _push({}, {{"type", "marble_world_end"}, {"gameId", _gameId.toStdString()}, {"winnerServerId", winner}});
}

// Handles the due drops in order of time, one moment per pass. Players due at the same moment
// share a single volley message, while each one's slot and new number go to that player alone.
void MarbleWorldGame::dropMarbles(const QDateTime& until) {
    while (true) {
        std::optional<QDateTime> due;
        for (const Player& player : _players) {
            if (player.playing && player.nextDropAt <= until && (!due || player.nextDropAt < *due))
                due = player.nextDropAt;
        }
        if (!due)
            return;
        endBattles(*due);
        Json others = Json::array();
        for (std::size_t i = 0; i < _players.size(); ++i) {
            Player& player = _players[i];
            if (!player.playing || player.nextDropAt != *due)
                continue;
            // Each draw is seeded with its own running number, so the slot depends on how many
            // draws came before and not on the clock.
            WorldRand rand(qint64(++_dropDraws));
            const int slot = int(rand.nextInt(kSlotCount));
            player.number = worldApplySlot(player.number, kSlots[std::size_t(slot)]);
            // The next drop counts from the due time and not from _now. After a long pause a
            // player therefore gets every missed drop, one per pass.
            player.nextDropAt = due->addSecs(kDropSeconds);
            _push(player.userId,
                  {{"type", "marble_world_drop"}, {"slot", slot}, {"number", player.number}, {"at", iso(*due)}});
            others.push_back(qint64(i));
        }
        _push({}, {{"type", "marble_world_volley"}, {"at", iso(*due)}, {"players", others}});
    }
}

// Applies the battles that are over by the given time, earliest end first, so that scores and
// messages follow the order of events.
void MarbleWorldGame::endBattles(const QDateTime& until) {
    std::stable_sort(_battles.begin(), _battles.end(), [](const Battle& a, const Battle& b) {
        return a.startedAt.addMSecs(a.durationMs) < b.startedAt.addMSecs(b.durationMs);
    });
    while (!_battles.empty() && _battles.front().startedAt.addMSecs(_battles.front().durationMs) <= until) {
        // A copy is needed, because the erase on the next line destroys the element before
        // finishBattle reads it.
        const Battle battle = _battles.front();
        _battles.erase(_battles.begin());
        finishBattle(battle);
    }
}

// Writes the outcome, fixed when the battle began, into the city and the scores. A conquest earns
// the attacker 10 points and a successful defence earns the defender 5; a neutral city that holds
// earns nobody anything.
void MarbleWorldGame::finishBattle(const Battle& battle) {
    City& city = _cities[std::size_t(battle.city)];
    city.besieged = false;
    // Survivors are those of the winning side, whichever it is, so they form the garrison in both
    // cases.
    city.garrison = battle.survivors;
    Json players = Json::array();
    if (battle.attackerWon) {
        city.owner = battle.attacker;
        // A conquered city never becomes the winner's capital, and the loser gets no replacement,
        // so capitalOf can return -1 for an active player.
        city.capital = false;
        Player& winner = _players[std::size_t(battle.attacker)];
        winner.score += 10;
        winner.scoreConquests += 10;
        players.push_back(playerJson(battle.attacker));
    } else if (battle.defender >= 0) {
        _players[std::size_t(battle.defender)].score += 5;
        players.push_back(playerJson(battle.defender));
    }
    const Json end = {{"type", "marble_world_battle_end"},
                      {"battleId", battle.id},
                      {"attackerWon", battle.attackerWon},
                      {"survivors", battle.survivors},
                      {"cancelled", false}};
    _push(_players[std::size_t(battle.attacker)].userId, end);
    if (battle.defender >= 0 && battle.defender != battle.attacker)
        _push(_players[std::size_t(battle.defender)].userId, end);
    tick({{"cities", Json::array({cityJson(battle.city)})}, {"players", players}, {"clans", clansJson()}});
    _push({}, {{"type", "marble_world_event"},
               {"kind", battle.attackerWon ? "conquered" : "held"},
               {"city", battle.city},
               {"by", battle.attacker},
               {"from", battle.defender}});
}

// Moves each army along its route by the time passed since _marchedTo, then handles the arrivals
// in order of time. Only the goal is checked on arrival; cities passed on the way are not tested
// again.
void MarbleWorldGame::march(const QDateTime& until) {
    const double seconds = double(_marchedTo.msecsTo(until)) / 1000;
    _marchedTo = std::max(_marchedTo, until);
    if (_armies.empty() || seconds <= 0)
        return;
    // Where each army reaches its goal, if it does before `until`.
    std::vector<std::pair<QDateTime, qint64>> arrivals;
    for (Army& army : _armies) {
        double cells = seconds * kMarchCellsPerSecond;
        while (cells > 0 && army.leg + 1 < army.route.size()) {
            const WorldRoad* road = _map.road(army.route[army.leg], army.route[army.leg + 1]);
            // A missing road or one without length counts as 1 cell, which keeps the division
            // below from dividing by zero.
            const double length = road && road->length > 0 ? road->length : 1;
            // Progress is the share of the current road already covered. On a road of length 4 at
            // progress 0.5, 2 cells are left; an army with 3 cells to go enters the next road with
            // 1 cell in hand.
            const double left = (1 - army.progress) * length;
            if (cells < left) {
                army.progress += cells / length;
                cells = 0;
            } else if (army.leg + 2 < army.route.size()) {
                cells -= left;
                ++army.leg;
                army.progress = 0;
            } else {
                army.progress = 1;
                const double beyond = cells - left;
                // The cells left over are turned back into time, which gives the real moment of
                // arrival within the span and lets armies from different roads be compared.
                arrivals.emplace_back(until.addMSecs(-marchMs(beyond)), army.id);
                cells = 0;
            }
        }
    }
    // Order matters when two armies reach one city: the first may take up the siege, and the
    // second then has to wait.
    std::stable_sort(arrivals.begin(), arrivals.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [at, id] : arrivals) {
        // Armies are looked up by id because each erase shifts the vector and would invalidate
        // stored positions or pointers.
        const auto army =
            std::find_if(_armies.begin(), _armies.end(), [id](const Army& a) { return a.id == id; });
        if (army != _armies.end() && arrive(*army, at))
            _armies.erase(army);
    }
    tick({{"armies", armiesJson()}});
}

// Returns true when the army is used up, either joining the garrison or starting a battle. False
// keeps it in _armies at its goal, and the next march tries again.
bool MarbleWorldGame::arrive(const Army& army, const QDateTime& at) {
    const qint64 goal = army.route.back();
    City& city = _cities[std::size_t(goal)];
    // Ownership is judged now, not when the order was given. A move whose goal was lost on the way
    // turns into an attack, and an attack on a city that a clan mate has since taken turns into a
    // reinforcement.
    if (friendly(city.owner, army.owner)) {
        city.garrison += army.count;
        Player& sender = _players[std::size_t(army.owner)];
        // Helping a clan mate earns a tenth of the marbles, rounded down: 25 give 2 points and 9
        // give none. Filling one's own city earns nothing.
        if (city.owner != army.owner)
            sender.score += army.count / 10;
        tick({{"cities", Json::array({cityJson(goal)})}, {"players", Json::array({playerJson(army.owner)})}});
        return true;
    }
    if (city.besieged)
        return false;
    startBattle(army.owner, army.count, goal, at);
    return true;
}

// Simulates the whole battle at once and stores only its outcome and length. The city is merely
// marked as besieged until endBattles reaches the end time.
void MarbleWorldGame::startBattle(qint64 attacker, qint64 count, qint64 cityIndex, const QDateTime& at) {
    City& target = _cities[std::size_t(cityIndex)];
    // The initialisers run from left to right, so the seed already sees the raised counter: battle
    // 5 is seeded with 6 * 7919. Marble counts and gear are recorded here as they stood at the
    // start, and messages about the battle use this record.
    Battle battle{_nextBattleId++,
                  cityIndex,
                  qint64((_seed * 1000003 + _nextBattleId * 7919) & 0x7fffffff),
                  at,
                  0,
                  attacker,
                  count,
                  _players[std::size_t(attacker)].wearer,
                  target.owner,
                  target.garrison,
                  target.owner >= 0 ? _players[std::size_t(target.owner)].wearer : Wearer{}};
    const auto gearOf = [](const Wearer& wearer) {
        return worldGearOf(wearer.hat ? std::optional<std::string_view>(*wearer.hat) : std::nullopt,
                           wearer.weapon ? std::optional<std::string_view>(*wearer.weapon) : std::nullopt);
    };
    WorldBattleSim sim = WorldBattleSim::siege(gearOf(battle.attackerGear), battle.attackers,
                                               gearOf(battle.defenderGear), battle.defenders, battle.seed);
    sim.advanceTo(WorldBattleSim::kMaxSeconds);
    const WorldBattleResult result = sim.result();
    // Rounded up so that the battle never ends before the simulation does: 12.3456 seconds become
    // 12346 ms.
    battle.durationMs = qint64(std::ceil(sim.elapsed() * 1000));
    battle.attackerWon = result.attackerWon;
    battle.survivors = result.survivors;
    target.besieged = true;
    _battles.push_back(battle);

    Json start = battleJson(battle);
    start["type"] = "marble_world_battle_start";
    _push(_players[std::size_t(attacker)].userId, start);
    if (battle.defender >= 0)
        _push(_players[std::size_t(battle.defender)].userId, start);
    tick({{"cities", Json::array({cityJson(cityIndex)})}});
}

// Gives the title to the highest scorer of the round, with conquest points deciding a tie and the
// earlier player winning if those are equal too. If nobody scored, the present holder keeps the
// title and its streak unchanged.
void MarbleWorldGame::crownUsurper() {
    const Player* best = nullptr;
    for (const Player& player : _players) {
        if (player.score <= 0)
            continue;
        if (!best || player.score > best->score ||
            (player.score == best->score && player.scoreConquests > best->scoreConquests))
            best = &player;
    }
    if (!best)
        return;
    // The streak must be computed before _usurper is overwritten.
    const qint64 streak = _usurper && _usurper->userId == best->userId ? _usurper->streak + 1 : 1;
    _usurper = Usurper{best->userId, best->wearer.name, best->wearer.avatar, streak, _endsAt, best->score};
}

// Finds active players only; someone who left counts as absent here, while recordOf still finds
// them.
std::optional<qint64> MarbleWorldGame::playerIndex(const QString& userId) const {
    for (std::size_t i = 0; i < _players.size(); ++i) {
        if (_players[i].userId == userId && _players[i].playing)
            return qint64(i);
    }
    return std::nullopt;
}

qint64 MarbleWorldGame::capitalOf(const QString& userId) const {
    const std::optional<qint64> player = playerIndex(userId);
    for (std::size_t i = 0; player && i < _cities.size(); ++i) {
        if (_cities[i].owner == *player && _cities[i].capital)
            return qint64(i);
    }
    return -1;
}

std::optional<qint64> MarbleWorldGame::recordOf(const QString& userId) const {
    for (std::size_t i = 0; i < _players.size(); ++i) {
        if (_players[i].userId == userId)
            return qint64(i);
    }
    return std::nullopt;
}

// Gives the reason why a user cannot join, or an empty string if they can. The first matching
// reason wins, and me reports the same one that join would refuse with.
std::string MarbleWorldGame::joinRefusal(const QString& userId) const {
    if (_status != QLatin1String("running"))
        return "game_over";
    if (playerIndex(userId))
        return "joined";
    const std::optional<Json> clan = _wearerOf(userId).clan;
    if (!clan)
        return "no_clan";
    // Someone returning in the same round must wait out the cooldown and come back with the same
    // clan, because the round's score stays on a record bound to that clan.
    if (const std::optional<qint64> record = recordOf(userId)) {
        const Player& player = _players[std::size_t(*record)];
        if (player.leftAt && _now < player.leftAt->addSecs(kRejoinSeconds))
            return "cooldown";
        if (player.clan.value("serverId", "") != clan->value("serverId", ""))
            return "clan_locked";
    }
    if (std::none_of(_cities.begin(), _cities.end(),
                     [](const City& c) { return c.owner < 0 && !c.besieged; }))
        return "no_free_city";
    return {};
}

// Neutral cities, with owner -1, are friendly to nobody. The player argument has to be a valid
// index, as it is not checked.
bool MarbleWorldGame::friendly(qint64 owner, qint64 player) const {
    return owner >= 0 && _players[std::size_t(owner)].clan.value("serverId", "") ==
                             _players[std::size_t(player)].clan.value("serverId", "");
}

// Finds the shortest ways from one city over roads between the clan's cities, using Dijkstra's
// algorithm with a plain scan for the nearest open city. It ends when no reachable city is left
// open.
MarbleWorldGame::Ways MarbleWorldGame::friendlyWays(qint64 from, qint64 player) const {
    const std::size_t n = _cities.size();
    Ways ways{std::vector<double>(n, Ways::kUnreached), std::vector<qint64>(n, -1)};
    std::vector<bool> done(n, false);
    ways.dist[std::size_t(from)] = 0;
    while (true) {
        qint64 city = -1;
        for (std::size_t i = 0; i < n; ++i) {
            if (!done[i] && ways.reaches(qint64(i)) &&
                (city < 0 || ways.dist[i] < ways.dist[std::size_t(city)]))
                city = qint64(i);
        }
        if (city < 0)
            return ways;
        done[std::size_t(city)] = true;
        // A besieged city can be the end of a way but not a stop along it, so its roads are not
        // followed. The start is exempt.
        if (city != from && _cities[std::size_t(city)].besieged)
            continue;
        for (const WorldRoad& road : _map.roads()) {
            // Picks the other end of the road, or -1 if the road does not touch this city.
            const qint64 next = road.a == city ? road.b : road.b == city ? road.a : -1;
            if (next < 0 || !friendly(_cities[std::size_t(next)].owner, player))
                continue;
            const double alt = ways.dist[std::size_t(city)] + road.length;
            if (alt < ways.dist[std::size_t(next)]) {
                ways.dist[std::size_t(next)] = alt;
                ways.prev[std::size_t(next)] = city;
            }
        }
    }
}

// Does the checks that move and attack share: the user plays, both cities are valid and differ,
// and the starting city is the player's own and not besieged. A clan mate's city is not enough as
// a start.
std::variant<MarbleWorldGame::Order, MarbleWorldGame::Refusal> MarbleWorldGame::orderOf(const QString& userId,
                                                                                        const Json& body) const {
    const std::optional<qint64> player = playerIndex(userId);
    if (!player)
        return conflict("not_joined");
    const std::optional<qint64> from = cityArg(body, "from", _cities.size());
    const std::optional<qint64> to = cityArg(body, "to", _cities.size());
    if (!from || !to || *from == *to)
        return Refusal{400, "bad_request"};
    if (_cities[std::size_t(*from)].owner != *player)
        return conflict("not_your_city");
    if (_cities[std::size_t(*from)].besieged)
        return conflict("besieged");
    return Order{*player, *from, *to};
}

// One marble always has to stay behind. With 8 available, a missing count means 7, and 1 to 7 are
// accepted while 8 is refused. With 1 available nothing can be sent.
std::optional<qint64> MarbleWorldGame::countOf(const Json& body, qint64 available) {
    if (!body.contains("count"))
        return available - 1 >= 1 ? std::optional(available - 1) : std::nullopt;
    const Json& count = body["count"];
    if (!count.is_number_integer() || count.get<qint64>() < 1 || count.get<qint64>() > available - 1)
        return std::nullopt;
    return count.get<qint64>();
}

// Keeps the times of a user's accepted actions from the last second and refuses once
// kActionsPerSecond of them are there. Refused tries are not recorded, so they do not prolong the
// wait.
std::optional<MarbleWorldGame::Refusal> MarbleWorldGame::throttle(const QString& userId) {
    std::deque<QDateTime>& recent = _actions[userId];
    while (!recent.empty() && recent.front().msecsTo(_now) >= 1000)
        recent.pop_front();
    if (recent.size() >= std::size_t(kActionsPerSecond))
        return Refusal{429, "rate_limited"};
    recent.push_back(_now);
    return std::nullopt;
}

// Gives the user the first free city as capital, with a fresh garrison. A returning player gets
// the old record back, with its score and number, but waits a full interval for the next drop.
MarbleWorldGame::Outcome MarbleWorldGame::join(const QString& userId) {
    if (const std::string refusal = joinRefusal(userId); !refusal.empty())
        return conflict(refusal.c_str());
    const Wearer wearer = _wearerOf(userId);
    // joinRefusal has just tested the same condition, so a city is found here and the iterator may
    // be written through. The two conditions must stay alike.
    const auto freeCity = std::find_if(_cities.begin(), _cities.end(),
                                       [](const City& c) { return c.owner < 0 && !c.besieged; });
    const std::optional<qint64> record = recordOf(userId);
    // A new player's index is the current size, as the record is appended below.
    const qint64 index = record.value_or(qint64(_players.size()));
    if (record) {
        Player& player = _players[std::size_t(index)];
        player.wearer = wearer;
        player.playing = true;
        player.leftAt.reset();
        player.nextDropAt = _now.addSecs(kDropSeconds);
    } else {
        Player joined;
        joined.userId = userId;
        joined.wearer = wearer;
        joined.clan = *wearer.clan;
        joined.nextDropAt = _now.addSecs(kDropSeconds);
        _players.push_back(std::move(joined));
    }
    *freeCity = {index, kStartGarrison, true, false};
    tick({{"cities", Json::array({cityJson(freeCity - _cities.begin())})},
          {"players", Json::array({playerJson(index)})},
          {"clans", clansJson()}});
    return me(userId);
}

// Turns the player's cities neutral with their garrisons in place and removes the player's armies
// with the marbles they carry. The record itself stays, because other state refers to it by index
// and a rejoin needs it.
MarbleWorldGame::Outcome MarbleWorldGame::leave(const QString& userId) {
    const std::optional<qint64> player = playerIndex(userId);
    if (!player)
        return conflict("not_joined");
    _players[std::size_t(*player)].playing = false;
    _players[std::size_t(*player)].leftAt = _now;
    Json cities = Json::array();
    for (std::size_t i = 0; i < _cities.size(); ++i) {
        if (_cities[i].owner == *player) {
            _cities[i].owner = -1;
            _cities[i].capital = false;
            cities.push_back(cityJson(qint64(i)));
        }
    }
    std::erase_if(_armies, [&](const Army& army) { return army.owner == *player; });
    tick({{"cities", cities},
          {"players", Json::array({playerJson(*player)})},
          {"clans", clansJson()},
          {"armies", armiesJson()}});
    _push({}, {{"type", "marble_world_event"}, {"kind", "left"}, {"by", *player}, {"city", -1}});
    return me(userId);
}

// Sends marbles to another city of the clan. They leave the garrison at once and exist only in the
// army until arrive adds them to the goal.
MarbleWorldGame::Outcome MarbleWorldGame::move(const QString& userId, const Json& body) {
    const std::variant<Order, Refusal> order = orderOf(userId, body);
    if (const auto* refusal = std::get_if<Refusal>(&order))
        return *refusal;
    const auto [player, from, to] = std::get<Order>(order);
    if (!friendly(_cities[std::size_t(to)].owner, player))
        return conflict("not_your_city");
    const Ways ways = friendlyWays(from, player);
    if (!ways.reaches(to))
        return conflict("no_way");
    const std::optional<qint64> count = countOf(body, _cities[std::size_t(from)].garrison);
    if (!count)
        return Refusal{400, "bad_count"};
    _cities[std::size_t(from)].garrison -= *count;
    // The two zeros are the leg and the progress, so the army starts at the first city of its
    // route. The final flag marks a move; attack sets it to false.
    _armies.push_back({_nextArmyId++, player, ways.to(to), 0, 0, *count, true});
    tick({{"cities", Json::array({cityJson(from)})}, {"armies", armiesJson()}});
    return me(userId);
}

// Sends an army over the clan's roads to a hostile or neutral city next to them. friendlyWays
// never enters such a city, so the last road is chosen and added separately.
MarbleWorldGame::Outcome MarbleWorldGame::attack(const QString& userId, const Json& body) {
    const std::variant<Order, Refusal> order = orderOf(userId, body);
    if (const auto* refusal = std::get_if<Refusal>(&order))
        return *refusal;
    const auto [player, from, to] = std::get<Order>(order);
    const City& target = _cities[std::size_t(to)];
    if (friendly(target.owner, player))
        return conflict("friendly_city");
    if (target.besieged)
        return conflict("besieged");
    // The army sets out from the clan city nearest to the target over the clan's own roads.
    const Ways ways = friendlyWays(from, player);
    qint64 launch = -1;
    double best = Ways::kUnreached;
    for (const WorldRoad& road : _map.roads()) {
        const qint64 other = road.a == to ? road.b : road.b == to ? road.a : -1;
        if (other < 0 || !ways.reaches(other) || (other != from && _cities[std::size_t(other)].besieged))
            continue;
        const double length = ways.dist[std::size_t(other)] + road.length;
        // What counts is the whole way from the starting city, last road included: 5 + 3 = 8 loses
        // to 2 + 4 = 6. The lower index wins a tie, so the choice does not depend on the order of
        // the roads.
        if (length < best || (length == best && other < launch)) {
            best = length;
            launch = other;
        }
    }
    if (launch < 0)
        return conflict("not_adjacent");
    const std::optional<qint64> count = countOf(body, _cities[std::size_t(from)].garrison);
    if (!count)
        return Refusal{400, "bad_count"};
    _cities[std::size_t(from)].garrison -= *count;
    std::vector<qint64> route = ways.to(launch);
    route.push_back(to);
    _armies.push_back({_nextArmyId++, player, std::move(route), 0, 0, *count, false});
    tick({{"cities", Json::array({cityJson(from)})}, {"armies", armiesJson()}});
    return me(userId);
}

// Puts marbles from the player's own number straight into any city of the clan, with no march.
MarbleWorldGame::Outcome MarbleWorldGame::muster(const QString& userId, const Json& body) {
    const std::optional<qint64> player = playerIndex(userId);
    if (!player)
        return conflict("not_joined");
    const std::optional<qint64> city = cityArg(body, "city", _cities.size());
    if (!city)
        return Refusal{400, "bad_request"};
    if (!friendly(_cities[std::size_t(*city)].owner, *player))
        return conflict("not_your_city");
    Player& self = _players[std::size_t(*player)];
    const std::optional<qint64> count = countOf(body, self.number);
    if (!count)
        return Refusal{400, "bad_count"};
    self.number -= *count;
    _cities[std::size_t(*city)].garrison += *count;
    // Only the city is announced, since playerJson leaves out a player's number; the player learns
    // the new one from the answer.
    tick({{"cities", Json::array({cityJson(*city)})}});
    return me(userId);
}

Json MarbleWorldGame::gameJson() const {
    Json game = {{"id", _gameId.toStdString()},
                 {"status", _status.toStdString()},
                 {"now", iso(_now)},
                 {"startedAt", iso(_startedAt)},
                 {"endsAt", iso(_endsAt)},
                 {"prize", kPrize},
                 {"winnerServerId", _winnerServerId ? Json(_winnerServerId->toStdString()) : Json()}};
    if (_nextStartAt)
        game["nextStartAt"] = iso(*_nextStartAt);
    return game;
}

// The index is included because cities, armies and battles name players by it.
Json MarbleWorldGame::playerJson(qint64 index) const {
    const Player& player = _players[std::size_t(index)];
    return {{"i", index},
            {"userId", player.userId.toStdString()},
            {"name", player.wearer.name},
            {"avatar", player.wearer.avatar},
            {"clanServerId", player.clan.value("serverId", "")},
            {"clanTag", player.clan.value("tag", "")},
            {"color", kColors[std::size_t(index) % std::size(kColors)]},
            {"status", player.playing ? "playing" : "left"},
            {"hat", optionalText(player.wearer.hat)},
            {"weapon", optionalText(player.wearer.weapon)},
            {"score", player.score},
            {"scoreConquests", player.scoreConquests}};
}

// Starts with the index because a tick sends only the changed cities. stateJson sends the same
// values without it, as position tells the city there; a new value has to be added in both places.
Json MarbleWorldGame::cityJson(qint64 index) const {
    const City& city = _cities[std::size_t(index)];
    return {index, city.owner, city.garrison, city.capital ? 1 : 0, city.besieged ? 1 : 0};
}

// Lists the clans in the order their first player joined, including those without a city. As
// _players only grows during a round, a clan keeps its position and its colour.
Json MarbleWorldGame::clansJson() const {
    Json clans = Json::array();
    for (const Player& player : _players) {
        const std::string id = player.clan.value("serverId", "");
        if (std::any_of(clans.begin(), clans.end(), [&](const Json& clan) { return clan["serverId"] == id; }))
            continue;
        qint64 cities = 0;
        for (const City& city : _cities)
            cities += city.owner >= 0 && _players[std::size_t(city.owner)].clan.value("serverId", "") == id;
        clans.push_back({{"serverId", id},
                         {"tag", player.clan.value("tag", "")},
                         {"name", player.clan.value("name", "")},
                         {"cities", cities},
                         {"color", kColors[clans.size() % std::size(kColors)]}});
    }
    return clans;
}

Json MarbleWorldGame::stateJson() const {
    Json players = Json::array();
    for (std::size_t i = 0; i < _players.size(); ++i)
        players.push_back(playerJson(qint64(i)));
    Json cities = Json::array();
    for (const City& city : _cities)
        cities.push_back({city.owner, city.garrison, city.capital ? 1 : 0, city.besieged ? 1 : 0});
    return {{"v", _v},
            {"players", players},
            {"cities", cities},
            {"armies", armiesJson()},
            {"clans", clansJson()}};
}

Json MarbleWorldGame::armiesJson() const {
    Json armies = Json::array();
    for (const Army& army : _armies) {
        // Only the road being marched is given as from and to, with the later cities as route. For
        // the route 0, 2, 5, 7 on leg 1 that is from 2, to 5 and a remaining route of 7.
        const std::size_t next = std::min(army.leg + 1, army.route.size() - 1);
        armies.push_back(
            {{"id", army.id},
             {"owner", army.owner},
             {"from", army.route[army.leg]},
             {"to", army.route[next]},
             {"count", army.count},
             {"progress", army.progress},
             {"move", army.move},
             {"route", std::vector<qint64>(army.route.begin() + qint64(next) + 1, army.route.end())}});
    }
    return armies;
}

Json MarbleWorldGame::usurperJson() const {
    if (!_usurper)
        return Json();
    return {{"userId", _usurper->userId.toStdString()},
            {"name", _usurper->name},
            {"avatar", _usurper->avatar},
            {"streak", _usurper->streak},
            {"since", iso(_usurper->since)}};
}

// Carries the seed, counts and gear that the simulation was fed, next to its duration. The outcome
// is left out and follows only in the battle end message. A neutral defender appears as player -1.
Json MarbleWorldGame::battleJson(const Battle& battle) const {
    const auto side = [](qint64 player, qint64 count, const Wearer& gear) {
        return Json{{"player", player},
                    {"count", count},
                    {"hat", optionalText(gear.hat)},
                    {"weapon", optionalText(gear.weapon)}};
    };
    return {{"battleId", battle.id},
            {"city", battle.city},
            {"seed", battle.seed},
            {"startedAt", iso(battle.startedAt)},
            {"durationMs", battle.durationMs},
            {"attacker", side(battle.attacker, battle.attackers, battle.attackerGear)},
            {"defender", side(battle.defender, battle.defenders, battle.defenderGear)}};
}

// The answer has two forms: one for active players, with their number and current battles, and one
// for everybody else, saying whether and why not they can join.
Json MarbleWorldGame::me(const QString& userId) const {
    const std::optional<qint64> player = playerIndex(userId);
    Json slotLabels = Json::array();
    for (WorldSlot slot : kSlots)
        slotLabels.push_back(std::string(worldSlotLabel(slot)));
    if (!player) {
        const std::optional<Json> clan = _wearerOf(userId).clan;
        const std::string reason = joinRefusal(userId);
        Json status = {{"joined", false},
                       {"index", -1},
                       {"clanServerId", clan ? (*clan)["serverId"] : Json()},
                       {"canJoin", reason.empty()},
                       {"reason", reason},
                       {"slots", slotLabels},
                       {"dropEvery", kDropSeconds}};
        // The reason "cooldown" arises only for a recorded player with a leaving time, so both
        // optionals hold a value here.
        if (reason == "cooldown")
            status["rejoinAt"] =
                iso(_players[std::size_t(*recordOf(userId))].leftAt->addSecs(kRejoinSeconds));
        return status;
    }
    const Player& self = _players[std::size_t(*player)];
    Json battles = Json::array();
    for (const Battle& battle : _battles) {
        if (battle.attacker == *player || battle.defender == *player)
            battles.push_back(battleJson(battle));
    }
    return {{"joined", true},
            {"index", *player},
            {"clanServerId", self.clan["serverId"]},
            {"number", self.number},
            {"nextDropAt", iso(self.nextDropAt)},
            {"canJoin", false},
            {"reason", "joined"},
            {"battles", battles},
            {"slots", slotLabels},
            {"dropEvery", kDropSeconds}};
}

// The map is optional because it does not change within a round.
Json MarbleWorldGame::snapshot(const QString& userId, bool withMap) const {
    Json answer = {
        {"game", gameJson()}, {"state", stateJson()}, {"me", me(userId)}, {"usurper", usurperJson()}};
    if (withMap)
        answer["map"] = mapJson(_map);
    return answer;
}

// Adds the next version number, the time and the type to a change and sends it with an empty user
// id. stateJson reports the same counter, so a change can be placed before or after a full state.
void MarbleWorldGame::tick(Json delta) {
    delta["v"] = ++_v;
    delta["now"] = iso(_now);
    delta["type"] = "marble_world_tick";
    _push({}, delta);
}

// The newest round comes first, as endRound inserts at the front. A limit of 0 or less gives an
// empty list.
Json MarbleWorldGame::pastGames(qint64 limit) const {
    Json games = Json::array();
    for (const Json& game : _pastGames) {
        if (qint64(games.size()) >= limit)
            break;
        games.push_back(game);
    }
    return {{"data", games}};
}

// Takes a month as written by seasonOf, or "all". An unknown season gives no rows, and clans with
// equal points stay in order of their id.
Json MarbleWorldGame::ranking(const QString& season) const {
    Json rows = Json::array();
    const auto found = _clanPoints.find(season.toStdString());
    for (const auto& [id, row] : found == _clanPoints.end() ? std::map<std::string, Json>() : found->second)
        rows.push_back(row);
    std::stable_sort(rows.begin(), rows.end(), [](const Json& a, const Json& b) { return a["points"] > b["points"]; });
    return {{"data", rows}};
}

Json MarbleWorldGame::unseenResults(const QString& userId) const {
    const auto found = _unseen.find(userId);
    return {{"results", found == _unseen.end() ? Json::array() : Json(found->second)}};
}

// Removes the results of this one round and leaves the others unseen. An unknown user or game
// changes no result, so repeating the call does no harm.
void MarbleWorldGame::markSeen(const QString& userId, const QString& gameId) {
    std::vector<Json>& results = _unseen[userId];
    std::erase_if(results, [&](const Json& result) { return result.value("gameId", "") == gameId.toStdString(); });
}

} // namespace belmiq::devserver
