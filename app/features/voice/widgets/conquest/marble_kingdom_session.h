#pragma once

// One peer's side of the kingdom game in one voice room. There is no game server: the peers
// elect a host among themselves from the stamps in each other's packets; the host runs the
// rules, the marble board and the bot, and every other peer replays what the host sends about
// 0.15 s behind the host's clock. Everything runs on the UI thread.

#include "features/voice/games/conquest/engine/conquest_game.h"
#include "features/voice/games/conquest/engine/marble_bot.h"
#include "features/voice/games/marble_world/engine/marble_kingdom_board.h"
#include "features/voice/widgets/conquest/marble_link.h"

#include <QObject>
#include <deque>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace belmiq {

class RoomClient;
class WorldLiveBattle;

struct Kingdom {
    int number = 1; // the marble pool, won on the board and spent by musters
    double glow = 0;
};

struct Victory {
    std::string winner;
    int cities = 0;
    double age = 0;
};

struct MapToast {
    ConquestEvent event;
    double age = 0;
};

struct SeenMarble {
    struct Sample {
        double t;
        double x;
        double y;
    };

    SeenMarble(std::string owner, double x, double y, double vx, double vy)
        : owner(std::move(owner))
        , x(x)
        , y(y)
        , vx(vx)
        , vy(vy) {}

    void addSample(double t, double sx, double sy);
    void placeAt(double t);

    std::string owner;
    double x;
    double y;
    double vx;
    double vy;
    double seenAt = 0;
    std::deque<Sample> samples;
    std::optional<double> targetX;
    std::optional<double> targetY;
    std::optional<double> landedAge;
};

struct LocalBattle {
    LocalBattle(ConquestSiege siege, int gameId);

    // 0 the attacker, 1 the defender (none for a neutral city).
    std::optional<std::string> ownerOf(int side) const;

    ConquestSiege siege;
    std::shared_ptr<WorldLiveBattle> live;
    std::optional<double> endedAt;
};

// Tells the views when the active session changes.
class MarbleKingdomActive : public QObject {
    Q_OBJECT
public:
    static MarbleKingdomActive& instance();

signals:
    void changed();
};

class MarbleKingdomSession : public QObject {
    Q_OBJECT
public:
    using Participants = std::function<std::vector<std::string>()>;
    using LevelOf = std::function<double(const std::string&)>;
    using Gear = std::pair<std::optional<std::string>, std::optional<std::string>>;

    static constexpr const char* kBot = MarbleBot::kIdentity;

    MarbleKingdomSession(std::unique_ptr<MarbleLink> link, Participants participants, LevelOf levelOf,
                         bool selfTicking = true, std::uint64_t seed = std::random_device{}(),
                         QObject* parent = nullptr);
    ~MarbleKingdomSession() override;

    // The one session of the connected voice room, or null.
    static MarbleKingdomSession* active();
    static void setActive(MarbleKingdomSession* session);
    // Called when a voice room has connected: replaces the active session by one on that room.
    static MarbleKingdomSession* attach(RoomClient* room, LevelOf levelOf);

    void dispose();
    bool disposed() const { return m_disposed; }
    void step(double dt);
    void viewOpened();
    void viewClosed();
    void retainOnly(const std::set<std::string>& identities);
    void move(int from, int to, std::optional<int> count = std::nullopt);
    void attack(int from, int to, std::optional<int> count = std::nullopt);
    void muster(int city, std::optional<int> count = std::nullopt);
    bool movedThisRound() const;

    std::string selfId() const { return m_link->selfId(); }
    std::string host() const;
    bool isHost() const { return !selfId().empty() && host() == selfId(); }
    bool hosting() const { return isHost() && m_hostStamp.has_value(); }
    Gear gearOf(const std::string& identity) const;
    Kingdom& kingdomOf(const std::string& identity);
    double clock() const { return m_clock; }
    int views() const { return m_views; }

    // What the views read.
    std::map<std::string, Kingdom> kingdoms;
    std::map<std::string, SeenMarble> marbles;
    std::unique_ptr<ConquestGame> game;
    std::optional<std::string> crown;
    std::optional<Victory> victory;
    std::map<std::string, Gear> gear;
    std::vector<LocalBattle> battles;
    std::vector<MapToast> toasts;

private:
    struct Timed {
        double at;
        double queuedAt;
        std::function<void()> run;
    };
    using RoundKey = std::pair<int, int>;

    void supervise();
    void receive(const std::string& sender, const MarbleLink::Packet& packet);
    void receiveAct(const std::string& sender, const MarbleLink::Packet& packet);
    void choose(const MarbleMove& move, const MarbleLink::Packet& body, std::optional<int> count);
    bool apply(const std::string& identity, const MarbleMove& move, std::optional<int> count);
    void send(const std::string& type, MarbleLink::Packet body, bool reliable);
    void heardClock(double ts);
    void later(double ts, std::function<void()> run);
    void flushQueue();
    void applyState(ConquestGame next, std::map<std::string, int> numbers,
                    std::optional<std::string> crownOf);
    void hostStep(double d);
    void playBack(double d);
    void landed(const std::string& key, const std::string& owner, int slot, std::optional<double> x);
    void stepBattles();
    void newGame();
    void botTurn();
    void sendState();
    bool acceptStamp(const std::string& sender, std::int64_t stamp) const;
    std::optional<RoundKey> roundKey() const;

    std::unique_ptr<MarbleLink> m_link;
    Participants m_participants;
    LevelOf m_levelOf;
    BoardRandom m_random;
    bool m_selfTicking;
    int m_superviseTimer = 0;
    int m_hostTimer = 0;
    qint64 m_hostTickAt = 0;
    bool m_disposed = false;
    std::optional<int> m_victoryGame;
    std::optional<double> m_nextGameAt;
    std::vector<std::string> m_bodyKeys; // beside m_bodies, one key per body
    std::vector<MarbleBody> m_bodies;
    long long m_marbleSeq = 0;
    std::optional<RoundKey> m_volleyRound;
    std::optional<RoundKey> m_botRound;
    double m_botAt = std::numeric_limits<double>::infinity();
    std::optional<RoundKey> m_actRound;
    double m_actAt = 0;
    double m_clock = 0;
    std::optional<double> m_playTime;
    double m_hostTime = 0;
    double m_hostTimeAt = 0;
    std::deque<Timed> m_queue;
    std::map<std::string, int> m_pendingLanded;
    double m_frameWait = 0;
    double m_stateWait = 0;
    bool m_dirty = false;
    int m_sentVersion = -1;
    double m_heartbeatWait = 3;
    double m_watchedAt = -std::numeric_limits<double>::infinity();
    std::map<std::string, double> m_heard;
    std::optional<std::int64_t> m_hostStamp;
    std::map<std::string, std::pair<std::int64_t, double>> m_stamps;
    int m_views = 0;
};

} // namespace belmiq
