/*
 * Turns the world game's JSON into typed records and keeps the live state current.
 * WorldSnapshot::fromJson builds the full picture from its parts, and WorldState::apply then
 * merges numbered deltas into the state. Players and cities are addressed by their position in a
 * list, so a malformed city in a full map or state throws JsonFormatError, while malformed roads,
 * river cells and list records are skipped.
 */
#include "features/voice/widgets/marble_world/marble_world_models.h"

#include "core/utils/clock.h"
#include "core/utils/debug_print.h"
#include "features/voice/widgets/marble_world/world_json_readers.h"
#include "shared/banners/banner_catalog.h"

#include <QByteArray>
#include <algorithm>
#include <span>

namespace belmiq {

namespace {

// Returns exactly `cells` bytes either way, so the terrain can be indexed over the whole grid. Bad
// base64 or a wrong length gives all zeros: a 3 by 2 map needs 6 bytes, and 5 decoded bytes are
// discarded for six zeros.
std::vector<std::uint8_t> worldTerrainFromBase64(const Json& value, std::size_t cells) {
    const QByteArray text = worldStr(value).toLatin1();
    const QByteArray::FromBase64Result decoded =
        QByteArray::fromBase64Encoding(text, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || std::size_t(decoded.decoded.size()) != cells)
        return std::vector<std::uint8_t>(cells, 0);
    return std::vector<std::uint8_t>(decoded.decoded.begin(), decoded.decoded.end());
}

// The upper edges are exclusive: with w = 4, x = 3 is inside and x = 4 is not. A map with a zero
// side contains no cell.
bool insideWorldGrid(qint64 x, qint64 y, qint64 w, qint64 h) { return x >= 0 && y >= 0 && x < w && y < h; }

// The entries of a list up to `bound`; the rest is logged once and left out.
std::span<const Json> worldBoundedList(const Json& value, qint64 bound, const char* what) {
    const Json& list = worldList(value);
    if (qint64(list.size()) > bound)
        debugPrint(QStringLiteral("World game: %1 %2 past the first %3 left out")
                       .arg(qint64(list.size()) - bound)
                       .arg(QLatin1String(what))
                       .arg(bound));
    // The span points into the caller's JSON and copies nothing, so that JSON must outlive it.
    // With a bound of 3 and 5 entries, 2 are logged as left out and the first 3 returned.
    const auto& entries = list.get_ref<const Json::array_t&>();
    return std::span<const Json>(entries).first(std::min(entries.size(), std::size_t(bound)));
}

WorldSlotRow worldSlotsFromJson(const Json& value) {
    // All or nothing: a wrong length, a non-string or an unknown label brings back the whole
    // default row, so a row never mixes received slots with default ones.
    if (!value.is_array() || value.size() != kDefaultWorldSlotRow.size())
        return kDefaultWorldSlotRow;
    WorldSlotRow row = kDefaultWorldSlotRow;
    for (std::size_t i = 0; i < row.size(); ++i) {
        const std::optional<WorldSlot> slot =
            value[i].is_string() ? worldSlotFromLabel(value[i].get_ref<const std::string&>()) : std::nullopt;
        if (!slot)
            return kDefaultWorldSlotRow;
        row[i] = *slot;
    }
    return row;
}

// Entries that are not objects are dropped and later ones move up, so this suits records that
// carry their own id, not lists addressed by position.
template <typename Record>
std::vector<Record> worldRecordList(const Json& value) {
    std::vector<Record> records;
    for (const Json& entry : worldList(value)) {
        if (entry.is_object())
            records.push_back(Record::fromJson(entry));
    }
    return records;
}

} // namespace

const WorldSlotRow kDefaultWorldSlotRow = {WorldSlot::quadruple, WorldSlot::double_, WorldSlot::plusThree,
                                           WorldSlot::plusTwo,   WorldSlot::halve,   WorldSlot::plusTwo,
                                           WorldSlot::plusThree, WorldSlot::double_, WorldSlot::quadruple};

// "#FF8000" loses its "#", parses to 0xFF8000 and splits into red 255, green 128 and blue 0. Any
// length but six skips the parsing, leaves ok false and ends in the neutral colour, so short forms
// such as "#F80" are not expanded.
QRgb worldColor(const QString& text) {
    const QString digits = text.startsWith(u'#') ? text.mid(1) : text;
    bool ok = false;
    const uint n = digits.size() == 6 ? digits.toUInt(&ok, 16) : 0;
    // toUInt accepts a sign or "0x"; six hexadecimal digits are all that names a colour.
    const bool hexOnly = std::all_of(digits.begin(), digits.end(), [](QChar c) {
        return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
    });
    if (!ok || !hexOnly)
        return kWorldNeutralColor;
    return qRgb(int((n >> 16) & 0xFF), int((n >> 8) & 0xFF), int(n & 0xFF));
}

WorldGame WorldGame::fromJson(const Json& json) {
    WorldGame game;
    game.id = worldStr(worldMember(json, "id"));
    game.status = worldStr(worldMember(json, "status"));
    // The local clock stands in for a missing server time, in UTC. endsAt falls back on now and so
    // must be read after it; with neither time sent, the game ends at the moment it is read.
    game.now = worldTime(worldMember(json, "now")).value_or(Clock::instance().now().toUTC());
    game.endsAt = worldTime(worldMember(json, "endsAt")).value_or(game.now);
    game.prize = worldInt(worldMember(json, "prize"));
    game.winnerServerId = worldStrictOptText(json, "winnerServerId");
    game.nextStartAt = worldTime(worldMember(json, "nextStartAt"));
    return game;
}

WorldMap worldMapFromJson(const Json& json) {
    const qint64 w = worldInt(worldMember(json, "w"));
    const qint64 h = worldInt(worldMember(json, "h"));
    if (w < 0 || h < 0 || w > kMaxWorldMapSide || h > kMaxWorldMapSide || w * h > kMaxWorldMapCells)
        throw JsonFormatError("map size out of range");
    std::vector<std::uint8_t> terrain = worldTerrainFromBase64(worldMember(json, "terrain"), std::size_t(w * h));

    std::vector<WorldRiver> rivers;
    qint64 riverCells = 0;
    for (const Json& river : worldBoundedList(worldMember(json, "rivers"), kMaxWorldRivers, "rivers")) {
        WorldRiver cells;
        for (const Json& cell : worldList(river)) {
            if (!cell.is_array() || cell.size() < 2)
                continue;
            const MapCell point{worldInt(cell[0]), worldInt(cell[1])};
            if (!insideWorldGrid(point.x, point.y, w, h))
                continue;
            // The cap counts the cells of all rivers together, without the skipped ones. The river
            // that reaches it keeps the cells gathered so far, and the test after this loop logs
            // the cut and leaves the remaining rivers out.
            if (riverCells == kMaxWorldRiverCells)
                break;
            cells.push_back(point);
            ++riverCells;
        }
        rivers.push_back(std::move(cells));
        if (riverCells == kMaxWorldRiverCells) {
            debugPrint(QStringLiteral("World game: rivers cut at %1 cells").arg(riverCells));
            break;
        }
    }

    std::vector<WorldCity> cities;
    for (const Json& entry : worldBoundedList(worldMember(json, "cities"), kMaxWorldCities, "cities")) {
        // Throws rather than skips, because roads name cities by position: dropping city 1 of 3
        // would make city 2 answer to index 1 and attach roads to the wrong place.
        if (!entry.is_array() || entry.size() < 3)
            throw JsonFormatError("malformed city entry");
        WorldCity city{worldInt(entry[0]), worldInt(entry[1]), worldStr(entry[2]).toStdString()};
        if (!insideWorldGrid(city.x, city.y, w, h))
            throw JsonFormatError("city outside the map");
        cities.push_back(std::move(city));
    }

    std::vector<WorldRoad> roads;
    for (const Json& entry : worldBoundedList(worldMember(json, "roads"), kMaxWorldRoads, "roads")) {
        if (!entry.is_array() || entry.size() < 4)
            continue;
        const WorldRoad road{worldInt(entry[0]), worldInt(entry[1]), worldDouble(entry[2]), worldFlagItem(entry[3])};
        // Checks against the cities kept, so they must be read first; a road to a city past the
        // bound on cities is dropped.
        const auto isCity = [&](qint64 i) { return i >= 0 && std::size_t(i) < cities.size(); };
        if (isCity(road.a) && isCity(road.b))
            roads.push_back(road);
    }
    return WorldMap(w, h, std::move(terrain), std::move(rivers), std::move(cities), std::move(roads));
}

// Fills a gap in the player list so that a player's position and its i stay equal.
WorldPlayer WorldPlayer::placeholder(qint64 index) {
    WorldPlayer player;
    player.i = index;
    player.status = QStringLiteral("left");
    return player;
}

WorldPlayer WorldPlayer::fromJson(const Json& json) {
    WorldPlayer player;
    player.i = worldInt(worldMember(json, "i"), -1);
    player.userId = worldStr(worldMember(json, "userId"));
    player.name = worldStr(worldMember(json, "name"));
    player.avatar = worldStr(worldMember(json, "avatar"));
    player.clanServerId = worldStr(worldMember(json, "clanServerId"));
    player.clanTag = worldStr(worldMember(json, "clanTag"));
    player.color = worldColor(worldStr(worldMember(json, "color")));
    player.status = worldStr(worldMember(json, "status"));
    player.hat = worldOptText(worldMember(json, "hat"));
    player.weapon = worldOptText(worldMember(json, "weapon"));
    player.banner = resolveBanner(worldMember(json, "banner"));
    player.score = worldInt(worldMember(json, "score"));
    player.scoreConquests = worldInt(worldMember(json, "scoreConquests"));
    return player;
}

WorldArmy WorldArmy::fromJson(const Json& json) {
    WorldArmy army;
    army.id = worldInt(worldMember(json, "id"));
    army.owner = worldInt(worldMember(json, "owner"), -1);
    army.from = worldInt(worldMember(json, "from"));
    army.to = worldInt(worldMember(json, "to"));
    army.count = worldInt(worldMember(json, "count"));
    army.progress = std::clamp(worldDouble(worldMember(json, "progress")), 0.0, 1.0);
    army.move = worldFlag(worldMember(json, "move"));
    for (const Json& stop : worldList(worldMember(json, "route"))) {
        if (isWorldWholeNumber(stop))
            army.route.push_back(worldInt(stop));
    }
    return army;
}

WorldClan WorldClan::fromJson(const Json& json) {
    WorldClan clan;
    clan.serverId = worldStr(worldMember(json, "serverId"));
    clan.tag = worldStr(worldMember(json, "tag"));
    clan.name = worldStr(worldMember(json, "name"));
    clan.cities = worldInt(worldMember(json, "cities"));
    clan.color = worldColor(worldStr(worldMember(json, "color")));
    return clan;
}

WorldState::WorldState(qint64 v, std::vector<WorldPlayer> players, std::vector<WorldCityState> cities,
                       std::vector<WorldArmy> armies, std::vector<WorldClan> clans)
    : v(v), players(std::move(players)), cities(std::move(cities)), armies(std::move(armies)),
      clans(std::move(clans)) {}

// put files each player under its own i, so the order in the JSON does not matter and a later
// entry with the same i replaces the earlier one.
WorldState WorldState::fromJson(const Json& json) {
    std::vector<WorldPlayer> players;
    for (const Json& entry : worldList(worldMember(json, "players"))) {
        if (entry.is_object())
            put(players, WorldPlayer::fromJson(entry));
    }
    std::vector<WorldCityState> cities;
    for (const Json& entry : worldBoundedList(worldMember(json, "cities"), kMaxWorldCities, "city states")) {
        // A city state carries no index; its position is the index that deltas use, so skipping an
        // entry would shift all later ones. The fourth element may be absent and then reads as
        // false.
        if (!entry.is_array() || entry.size() < 3)
            throw JsonFormatError("malformed city state entry");
        cities.push_back({worldInt(entry[0], -1), worldInt(entry[1]), worldFlagItem(entry[2]),
                          entry.size() >= 4 && worldFlagItem(entry[3])});
    }
    return WorldState(worldInt(worldMember(json, "v")), std::move(players), std::move(cities),
                      worldRecordList<WorldArmy>(worldMember(json, "armies")),
                      worldRecordList<WorldClan>(worldMember(json, "clans")));
}

// Merges a delta only if it directly follows the current version. At v = 7, a delta numbered 6 or
// 7 is already covered and returns true, 8 is merged, and 9 returns false with nothing changed,
// since 8 was missed.
bool WorldState::apply(const Json& delta) {
    const qint64 next = worldInt(worldMember(delta, "v"));
    if (v >= next)
        return true;
    if (next != v + 1)
        return false;

    for (const Json& entry : worldList(worldMember(delta, "cities"))) {
        // Here an entry starts with the city's index, so its fields sit one place later than in
        // the full state, and a bad entry can be skipped without shifting others. An index past
        // the list is ignored: a delta never adds a city.
        if (!entry.is_array() || entry.size() < 4)
            continue;
        const qint64 index = worldInt(entry[0], -1);
        if (index < 0 || std::size_t(index) >= cities.size())
            continue;
        cities[std::size_t(index)] = {worldInt(entry[1], -1), worldInt(entry[2]), worldFlagItem(entry[3]),
                                      entry.size() >= 5 && worldFlagItem(entry[4])};
    }
    for (const Json& entry : worldList(worldMember(delta, "players"))) {
        if (!entry.is_object())
            continue;
        put(players, WorldPlayer::fromJson(entry));
        shadeCache.reset();
    }
    // A non-empty list replaces all clans; an empty or absent one leaves the current clans as they
    // are.
    const Json& newClans = worldMember(delta, "clans");
    if (newClans.is_array() && !newClans.empty())
        clans = worldRecordList<WorldClan>(newClans);
    // An empty army list is news too: every army has arrived.
    const Json& newArmies = worldMember(delta, "armies");
    if (newArmies.is_array())
        armies = worldRecordList<WorldArmy>(newArmies);
    v = next;
    return true;
}

// The upper limit keeps one large index from filling the list with placeholders. With 2 players
// and an incoming i of 5, the loop adds placeholders 2 to 5, and the last of them is then
// overwritten.
void WorldState::put(std::vector<WorldPlayer>& players, WorldPlayer player) {
    if (player.i < 0 || player.i >= kMaxWorldPlayers)
        return;
    const std::size_t index = std::size_t(player.i);
    while (players.size() <= index)
        players.push_back(WorldPlayer::placeholder(qint64(players.size())));
    players[index] = std::move(player);
}

const WorldClan* WorldState::clan(const QString& serverId) const {
    const auto found =
        std::find_if(clans.begin(), clans.end(), [&](const WorldClan& clan) { return clan.serverId == serverId; });
    return found == clans.end() ? nullptr : &*found;
}

QString WorldState::clanOf(qint64 i) const {
    const WorldPlayer* found = player(i);
    return found ? found->clanServerId : QString();
}

// Null for an index outside the list. The pointer goes into the vector, so it must not be kept
// across apply, which can move or overwrite players.
const WorldPlayer* WorldState::player(qint64 i) const {
    return i >= 0 && std::size_t(i) < players.size() ? &players[std::size_t(i)] : nullptr;
}

WorldBattleSide WorldBattleSide::fromJson(const Json& json) {
    WorldBattleSide side;
    side.player = worldInt(worldMember(json, "player"), -1);
    side.count = worldInt(worldMember(json, "count"));
    side.hat = worldOptText(worldMember(json, "hat"));
    side.weapon = worldOptText(worldMember(json, "weapon"));
    return side;
}

QDateTime WorldBattle::endsAt() const {
    return startedAt.addMSecs(std::chrono::duration_cast<std::chrono::milliseconds>(duration).count());
}

std::optional<WorldBattle> WorldBattle::fromJson(const Json& json) {
    const Json& id = worldMember(json, "battleId");
    const std::optional<QDateTime> startedAt = worldTime(worldMember(json, "startedAt"));
    if (!isWorldWholeNumber(id) || !startedAt)
        return std::nullopt;
    WorldBattle battle;
    battle.battleId = worldInt(id);
    battle.seed = worldInt(worldMember(json, "seed"));
    battle.startedAt = *startedAt;
    // Bounded so the microsecond count cannot overflow.
    const qint64 ms = std::clamp<qint64>(worldInt(worldMember(json, "durationMs")), -(qint64(1) << 40), qint64(1) << 40);
    // The bound of 2^40 ms is about 35 years, or 1.1e15 microseconds, far within 64 bits.
    battle.duration = std::chrono::milliseconds(ms);
    battle.attacker = WorldBattleSide::fromJson(worldMember(json, "attacker"));
    battle.defender = WorldBattleSide::fromJson(worldMember(json, "defender"));
    // A side without fighters voids the whole battle, so a battle returned here has at least one
    // on each side.
    if (battle.attacker.count <= 0 || battle.defender.count <= 0)
        return std::nullopt;
    return battle;
}

WorldMe WorldMe::gameOver() {
    WorldMe me;
    me.reason = QStringLiteral("game_over");
    return me;
}

WorldMe WorldMe::fromJson(const Json& json) {
    WorldMe me;
    me.joined = worldFlag(worldMember(json, "joined"));
    me.index = worldInt(worldMember(json, "index"), -1);
    me.clanServerId = worldStrictOptText(json, "clanServerId");
    me.number = std::max<qint64>(0, worldInt(worldMember(json, "number"), 1));
    me.nextDropAt = worldTime(worldMember(json, "nextDropAt"));
    me.canJoin = worldFlag(worldMember(json, "canJoin"));
    me.reason = worldStr(worldMember(json, "reason"));
    me.rejoinAt = worldTime(worldMember(json, "rejoinAt"));
    for (const Json& entry : worldList(worldMember(json, "battles"))) {
        if (!entry.is_object())
            continue;
        if (std::optional<WorldBattle> battle = WorldBattle::fromJson(entry))
            me.battles.push_back(std::move(*battle));
    }
    me.slotRow = worldSlotsFromJson(worldMember(json, "slots"));
    const qint64 dropEvery = worldInt(worldMember(json, "dropEvery"));
    // Anything below 1 second becomes 15, so the interval is never zero or negative; 20 stays 20.
    me.dropEvery = std::chrono::seconds(dropEvery >= 1 ? std::min<qint64>(dropEvery, qint64(1) << 40) : 15);
    return me;
}

// The object it is called on stays as it was. An absent nextDropAt clears the copy's time rather
// than keeping the old one.
WorldMe WorldMe::withNumber(qint64 number, std::optional<QDateTime> nextDropAt) const {
    WorldMe copy = *this;
    copy.number = number;
    copy.nextDropAt = std::move(nextDropAt);
    return copy;
}

std::optional<WorldUsurper> WorldUsurper::fromJson(const Json& json) {
    const std::optional<QString> userId = worldOptText(worldMember(json, "userId"));
    if (!userId)
        return std::nullopt;
    return WorldUsurper{*userId, worldStr(worldMember(json, "name")), worldInt(worldMember(json, "streak"))};
}

// A part that is not an object stays at its default instead of failing the rest, but a
// JsonFormatError from the map or the state leaves no snapshot at all.
WorldSnapshot WorldSnapshot::fromJson(const Json& json) {
    WorldSnapshot snapshot;
    const Json& game = worldMember(json, "game");
    if (game.is_object())
        snapshot.game = WorldGame::fromJson(game);
    const Json& map = worldMember(json, "map");
    if (map.is_object())
        snapshot.map = std::make_shared<const WorldMap>(worldMapFromJson(map));
    const Json& state = worldMember(json, "state");
    // Unlike the map, which is shared as const, the state is shared as mutable, so a delta applied
    // to it shows for all who hold it.
    if (state.is_object())
        snapshot.state = std::make_shared<WorldState>(WorldState::fromJson(state));
    const Json& me = worldMember(json, "me");
    if (me.is_object())
        snapshot.me = WorldMe::fromJson(me);
    snapshot.usurper = WorldUsurper::fromJson(worldMember(json, "usurper"));
    return snapshot;
}

} // namespace belmiq
