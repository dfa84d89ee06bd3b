#pragma once

#include "features/voice/games/marble_world/engine/world_map.h"
#include "features/voice/games/marble_world/engine/world_slot.h"
#include "tools/devserver/demo_state.h"

#include <QDateTime>
#include <QString>
#include <array>
#include <cmath>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <variant>
#include <vector>

namespace belmiq::devserver {

// A small running world game: a generated map, players who join with the clan tag they wear,
// soldiers mustered, and armies that march along the roads to a clan city or to a siege,
// battles settled by the same deterministic simulation the clients replay with each side's
// gear, a marble dropped for every player every 15 s, and rounds that end, are scored, crown
// their best player the Usurper, pay the winning clan's community its prize and start anew.
// Time only moves when `settle` is called with a later instant, so a test drives the game
// with its own clock.
class MarbleWorldGame {
public:
    // A push to one user's core sockets, or to all of them when the user is empty.
    using Push = std::function<void(const QString& userId, const Json& event)>;
    // What the game shows of a user: the clan tag they wear ({"serverId", "tag", "name"}, or
    // none), their name and picture, and the hat and weapon they fight with.
    struct Wearer {
        std::optional<Json> clan;
        std::string name;
        std::string avatar;
        std::optional<std::string> hat;
        std::optional<std::string> weapon;
    };
    using WearerOf = std::function<Wearer(const QString& userId)>;
    // Credits a round's prize to the winning clan's community server.
    using PayPrize = std::function<void(const std::string& serverId, qint64 sparks)>;

    struct Refusal {
        int status;
        std::string error;
    };
    // The player's own status, or why the action was refused.
    using Outcome = std::variant<Json, Refusal>;

    static constexpr qint64 kRoundSeconds = 3600;
    static constexpr qint64 kBreakSeconds = 300;
    static constexpr qint64 kDropSeconds = 15;
    static constexpr qint64 kStartGarrison = 5;
    static constexpr qint64 kPrize = 100;
    // Armies cover this many map cells a second; the clients draw them on at the same pace.
    static constexpr double kMarchCellsPerSecond = 0.05;
    // How long an army takes to cover this many map cells.
    static qint64 marchMs(double cells) { return qint64(std::ceil(cells / kMarchCellsPerSecond * 1000)); }
    // A player who left may come back after this long, for the same clan.
    static constexpr qint64 kRejoinSeconds = 600;
    // Actions a user may send within one second before being told to slow down.
    static constexpr int kActionsPerSecond = 10;

    MarbleWorldGame(Push push, WearerOf wearerOf, PayPrize payPrize);

    // Plays everything due up to `now`: battles end, marbles drop, the round ends or a new one
    // starts. Every request settles first.
    void settle(const QDateTime& now);
    QDateTime now() const { return _now; }
    // The first round starts at the first settle; its map comes from this seed.
    void setSeed(qint64 seed) { _seed = seed; }

    Json snapshot(const QString& userId, bool withMap) const;
    Json me(const QString& userId) const;
    Outcome join(const QString& userId);
    Outcome leave(const QString& userId);
    Outcome move(const QString& userId, const Json& body);
    Outcome attack(const QString& userId, const Json& body);
    Outcome muster(const QString& userId, const Json& body);

    // 429 "rate_limited" when the user has acted too often in the last second; counts this one.
    std::optional<Refusal> throttle(const QString& userId);

    Json pastGames(qint64 limit) const;
    // The clans' points of a season ("2026-03", the month of the rounds' end in UTC) or of
    // "all" time.
    Json ranking(const QString& season) const;
    Json unseenResults(const QString& userId) const;
    void markSeen(const QString& userId, const QString& gameId);

    const WorldMap& map() const { return _map; }
    // The city index of the player's capital, -1 when not joined.
    qint64 capitalOf(const QString& userId) const;

private:
    struct Player {
        QString userId;
        Wearer wearer;
        Json clan;
        qint64 number = 1;
        QDateTime nextDropAt;
        bool playing = true;
        qint64 score = 0;
        qint64 scoreConquests = 0;
        std::optional<QDateTime> leftAt;
    };
    // Soldiers on the road: `route` holds every city from the start to the goal, `leg` the
    // index in it of the city the army last left, `progress` how far along that road it is.
    struct Army {
        qint64 id = 0;
        qint64 owner = -1;
        std::vector<qint64> route;
        std::size_t leg = 0;
        double progress = 0;
        qint64 count = 0;
        bool move = false;
    };
    struct Usurper {
        QString userId;
        std::string name;
        std::string avatar;
        qint64 streak = 0;
        QDateTime since;  // the end of the round that crowned them
        qint64 score = 0; // in that round
    };
    struct City {
        qint64 owner = -1;
        qint64 garrison = 0;
        bool capital = false;
        bool besieged = false;
    };
    struct Battle {
        qint64 id = 0;
        qint64 city = 0;
        qint64 seed = 0;
        QDateTime startedAt;
        qint64 durationMs = 0;
        qint64 attacker = -1;
        qint64 attackers = 0;
        Wearer attackerGear;
        qint64 defender = -1;
        qint64 defenders = 0;
        Wearer defenderGear;
        bool attackerWon = false;
        qint64 survivors = 0;
    };

    void startRound();
    void endRound();
    void dropMarbles(const QDateTime& until);
    void endBattles(const QDateTime& until);
    void finishBattle(const Battle& battle);
    // Moves every army on by the time since the last march and lets those that arrive act.
    void march(const QDateTime& until);
    // An army at its goal joins a clan city or lays siege; false while it must wait at a city
    // under siege by another battle.
    bool arrive(const Army& army, const QDateTime& at);
    void startBattle(qint64 attacker, qint64 count, qint64 city, const QDateTime& at);
    void crownUsurper();

    std::optional<qint64> playerIndex(const QString& userId) const;
    // The user's record in this round, also after leaving.
    std::optional<qint64> recordOf(const QString& userId) const;
    // Why the user cannot join now ("cooldown", "clan_locked", ...), or the empty text.
    std::string joinRefusal(const QString& userId) const;
    bool friendly(qint64 owner, qint64 player) const;
    // Shortest ways from `from` over cities friendly to `player`; a besieged city is reached
    // but not passed through.
    struct Ways {
        std::vector<double> dist;
        std::vector<qint64> prev;
        std::vector<qint64> to(qint64 city) const;
        bool reaches(qint64 city) const { return dist[std::size_t(city)] < kUnreached; }
        static constexpr double kUnreached = 1e300;
    };
    Ways friendlyWays(qint64 from, qint64 player) const;
    struct Order {
        qint64 player;
        qint64 from;
        qint64 to;
    };
    // The player and the two cities of a move or an attack, from one of the player's own
    // cities that is not under siege.
    std::variant<Order, Refusal> orderOf(const QString& userId, const Json& body) const;
    // The count asked for, or all but one soldier; none when it is out of range.
    static std::optional<qint64> countOf(const Json& body, qint64 available);

    Json gameJson() const;
    Json stateJson() const;
    Json playerJson(qint64 index) const;
    Json cityJson(qint64 index) const;
    Json clansJson() const;
    Json battleJson(const Battle& battle) const;
    Json armiesJson() const;
    Json usurperJson() const;
    // Raises the state's version and pushes the change to every core socket.
    void tick(Json delta);

    Push _push;
    WearerOf _wearerOf;
    PayPrize _payPrize;
    qint64 _seed = 7;
    qint64 _round = 0;
    QString _gameId;
    QString _status;
    QDateTime _now;
    QDateTime _startedAt;
    QDateTime _endsAt;
    std::optional<QDateTime> _nextStartAt;
    std::optional<QString> _winnerServerId;
    WorldMap _map{0, 0, {}, {}, {}, {}};
    std::vector<Player> _players;
    std::vector<City> _cities;
    std::vector<Battle> _battles;
    std::vector<Army> _armies;
    QDateTime _marchedTo;
    std::optional<Usurper> _usurper;
    qint64 _v = 0;
    qint64 _nextBattleId = 1;
    qint64 _nextArmyId = 1;
    std::uint64_t _dropDraws = 0;
    Json _pastGames = Json::array();
    // By season key, then clan server id: {"serverId", "tag", "name", "points", "wins", "games"}.
    std::map<std::string, std::map<std::string, Json>> _clanPoints;
    std::map<QString, std::deque<QDateTime>> _actions; // recent action times by user id
    std::map<QString, std::vector<Json>> _unseen; // round results by user id
};

} // namespace belmiq::devserver
