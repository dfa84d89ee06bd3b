/*
 * Writes a whole conquest game as one JSON object and rebuilds a game from it. Writing replaces
 * the identities in owners, armies and sieges with indices into a table sent in the same state.
 * Reading loads the map and that table first, because the city, road and player checks that follow
 * depend on them. Most numbers out of range are pulled into range, while broken structure throws
 * ConquestStateError, which ConquestGame::fromJson turns into an error text, so its caller gets a
 * complete game or none. Armies, sieges and events are positional arrays, so their writers and
 * readers must change together.
 */
#include "features/voice/games/conquest/engine/conquest_game.h"
#include "features/voice/games/conquest/engine/conquest_json_read.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

namespace belmiq {

using Json = nlohmann::ordered_json;

namespace conquest_json {

namespace {

[[noreturn]] void fail(const std::string& message) {
    throw ConquestStateError{message};
}

} // namespace

// find() on a value that is not an object also gives end(), so a wrong type is reported as a
// missing key. The result refers into `object` and must not outlive it.
const Json& field(const Json& object, const char* key) {
    const auto found = object.find(key);
    if (found == object.end())
        fail(std::string("missing \"") + key + "\"");
    return *found;
}

const Json& element(const Json& array, std::size_t i) {
    if (i >= array.size())
        fail("short array");
    return array[i];
}

// Hands back the same reference, so a caller can check an array and loop over it in one
// expression, with the bound tested before any entry is copied.
const Json& arrayOf(const Json& value, std::size_t bound) {
    if (!value.is_array())
        fail("expected an array");
    if (value.size() > bound)
        fail("too many entries");
    return value;
}

double number(const Json& value) {
    if (!value.is_number())
        fail("expected a number");
    const double v = value.get<double>();
    // A NaN would pass through the clamps that callers apply afterwards, so it has to stop here.
    if (!std::isfinite(v))
        fail("expected a number");
    return v;
}

std::int64_t integer(const Json& value, std::int64_t lo, std::int64_t hi) {
    if (value.is_number_unsigned()) {
        // Values above the signed maximum are lowered to it before the cast, which would otherwise
        // turn them negative and clamp them to `lo` instead of `hi`.
        const auto u = value.get<std::uint64_t>();
        const auto v = u > std::uint64_t(std::numeric_limits<std::int64_t>::max())
                           ? std::numeric_limits<std::int64_t>::max()
                           : std::int64_t(u);
        return std::clamp(v, lo, hi);
    }
    if (value.is_number_integer())
        return std::clamp(value.get<std::int64_t>(), lo, hi);
    // Fractions lose their decimals, so 2.9 gives 2 and -2.9 gives -2. The clamp comes before the
    // cast because casting a double that does not fit the integer type is undefined.
    const double v = std::trunc(number(value));
    return std::int64_t(std::clamp(v, double(lo), double(hi)));
}

const std::string& text(const Json& value) {
    if (!value.is_string())
        fail("expected a string");
    return value.get_ref<const std::string&>();
}

} // namespace conquest_json

using namespace conquest_json;

namespace {

// A state comes from another peer: numbers are held to what the rules can produce and lists
// to what a map of at most 18 cities can hold, so a hostile or broken packet can neither
// overflow a counter nor make this peer allocate without bound.
constexpr std::int64_t kMarbleCap = 1000000;
// Fits an int with room to spare, so the casts below lose nothing and a counter read at the cap
// can still be counted up.
constexpr std::int64_t kCounterCap = 1000000000;
constexpr double kTimeCap = 1e9;
// Bounds the player table, the capitals, the players who are out and the list of those who moved.
constexpr std::size_t kMaxIdentities = 256;
constexpr std::size_t kMaxArmies = 1024;
constexpr std::size_t kMaxReinforcements = 256;

// Indexed by ConquestEventKind in both directions, so the order must match the enum exactly. A new
// kind needs its name at the same position.
constexpr const char* kKindNames[] = {"muster", "attack", "move",   "clash", "conquered",
                                      "held",   "out",    "joined", "won"};

[[noreturn]] void refuse(const std::string& message) {
    throw ConquestStateError{message};
}

// Shortens the numbers in the state: 1.23456 is sent as 1.235. A game read back can therefore
// differ slightly from the one written.
double round3(double v) {
    return std::round(v * 1000.0) / 1000.0;
}
double round2(double v) {
    return std::round(v * 100.0) / 100.0;
}

// Out of range counts are corrected, not refused: with the default `lo`, -5 becomes 0 and 5000000
// becomes 1000000.
int marbles(const Json& value, std::int64_t lo = 0) {
    return int(integer(value, lo, kMarbleCap));
}

double time(const Json& value) {
    return std::clamp(number(value), 0.0, kTimeCap);
}

std::optional<std::string> optionalText(const Json& value) {
    if (value.is_null())
        return std::nullopt;
    return text(value);
}

Json textOrNull(const std::optional<std::string>& value) {
    return value ? Json(*value) : Json(nullptr);
}

// Strict about the type but never throws: the number 1 and the string "true" both read as false.
bool isTrue(const Json& value) {
    return value.is_boolean() && value.get<bool>();
}

// Resolves city numbers and player indices against one state's map and table. `table` must be
// filled before identity() is called, and the map must outlive the reader.
struct StateReader {
    const ConquestMap& map;
    std::vector<std::string> table;

    int city(const Json& value) const {
        // The range is far wider than a map on purpose. Clamping to the last city would turn a bad
        // number into a valid city, whereas here it stays bad and is refused.
        const std::int64_t c = integer(value, std::numeric_limits<std::int32_t>::min(),
                                       std::numeric_limits<std::int32_t>::max());
        if (!map.isCity(c))
            refuse("no such city");
        return int(c);
    }

    std::string identity(const Json& value) const {
        // -1 stands for nobody, as toJson writes it, and gives the empty string used for a neutral
        // city. Lower numbers are clamped to -1 and read the same way.
        const std::int64_t i = integer(value, -1, std::numeric_limits<std::int32_t>::max());
        if (i < 0)
            return {};
        if (std::size_t(i) >= table.size())
            refuse("no such player");
        return table[std::size_t(i)];
    }
};

// Reads the 16 positions that ConquestSiege::toJson writes; a shorter array is refused by
// element(), and extra entries up to 64 are ignored.
ConquestSiege readSiege(const Json& entry, const StateReader& reader) {
    arrayOf(entry, 64);
    ConquestSiege siege;
    siege.id = text(element(entry, 0));
    siege.city = reader.city(element(entry, 1));
    siege.attacker = reader.identity(element(entry, 2));
    // The low limit of -1 lets a count of zero or less reach the check at the end, where a limit
    // of 1 would quietly turn it into one marble.
    siege.attackerCount = marbles(element(entry, 3), -1);
    siege.defender = reader.identity(element(entry, 4));
    siege.defenderCount = marbles(element(entry, 5), -1);
    siege.seed = integer(element(entry, 6), 0, (std::int64_t(1) << 31) - 1);
    siege.startedAt = time(element(entry, 7));
    // Held to 3 to 25 seconds: 0.5 becomes 3 and 40 becomes 25.
    siege.duration = std::clamp(number(element(entry, 8)), 3.0, 25.0);
    siege.attackerWon = isTrue(element(entry, 9));
    siege.survivors = marbles(element(entry, 10), 1);
    siege.attackerGear = {optionalText(element(entry, 11)), optionalText(element(entry, 12))};
    siege.defenderGear = {optionalText(element(entry, 13)), optionalText(element(entry, 14))};
    for (const Json& pair : arrayOf(element(entry, 15), kMaxReinforcements)) {
        arrayOf(pair, 8);
        siege.reinforcements.emplace_back(reader.identity(element(pair, 0)), marbles(element(pair, 1), 1));
    }
    if (siege.attackerCount <= 0 || siege.defenderCount <= 0)
        refuse("a siege needs both sides");
    return siege;
}

// The first six entries are required. Start time, route and the move flag are read only if the
// array is long enough, and otherwise keep their defaults.
ConquestArmy readArmy(const Json& entry, const StateReader& reader) {
    arrayOf(entry, 64);
    ConquestArmy army;
    army.id = int(integer(element(entry, 0), 0, kCounterCap));
    army.owner = reader.identity(element(entry, 1));
    army.count = marbles(element(entry, 2), 1);
    army.from = reader.city(element(entry, 3));
    army.to = reader.city(element(entry, 4));
    if (!reader.map.joined(army.from, army.to))
        refuse("no such road");
    army.progress = std::clamp(number(element(entry, 5)), 0.0, 1.0);
    if (entry.size() >= 7)
        army.startedAt = time(entry[6]);
    if (entry.size() >= 8) {
        // Each leg is checked against the stop before it, starting from `to`. With to = 4 and
        // route [7, 2], the roads 4-7 and 7-2 must both exist.
        int previous = army.to;
        for (const Json& stop : arrayOf(entry[7], std::size_t(reader.map.length()))) {
            const int next = reader.city(stop);
            if (!reader.map.joined(previous, next))
                refuse("no such road");
            army.route.push_back(next);
            previous = next;
        }
    }
    // The flag is written as the number 1 or 0, so isTrue would not recognise it. Other values or
    // types mean an attack.
    army.isMove = entry.size() >= 9 && entry[8].is_number() && entry[8].get<double>() == 1;
    return army;
}

} // namespace

// `indexOf` may add names to the caller's table, so that table is complete only once every siege
// has been written.
Json ConquestSiege::toJson(const std::function<int(const std::string&)>& indexOf) const {
    Json help = Json::array();
    for (const auto& [identity, marbles] : reinforcements)
        help.push_back(Json::array({indexOf(identity), marbles}));
    return Json::array({id, city, indexOf(attacker), attackerCount, indexOf(defender), defenderCount, seed,
                        round3(startedAt), round3(duration), attackerWon, survivors,
                        textOrNull(attackerGear.hat), textOrNull(attackerGear.weapon),
                        textOrNull(defenderGear.hat), textOrNull(defenderGear.weapon), help});
}

Json ConquestEvent::toJson() const {
    return Json::array({kKindNames[int(kind)], city, player, count, to ? Json(*to) : Json(nullptr),
                        textOrNull(rival), round2(along)});
}

// The length is checked before the kind, so a short entry throws even if its kind is unknown,
// while a full entry of an unknown kind gives an empty result the caller can skip.
std::optional<ConquestEvent> ConquestEvent::fromJson(const Json& entry) {
    arrayOf(entry, 64);
    if (entry.size() < 7)
        refuse("short array");
    const Json& name = entry[0];
    // The comparison is by text, since one side is a std::string. A name that is not a string
    // takes the same path as one that is not found.
    const auto* kind = name.is_string()
                           ? std::find(std::begin(kKindNames), std::end(kKindNames), name.get<std::string>())
                           : std::end(kKindNames);
    if (kind == std::end(kKindNames))
        return std::nullopt;
    ConquestEvent event;
    event.kind = ConquestEventKind(kind - std::begin(kKindNames));
    // No map is available here, so the number is only held between -1 and kMaxCities and may not
    // be a city of the current map.
    event.city = int(integer(entry[1], -1, ConquestMap::kMaxCities));
    event.player = text(entry[2]);
    event.count = marbles(entry[3]);
    if (!entry[4].is_null())
        event.to = int(integer(entry[4], -1, ConquestMap::kMaxCities));
    event.rival = optionalText(entry[5]);
    event.along = entry[6].is_null() ? 0 : std::clamp(number(entry[6]), 0.0, 1.0);
    return event;
}

Json ConquestGame::toJson() const {
    std::vector<std::string> table;
    // Gives an identity its index, adding it on first sight. Owners "", "a", "b", "a" become -1,
    // 0, 1, 0 with the table ["a", "b"].
    const auto indexOf = [&](const std::string& identity) {
        if (identity.empty())
            return -1;
        const auto found = std::find(table.begin(), table.end(), identity);
        if (found != table.end())
            return int(found - table.begin());
        table.push_back(identity);
        return int(table.size()) - 1;
    };
    Json o = Json::array();
    for (const std::string& owner : owners)
        o.push_back(indexOf(owner));
    Json a = Json::array();
    for (const ConquestArmy& army : armies)
        a.push_back(
            Json::array({army.id, indexOf(army.owner), army.count, army.from, army.to, round3(army.progress),
                         round3(army.startedAt), army.route, army.isMove ? 1 : 0}));
    Json sg = Json::array();
    for (const ConquestSiege& siege : sieges)
        sg.push_back(siege.toJson(indexOf));
    Json cp = Json::object();
    for (const auto& [identity, city] : capitals)
        cp[identity] = city;
    Json mv = Json::array();
    // Only moves of the current round are sent: in round 4 an entry from round 3 is dropped. This
    // is why the names can travel without a round number.
    for (const auto& [identity, inRound] : movedIn)
        if (inRound == round)
            mv.push_back(identity);

    Json state = Json::object();
    state["id"] = id;
    // The map travels as its seed and requested city count, from which the reader rebuilds it.
    state["m"] = Json{{"s", map->seed()}, {"n", map->cityCount()}};
    state["o"] = std::move(o);
    state["g"] = garrisons;
    state["cp"] = std::move(cp);
    state["cc"] = std::vector<int>(capitalCities.begin(), capitalCities.end());
    state["a"] = std::move(a);
    state["out"] = std::vector<std::string>(out.begin(), out.end());
    state["ko"] = knockedOut;
    state["ov"] = over;
    state["w"] = textOrNull(winner);
    state["sg"] = std::move(sg);
    state["cl"] = round3(clock);
    state["sp"] = round2(spawnIn);
    state["na"] = nextArmyId;
    state["ns"] = nextSiegeNo;
    state["rd"] = round;
    state["rs"] = round3(roundStart);
    state["mv"] = std::move(mv);
    // Must follow the owners, armies and sieges, because indexOf fills the table while they are
    // written.
    state["pl"] = table;
    return state;
}

// Entries fetched through field() are required, while those guarded by contains() keep the game's
// defaults when absent. The guard is needed because operator[] on a const object must not be given
// a missing key.
ConquestRead ConquestGame::fromJson(const Json& state) {
    try {
        if (!state.is_object())
            refuse("expected an object");
        const Json& m = field(state, "m");
        if (!m.is_object())
            refuse("bad map");
        const double seed = number(field(m, "s"));
        const double cities = number(field(m, "n"));
        // The city count may carry a fraction, because the cast below truncates it: kMaxCities +
        // 0.9 passes and becomes kMaxCities.
        if (!(seed >= 0 && seed < 2147483648.0) || !(cities >= 1 && cities < ConquestMap::kMaxCities + 1))
            refuse("bad map");
        ConquestMap::Ptr map = ConquestMap::of(std::int64_t(seed), int(cities));
        StateReader reader{*map, {}};
        for (const Json& name : arrayOf(field(state, "pl"), kMaxIdentities))
            reader.table.push_back(text(name));

        std::vector<std::string> owners;
        for (const Json& owner : arrayOf(field(state, "o"), ConquestMap::kMaxCities))
            owners.push_back(reader.identity(owner));
        std::vector<int> garrisons;
        for (const Json& garrison : arrayOf(field(state, "g"), ConquestMap::kMaxCities))
            garrisons.push_back(marbles(garrison));
        // Compared with the map's real length, not the count in "n", because a generated map can
        // hold fewer cities than were requested. The lists are indexed by city, so their sizes
        // must agree.
        if (int(owners.size()) != map->length() || int(garrisons.size()) != map->length())
            refuse("cities do not match the map");

        const Json& cp = field(state, "cp");
        if (!cp.is_object() || cp.size() > kMaxIdentities)
            refuse("expected an object");
        std::vector<std::pair<std::string, int>> capitals;
        // ordered_json keeps insertion order, so the capitals come back in the player order in
        // which they were written.
        for (const auto& [identity, city] : cp.items())
            capitals.emplace_back(identity, reader.city(city));
        const int id = int(integer(field(state, "id"), 0, kCounterCap));
        std::set<int> capitalCities;
        for (const Json& city : arrayOf(field(state, "cc"), ConquestMap::kMaxCities))
            capitalCities.insert(reader.city(city));

        // Moving the pointer leaves the map object where it is, so the reader's reference still
        // serves the armies and sieges below.
        ConquestGame game(id, std::move(map), std::move(owners), std::move(garrisons), std::move(capitals),
                          std::move(capitalCities));
        for (const Json& entry : arrayOf(field(state, "a"), kMaxArmies))
            game.armies.push_back(readArmy(entry, reader));
        for (const Json& name : arrayOf(field(state, "out"), kMaxIdentities))
            game.out.insert(text(name));
        game.knockedOut = state.contains("ko") && isTrue(state["ko"]);
        game.over = state.contains("ov") && isTrue(state["ov"]);
        if (state.contains("w"))
            game.winner = optionalText(state["w"]);
        if (state.contains("cl"))
            game.clock = time(state["cl"]);
        if (state.contains("sp"))
            game.spawnIn = std::clamp(number(state["sp"]), 0.0, kGrowthSeconds);
        if (state.contains("na"))
            game.nextArmyId = int(integer(state["na"], 0, kCounterCap));
        if (state.contains("ns"))
            game.nextSiegeNo = int(integer(state["ns"], 0, kCounterCap));
        if (state.contains("sg"))
            for (const Json& entry : arrayOf(state["sg"], ConquestMap::kMaxCities))
                game.sieges.push_back(readSiege(entry, reader));
        // Must be read before "mv", whose names are stored with this round number.
        if (state.contains("rd"))
            game.round = int(integer(state["rd"], 1, kCounterCap));
        if (state.contains("rs"))
            game.roundStart = time(state["rs"]);
        if (state.contains("mv"))
            for (const Json& name : arrayOf(state["mv"], kMaxIdentities))
                game.movedIn.emplace_back(text(name), game.round);
        return {std::move(game), {}};
    } catch (const ConquestStateError& error) {
        return {std::nullopt, error.message};
    } catch (const nlohmann::json::exception& error) {
        return {std::nullopt, error.what()};
    }
}

} // namespace belmiq
