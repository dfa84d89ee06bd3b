#pragma once

#include "features/voice/games/marble_world/engine/world_map.h"
#include "features/voice/games/marble_world/engine/world_slot.h"
#include "tools/devserver/demo_state.h"

#include <QDateTime>
#include <QString>

#include <array>
#include <functional>
#include <map>
#include <optional>
#include <variant>
#include <vector>

namespace belmiq::devserver {

// A small running world game: a generated map, players who join with the clan tag they wear,
// soldiers moved, mustered and sent to attack, battles settled by the same deterministic
// simulation the clients replay, a marble dropped for every player every 15 s, and rounds
// that end, are scored and start anew. Time only moves when `settle` is called with a later
// instant, so a test drives the game with its own clock.
class MarbleWorldGame {
public:
    // A push to one user's core sockets, or to all of them when the user is empty.
    using Push = std::function<void(const QString& userId, const Json& event)>;
    // The clan a user wears: {"serverId", "tag", "name"}, or none.
    using ClanOf = std::function<std::optional<Json>(const QString& userId)>;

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

    MarbleWorldGame(Push push, ClanOf clanOf);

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

    Json pastGames(qint64 limit) const;
    Json ranking() const;
    Json unseenResults(const QString& userId) const;
    void markSeen(const QString& userId, const QString& gameId);

    const WorldMap& map() const { return _map; }
    // The city index of the player's capital, -1 when not joined.
    qint64 capitalOf(const QString& userId) const;

private:
    struct Player {
        QString userId;
        QString name;
        Json clan;
        qint64 number = 1;
        QDateTime nextDropAt;
        bool playing = true;
        qint64 score = 0;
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
        qint64 defender = -1;
        qint64 defenders = 0;
        bool attackerWon = false;
        qint64 survivors = 0;
    };

    void startRound();
    void endRound();
    void dropMarbles(const QDateTime& until);
    void endBattles(const QDateTime& until);
    void finishBattle(const Battle& battle);

    std::optional<qint64> playerIndex(const QString& userId) const;
    bool friendly(qint64 owner, qint64 player) const;
    // The cities reachable from `from` through cities friendly to `player`, with the road
    // each was reached by; a besieged city is reached but not passed through.
    std::vector<bool> friendlyReach(qint64 from, qint64 player) const;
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
    // Raises the state's version and pushes the change to every core socket.
    void tick(Json delta);

    Push _push;
    ClanOf _clanOf;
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
    qint64 _v = 0;
    qint64 _nextBattleId = 1;
    std::uint64_t _dropDraws = 0;
    Json _pastGames = Json::array();
    std::map<std::string, Json> _clanPoints; // by clan server id: {"serverId", "tag", "name", "points", "wins", "games"}
    std::map<QString, std::vector<Json>> _unseen; // round results by user id
};

} // namespace belmiq::devserver
