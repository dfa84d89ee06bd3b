#pragma once

// The records of the marble world game: the game, its static map, the versioned dynamic state,
// the player's own status, the battles announced to the player and the current usurper.
// Readers are lenient (a missing or wrongly typed value gives the default) except where a
// record says otherwise. What the server sends is bounded here before anything is allocated
// or indexed from it.

#include "core/utils/json.h"
#include "features/voice/games/marble_world/engine/world_map.h"
#include "features/voice/games/marble_world/engine/world_slot.h"

#include <QColor>
#include <QDateTime>
#include <QString>

#include <array>
#include <chrono>
#include <memory>
#include <optional>
#include <vector>

namespace belmiq {

inline constexpr QRgb kWorldNeutralColor = 0xFFA8A296;
// Far above any real world; an index beyond would make the reader fill in placeholders without end.
inline constexpr qint64 kMaxWorldPlayers = 1 << 16;
// What the game makes, with room to spare: a world of 96 x 60 cells with about a hundred cities
// and a few rivers, or one 200 cells wide; at most 200 x 125, the generator's proportions. Its
// terrain drawing takes about a second at these bounds already, all of it on the interface
// thread. A map past the size is refused; what lies past the other bounds is left out.
inline constexpr qint64 kMaxWorldMapSide = 200;
inline constexpr qint64 kMaxWorldMapCells = 200 * 125;
inline constexpr qint64 kMaxWorldCities = 512;
inline constexpr qint64 kMaxWorldRoads = 4 * kMaxWorldCities;
inline constexpr qint64 kMaxWorldRivers = 32;
inline constexpr qint64 kMaxWorldRiverCells = 4096; // of all rivers together

// "#rrggbb" or "rrggbb", either case; anything else the neutral grey.
QRgb worldColor(const QString& text);

struct WorldGame {
    QString id;
    QString status;
    QDateTime now;
    QDateTime endsAt;
    qint64 prize = 0;
    std::optional<QString> winnerServerId;
    std::optional<QDateTime> nextStartAt;

    bool running() const { return status == QLatin1String("running"); }
    // Throws JsonFormatError when "winnerServerId" is neither a string nor null.
    static WorldGame fromJson(const Json& json);
};

// Throws JsonFormatError when the grid is outside [0, kMaxWorldMapSide] on a side or holds more
// than kMaxWorldMapCells, or a city entry is malformed (skipping it would renumber every later
// city). Cities, roads, rivers and river cells past their bounds are left out, once logged.
WorldMap worldMapFromJson(const Json& json);

struct WorldPlayer {
    qint64 i = -1;
    QString userId;
    QString name;
    QString avatar;
    QString clanServerId;
    QString clanTag;
    QRgb color = kWorldNeutralColor;
    QString status;
    std::optional<QString> hat;
    std::optional<QString> weapon;
    std::optional<QString> banner;
    qint64 score = 0;
    qint64 scoreConquests = 0;

    static WorldPlayer placeholder(qint64 index);
    static WorldPlayer fromJson(const Json& json);
};

struct WorldCityState {
    qint64 owner = -1; // player index, -1 for a neutral city
    qint64 garrison = 0;
    bool capital = false;
    bool besieged = false;

    bool operator==(const WorldCityState&) const = default;
};

struct WorldArmy {
    qint64 id = 0;
    qint64 owner = -1;
    qint64 from = 0;
    qint64 to = 0;
    qint64 count = 0;
    double progress = 0; // in [0, 1]
    bool move = false;   // a move between friendly cities, not an attack
    std::vector<qint64> route;

    static WorldArmy fromJson(const Json& json);
};

struct WorldClan {
    QString serverId;
    QString tag;
    QString name;
    qint64 cities = 0;
    QRgb color = kWorldNeutralColor;

    static WorldClan fromJson(const Json& json);
};

// Mutable, shared by reference: tick deltas change it in place, so every holder sees them.
class WorldState {
public:
    WorldState(qint64 v, std::vector<WorldPlayer> players, std::vector<WorldCityState> cities,
               std::vector<WorldArmy> armies, std::vector<WorldClan> clans);

    // Throws JsonFormatError when a city entry is malformed (skipping it would renumber the rest);
    // cities past kMaxWorldCities are left out, as the map's are.
    static WorldState fromJson(const Json& json);

    // Merges one tick delta in version order. True when the state is current afterwards
    // (applied, or not newer); false for a gap, which leaves the state untouched.
    bool apply(const Json& delta);

    qint64 v = 0;
    std::vector<WorldPlayer> players;
    std::vector<WorldCityState> cities;
    std::vector<WorldArmy> armies;
    std::vector<WorldClan> clans;
    // The map painter's per-player colours; dropped whenever a player record is replaced.
    std::shared_ptr<const void> shadeCache;

    const WorldClan* clan(const QString& serverId) const;
    QString clanOf(qint64 i) const;
    // None for an index that names no player (a city owner or army owner is only an index).
    const WorldPlayer* player(qint64 i) const;

    // Stores the player at its own index, filling up with placeholders; a negative index or
    // one beyond kMaxWorldPlayers is dropped.
    static void put(std::vector<WorldPlayer>& players, WorldPlayer player);
};

struct WorldBattleSide {
    qint64 player = -1;
    qint64 count = 0;
    std::optional<QString> hat;
    std::optional<QString> weapon;

    // Any JSON value; a non-object reads as an empty side.
    static WorldBattleSide fromJson(const Json& json);
};

struct WorldBattle {
    qint64 battleId = 0;
    qint64 seed = 0;
    QDateTime startedAt;
    std::chrono::microseconds duration{0};
    WorldBattleSide attacker;
    WorldBattleSide defender;

    QDateTime endsAt() const;
    // None unless the id is a whole number, the start parses and both sides have soldiers.
    static std::optional<WorldBattle> fromJson(const Json& json);
};

using WorldSlotRow = std::array<WorldSlot, 9>;

// x4 x2 +3 +2 /2 +2 +3 x2 x4
extern const WorldSlotRow kDefaultWorldSlotRow;

struct WorldMe {
    bool joined = false;
    qint64 index = -1;
    std::optional<QString> clanServerId;
    qint64 number = 1;
    std::optional<QDateTime> nextDropAt;
    bool canJoin = false;
    QString reason;
    std::optional<QDateTime> rejoinAt;
    std::vector<WorldBattle> battles;
    WorldSlotRow slotRow = kDefaultWorldSlotRow; // "slots"; the word itself is a Qt keyword
    std::chrono::seconds dropEvery{15};

    // What a load without the player's status carries.
    static WorldMe gameOver();
    // Throws JsonFormatError when "clanServerId" is neither a string nor null.
    static WorldMe fromJson(const Json& json);
    WorldMe withNumber(qint64 number, std::optional<QDateTime> nextDropAt) const;
};

struct WorldUsurper {
    QString userId;
    QString name;
    qint64 streak = 0;

    // None unless the value is an object with a non-empty "userId".
    static std::optional<WorldUsurper> fromJson(const Json& json);
};

// One load of the world.
struct WorldSnapshot {
    std::optional<WorldGame> game;
    std::shared_ptr<const WorldMap> map; // null when the server left it out
    std::shared_ptr<WorldState> state;
    WorldMe me = WorldMe::gameOver();
    std::optional<WorldUsurper> usurper;

    static WorldSnapshot fromJson(const Json& json);
};

} // namespace belmiq
