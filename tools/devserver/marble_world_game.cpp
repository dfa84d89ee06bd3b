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

constexpr qint64 kMapWidth = 24;
constexpr qint64 kMapHeight = 16;
constexpr qint64 kMapCities = 10;
constexpr qint64 kNeutralGarrison = 3;
constexpr int kSlotCount = 9;
constexpr std::array<WorldSlot, kSlotCount> kSlots = {WorldSlot::quadruple, WorldSlot::double_, WorldSlot::plusThree,
                                                      WorldSlot::plusTwo,   WorldSlot::halve,   WorldSlot::plusTwo,
                                                      WorldSlot::plusThree, WorldSlot::double_, WorldSlot::quadruple};
const char* const kColors[] = {"#c0392b", "#2e86c1", "#27ae60", "#8e44ad", "#d68910", "#17a589"};

std::string iso(const QDateTime& time) { return time.toUTC().toString(Qt::ISODateWithMs).toStdString(); }

MarbleWorldGame::Refusal conflict(const char* error) { return {409, error}; }

std::optional<qint64> cityArg(const Json& body, const char* key, std::size_t cities) {
    const Json& value = body.contains(key) ? body[key] : Json();
    if (!value.is_number_integer())
        return std::nullopt;
    const qint64 index = value.get<qint64>();
    return index >= 0 && std::size_t(index) < cities ? std::optional(index) : std::nullopt;
}

Json mapJson(const WorldMap& map) {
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

} // namespace

MarbleWorldGame::MarbleWorldGame(Push push, ClanOf clanOf) : _push(std::move(push)), _clanOf(std::move(clanOf)) {}

void MarbleWorldGame::settle(const QDateTime& now) {
    if (_now.isValid() && now <= _now)
        return;
    _now = now.toUTC();
    if (_gameId.isEmpty())
        startRound();
    while (true) {
        if (_status == QLatin1String("running")) {
            const QDateTime until = std::min(_now, _endsAt);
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

void MarbleWorldGame::startRound() {
    ++_round;
    _gameId = QStringLiteral("world-%1").arg(_round);
    _status = QStringLiteral("running");
    _startedAt = _nextStartAt.value_or(_now);
    _endsAt = _startedAt.addSecs(kRoundSeconds);
    _nextStartAt.reset();
    _winnerServerId.reset();
    _map = generateWorldMap((_seed + _round) & 0x7fffffff, kMapWidth, kMapHeight, kMapCities, {});
    _players.clear();
    _battles.clear();
    _cities.assign(_map.cities().size(), City{-1, kNeutralGarrison, false, false});
    _v = 1;
}

void MarbleWorldGame::endRound() {
    endBattles(_endsAt);
    std::map<std::string, qint64> citiesByClan;
    for (const City& city : _cities) {
        if (city.owner >= 0)
            ++citiesByClan[_players[std::size_t(city.owner)].clan.value("serverId", "")];
    }
    std::vector<std::pair<std::string, qint64>> places(citiesByClan.begin(), citiesByClan.end());
    std::stable_sort(places.begin(), places.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    const qint64 prize = 100;
    _status = QStringLiteral("finished");
    _nextStartAt = _endsAt.addSecs(kBreakSeconds);
    if (!places.empty())
        _winnerServerId = QString::fromStdString(places.front().first);

    Json clans = clansJson();
    for (std::size_t place = 0; place < places.size(); ++place) {
        const auto found = std::find_if(clans.begin(), clans.end(),
                                        [&](const Json& clan) { return clan["serverId"] == places[place].first; });
        Json& entry = _clanPoints[places[place].first];
        entry["serverId"] = places[place].first;
        entry["tag"] = found->value("tag", "");
        entry["name"] = found->value("name", "");
        entry["points"] = entry.value("points", 0) + qint64(places.size() - place);
        entry["wins"] = entry.value("wins", 0) + (place == 0 ? 1 : 0);
        entry["games"] = entry.value("games", 0) + 1;
    }
    for (std::size_t i = 0; i < _players.size(); ++i) {
        const Player& player = _players[i];
        const std::string clan = player.clan.value("serverId", "");
        const auto place = std::find_if(places.begin(), places.end(), [&](const auto& p) { return p.first == clan; });
        const qint64 placeNumber = place == places.end() ? 0 : qint64(place - places.begin()) + 1;
        const Json result = {{"gameId", _gameId.toStdString()},
                             {"finishedAt", iso(_endsAt)},
                             {"clan",
                              {{"serverId", clan},
                               {"tag", player.clan.value("tag", "")},
                               {"name", player.clan.value("name", "")},
                               {"place", placeNumber},
                               {"points", _clanPoints[clan].value("points", 0)},
                               {"prize", placeNumber == 1 ? prize : 0},
                               {"won", placeNumber == 1}}},
                             {"clans", qint64(places.size())},
                             {"score", player.score},
                             {"rank", qint64(i) + 1},
                             {"players", qint64(_players.size())},
                             {"rewards", {{"items", Json::array()}, {"victor", placeNumber == 1}}}};
        _unseen[player.userId].push_back(result);
        _push(player.userId, {{"type", "marble_world_result"}, {"result", result}});
    }
    const Json winner = _winnerServerId ? Json(_winnerServerId->toStdString()) : Json();
    const auto winnerClan = std::find_if(clans.begin(), clans.end(), [&](const Json& c) { return c["serverId"] == winner; });
    _pastGames.insert(_pastGames.begin(),
                      {{"id", _gameId.toStdString()},
                       {"startedAt", iso(_startedAt)},
                       {"finishedAt", iso(_endsAt)},
                       {"winnerServerId", winner},
                       {"winnerTag", winnerClan == clans.end() ? "" : winnerClan->value("tag", "")},
                       {"winnerName", winnerClan == clans.end() ? "" : winnerClan->value("name", "")},
                       {"prize", winner.is_null() ? 0 : prize}});
    _push({}, {{"type", "marble_world_end"}, {"gameId", _gameId.toStdString()}, {"winnerServerId", winner}});
}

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
            WorldRand rand(qint64(++_dropDraws));
            const int slot = int(rand.nextInt(kSlotCount));
            player.number = worldApplySlot(player.number, kSlots[std::size_t(slot)]);
            player.nextDropAt = due->addSecs(kDropSeconds);
            _push(player.userId,
                  {{"type", "marble_world_drop"}, {"slot", slot}, {"number", player.number}, {"at", iso(*due)}});
            others.push_back(qint64(i));
        }
        _push({}, {{"type", "marble_world_volley"}, {"at", iso(*due)}, {"players", others}});
    }
}

void MarbleWorldGame::endBattles(const QDateTime& until) {
    std::stable_sort(_battles.begin(), _battles.end(), [](const Battle& a, const Battle& b) {
        return a.startedAt.addMSecs(a.durationMs) < b.startedAt.addMSecs(b.durationMs);
    });
    while (!_battles.empty() && _battles.front().startedAt.addMSecs(_battles.front().durationMs) <= until) {
        const Battle battle = _battles.front();
        _battles.erase(_battles.begin());
        finishBattle(battle);
    }
}

void MarbleWorldGame::finishBattle(const Battle& battle) {
    City& city = _cities[std::size_t(battle.city)];
    city.besieged = false;
    city.garrison = battle.survivors;
    if (battle.attackerWon) {
        city.owner = battle.attacker;
        city.capital = false;
        _players[std::size_t(battle.attacker)].score += 1;
    }
    const Json end = {{"type", "marble_world_battle_end"},
                      {"battleId", battle.id},
                      {"attackerWon", battle.attackerWon},
                      {"survivors", battle.survivors},
                      {"cancelled", false}};
    _push(_players[std::size_t(battle.attacker)].userId, end);
    if (battle.defender >= 0 && battle.defender != battle.attacker)
        _push(_players[std::size_t(battle.defender)].userId, end);
    Json players = Json::array({playerJson(battle.attacker)});
    tick({{"cities", Json::array({cityJson(battle.city)})}, {"players", players}, {"clans", clansJson()}});
    _push({}, {{"type", "marble_world_event"},
               {"kind", battle.attackerWon ? "conquered" : "held"},
               {"city", battle.city},
               {"by", battle.attacker},
               {"from", battle.defender}});
}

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

bool MarbleWorldGame::friendly(qint64 owner, qint64 player) const {
    return owner >= 0 && _players[std::size_t(owner)].clan.value("serverId", "") ==
                             _players[std::size_t(player)].clan.value("serverId", "");
}

std::vector<bool> MarbleWorldGame::friendlyReach(qint64 from, qint64 player) const {
    std::vector<bool> reached(_cities.size(), false);
    std::vector<qint64> open{from};
    reached[std::size_t(from)] = true;
    while (!open.empty()) {
        const qint64 city = open.back();
        open.pop_back();
        if (city != from && _cities[std::size_t(city)].besieged)
            continue;
        for (const WorldRoad& road : _map.roads()) {
            const qint64 next = road.a == city ? road.b : road.b == city ? road.a : -1;
            if (next < 0 || reached[std::size_t(next)] || !friendly(_cities[std::size_t(next)].owner, player))
                continue;
            reached[std::size_t(next)] = true;
            open.push_back(next);
        }
    }
    return reached;
}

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

std::optional<qint64> MarbleWorldGame::countOf(const Json& body, qint64 available) {
    if (!body.contains("count"))
        return available - 1 >= 1 ? std::optional(available - 1) : std::nullopt;
    const Json& count = body["count"];
    if (!count.is_number_integer() || count.get<qint64>() < 1 || count.get<qint64>() > available - 1)
        return std::nullopt;
    return count.get<qint64>();
}

MarbleWorldGame::Outcome MarbleWorldGame::join(const QString& userId) {
    if (_status != QLatin1String("running"))
        return conflict("game_over");
    if (playerIndex(userId))
        return conflict("joined");
    const std::optional<Json> clan = _clanOf(userId);
    if (!clan)
        return conflict("no_clan");
    const auto freeCity = std::find_if(_cities.begin(), _cities.end(), [](const City& c) { return c.owner < 0 && !c.besieged; });
    if (freeCity == _cities.end())
        return conflict("no_free_city");
    const qint64 index = qint64(_players.size());
    _players.push_back({userId, userId, *clan, 1, _now.addSecs(kDropSeconds), true, 0});
    *freeCity = {index, kStartGarrison, true, false};
    tick({{"cities", Json::array({cityJson(freeCity - _cities.begin())})},
          {"players", Json::array({playerJson(index)})},
          {"clans", clansJson()}});
    return me(userId);
}

MarbleWorldGame::Outcome MarbleWorldGame::leave(const QString& userId) {
    const std::optional<qint64> player = playerIndex(userId);
    if (!player)
        return conflict("not_joined");
    _players[std::size_t(*player)].playing = false;
    Json cities = Json::array();
    for (std::size_t i = 0; i < _cities.size(); ++i) {
        if (_cities[i].owner == *player) {
            _cities[i].owner = -1;
            _cities[i].capital = false;
            cities.push_back(cityJson(qint64(i)));
        }
    }
    tick({{"cities", cities}, {"players", Json::array({playerJson(*player)})}, {"clans", clansJson()}});
    _push({}, {{"type", "marble_world_event"}, {"kind", "left"}, {"by", *player}, {"city", -1}});
    return me(userId);
}

MarbleWorldGame::Outcome MarbleWorldGame::move(const QString& userId, const Json& body) {
    const std::variant<Order, Refusal> order = orderOf(userId, body);
    if (const auto* refusal = std::get_if<Refusal>(&order))
        return *refusal;
    const auto [player, from, to] = std::get<Order>(order);
    if (!friendly(_cities[std::size_t(to)].owner, player))
        return conflict("not_your_city");
    if (!friendlyReach(from, player)[std::size_t(to)])
        return conflict("no_way");
    const std::optional<qint64> count = countOf(body, _cities[std::size_t(from)].garrison);
    if (!count)
        return Refusal{400, "bad_count"};
    _cities[std::size_t(from)].garrison -= *count;
    _cities[std::size_t(to)].garrison += *count;
    tick({{"cities", Json::array({cityJson(from), cityJson(to)})}});
    return me(userId);
}

MarbleWorldGame::Outcome MarbleWorldGame::attack(const QString& userId, const Json& body) {
    const std::variant<Order, Refusal> order = orderOf(userId, body);
    if (const auto* refusal = std::get_if<Refusal>(&order))
        return *refusal;
    const auto [player, from, to] = std::get<Order>(order);
    City& target = _cities[std::size_t(to)];
    if (friendly(target.owner, player))
        return conflict("friendly_city");
    if (target.besieged)
        return conflict("besieged");
    const std::vector<bool> reach = friendlyReach(from, player);
    const bool adjacent = std::any_of(_map.roads().begin(), _map.roads().end(), [&](const WorldRoad& road) {
        const qint64 other = road.a == to ? road.b : road.b == to ? road.a : -1;
        return other >= 0 && reach[std::size_t(other)] && (other == from || !_cities[std::size_t(other)].besieged);
    });
    if (!adjacent)
        return conflict("not_adjacent");
    const std::optional<qint64> count = countOf(body, _cities[std::size_t(from)].garrison);
    if (!count)
        return Refusal{400, "bad_count"};
    _cities[std::size_t(from)].garrison -= *count;

    Battle battle{_nextBattleId++, to, qint64((_seed * 1000003 + _nextBattleId * 7919) & 0x7fffffff), _now, 0,
                  player, *count, target.owner, target.garrison};
    const WorldGear bare = worldGearOf(std::nullopt, std::nullopt);
    WorldBattleSim sim = WorldBattleSim::siege(bare, battle.attackers, bare, battle.defenders, battle.seed);
    sim.advanceTo(WorldBattleSim::kMaxSeconds);
    const WorldBattleResult result = sim.result();
    battle.durationMs = qint64(std::ceil(sim.elapsed() * 1000));
    battle.attackerWon = result.attackerWon;
    battle.survivors = result.survivors;
    target.besieged = true;
    _battles.push_back(battle);

    const Json start = [&] {
        Json event = battleJson(battle);
        event["type"] = "marble_world_battle_start";
        return event;
    }();
    _push(userId, start);
    if (battle.defender >= 0)
        _push(_players[std::size_t(battle.defender)].userId, start);
    tick({{"cities", Json::array({cityJson(from), cityJson(to)})}});
    return me(userId);
}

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
    tick({{"cities", Json::array({cityJson(*city)})}});
    return me(userId);
}

Json MarbleWorldGame::gameJson() const {
    Json game = {{"id", _gameId.toStdString()},
                 {"status", _status.toStdString()},
                 {"now", iso(_now)},
                 {"startedAt", iso(_startedAt)},
                 {"endsAt", iso(_endsAt)},
                 {"prize", 100},
                 {"winnerServerId", _winnerServerId ? Json(_winnerServerId->toStdString()) : Json()}};
    if (_nextStartAt)
        game["nextStartAt"] = iso(*_nextStartAt);
    return game;
}

Json MarbleWorldGame::playerJson(qint64 index) const {
    const Player& player = _players[std::size_t(index)];
    return {{"i", index},
            {"userId", player.userId.toStdString()},
            {"name", player.name.toStdString()},
            {"clanServerId", player.clan.value("serverId", "")},
            {"clanTag", player.clan.value("tag", "")},
            {"color", kColors[std::size_t(index) % std::size(kColors)]},
            {"status", player.playing ? "playing" : "left"},
            {"score", player.score}};
}

Json MarbleWorldGame::cityJson(qint64 index) const {
    const City& city = _cities[std::size_t(index)];
    return {index, city.owner, city.garrison, city.capital ? 1 : 0, city.besieged ? 1 : 0};
}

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
    return {{"v", _v}, {"players", players}, {"cities", cities}, {"armies", Json::array()}, {"clans", clansJson()}};
}

Json MarbleWorldGame::battleJson(const Battle& battle) const {
    const auto side = [](qint64 player, qint64 count) { return Json{{"player", player}, {"count", count}}; };
    return {{"battleId", battle.id},
            {"city", battle.city},
            {"seed", battle.seed},
            {"startedAt", iso(battle.startedAt)},
            {"durationMs", battle.durationMs},
            {"attacker", side(battle.attacker, battle.attackers)},
            {"defender", side(battle.defender, battle.defenders)}};
}

Json MarbleWorldGame::me(const QString& userId) const {
    const std::optional<qint64> player = playerIndex(userId);
    const bool running = _status == QLatin1String("running");
    Json slotLabels = Json::array();
    for (WorldSlot slot : kSlots)
        slotLabels.push_back(std::string(worldSlotLabel(slot)));
    if (!player) {
        const std::optional<Json> clan = _clanOf(userId);
        const char* reason = !running ? "game_over" : !clan ? "no_clan" : "";
        return {{"joined", false},
                {"index", -1},
                {"clanServerId", clan ? (*clan)["serverId"] : Json()},
                {"canJoin", running && clan.has_value()},
                {"reason", reason},
                {"slots", slotLabels},
                {"dropEvery", kDropSeconds}};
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

Json MarbleWorldGame::snapshot(const QString& userId, bool withMap) const {
    Json answer = {{"game", gameJson()}, {"state", stateJson()}, {"me", me(userId)}, {"usurper", Json()}};
    if (withMap)
        answer["map"] = mapJson(_map);
    return answer;
}

void MarbleWorldGame::tick(Json delta) {
    delta["v"] = ++_v;
    delta["now"] = iso(_now);
    delta["type"] = "marble_world_tick";
    _push({}, delta);
}

Json MarbleWorldGame::pastGames(qint64 limit) const {
    Json games = Json::array();
    for (const Json& game : _pastGames) {
        if (qint64(games.size()) >= limit)
            break;
        games.push_back(game);
    }
    return {{"data", games}};
}

Json MarbleWorldGame::ranking() const {
    Json rows = Json::array();
    for (const auto& [id, row] : _clanPoints)
        rows.push_back(row);
    std::stable_sort(rows.begin(), rows.end(), [](const Json& a, const Json& b) { return a["points"] > b["points"]; });
    return {{"data", rows}};
}

Json MarbleWorldGame::unseenResults(const QString& userId) const {
    const auto found = _unseen.find(userId);
    return {{"results", found == _unseen.end() ? Json::array() : Json(found->second)}};
}

void MarbleWorldGame::markSeen(const QString& userId, const QString& gameId) {
    std::vector<Json>& results = _unseen[userId];
    std::erase_if(results, [&](const Json& result) { return result.value("gameId", "") == gameId.toStdString(); });
}

} // namespace belmiq::devserver
