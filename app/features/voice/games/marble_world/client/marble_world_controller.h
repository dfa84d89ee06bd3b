#pragma once

#include "features/voice/games/marble_world/client/core_marble_world_api.h"
#include "features/voice/games/marble_world/client/core_marble_world_pushes.h"
#include "features/voice/games/marble_world/client/world_routes.h"
#include "features/voice/games/marble_world/client/world_server_clock.h"
#include "features/voice/games/marble_world/engine/world_drop_path.h"
#include "features/voice/widgets/marble_world/marble_battle_feed.h"
#include "features/voice/widgets/marble_world/world_map_source.h"

#include <QDateTime>
#include <QObject>
#include <QSet>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace belmiq {

class Clock;

// Follows the one shared world game for the world screen: loads the snapshot, keeps it current
// from the game's pushes, estimates the server's clock, queues the player's battles, animates
// the player's drops and the others' volleys, and sends the player's orders one at a time.
// Tells its listeners of every change with `changed`.
class MarbleWorldController : public QObject, public WorldMapSource, public MarbleBattleFeed {
    Q_OBJECT
public:
    using Micros = std::chrono::microseconds;

    struct Drop {
        QDateTime at; // local time received
        qint64 from = 1;
        qint64 number = 1;
        int slot = 0;
    };
    struct VolleyDrop {
        WorldDropPath path;
        qint64 player = -1;
        int slot = 0;
    };
    struct Volley {
        QDateTime at;
        std::vector<VolleyDrop> drops;
    };

    static constexpr int kMaxEvents = 12;
    static constexpr int kMaxVolley = 24;

    explicit MarbleWorldController(CoreMarbleWorldApi api = CoreMarbleWorldApi(),
                                   CoreMarbleWorldPushes pushes = CoreMarbleWorldPushes(), Clock* clock = nullptr,
                                   QObject* parent = nullptr);
    ~MarbleWorldController() override;

    // Subscribes the pushes, turns visible and loads. Once, right after construction.
    void start();
    // False while the application is hidden: no heartbeat and no drop checks then.
    void setVisible(bool visible);
    // One load loop at a time: a call during a load asks for one more and returns at once.
    QCoro::Task<> refetch();
    QDateTime serverNow();
    void dispose();
    // Every controller of the process shares the maps it loaded; a test starts afresh.
    static void forgetMaps();

    const std::optional<WorldGame>& game() const { return _game; }
    std::shared_ptr<const WorldMap> map() const override { return _map; }
    std::shared_ptr<const WorldState> state() const override { return _state; }
    const WorldMe& me() const override { return _me; }
    const std::optional<WorldUsurper>& usurper() const { return _usurper; }
    bool loaded() const { return _loaded; }
    const std::optional<QString>& loadError() const { return _loadError; }
    const std::vector<WorldCityEvent>& events() const override { return _events; }
    QDateTime localNow() const override;
    double armyProgress(const WorldArmy& army) const override;
    bool marching() const;
    const WorldServerClock& serverClock() const { return _serverClock; }

    // Battles: the first queued is the one shown; the screen steps them every frame.
    WorldLiveBattle* shownBattle() const override;
    int battlesQueued() const override;
    const WorldPlayer* battlePlayer(qint64 index) const override;
    void stepBattles();

    // Drops and volleys.
    const std::optional<Drop>& lastDrop() const { return _lastDrop; }
    const std::optional<WorldDropPath>& dropPath() const { return _dropPath; }
    const std::optional<Volley>& volley() const { return _volley; }
    Micros fallTime() const;
    std::optional<Micros> dropAge() const;
    bool dropShowing() const;
    double rollProgress() const;
    qint64 shownNumber() const;
    bool volleyShowing() const;

    // Orders. One is sent at a time; one given meanwhile waits for it and then goes out.
    QCoro::Task<> join();
    QCoro::Task<> leave();
    QCoro::Task<> move(qint64 from, qint64 to, std::optional<qint64> count = std::nullopt);
    QCoro::Task<> attack(qint64 from, qint64 to, std::optional<qint64> count = std::nullopt);
    QCoro::Task<> muster(qint64 city, std::optional<qint64> count = std::nullopt);
    bool canAct() const;
    bool acting() const { return _acting; }
    // The code of the last refusal for 5 s after it.
    std::optional<QString> shownError() const;
    void dismissError();
    // The routes the action picker offers, over the state of the moment.
    WorldRoutes routes() const;

signals:
    void changed();
    // An order ended; a waiting one may go.
    void actionFinished();

private:
    using Order = std::function<QCoro::Task<WorldMe>(const CoreMarbleWorldApi&)>;

    void notify();
    void watch();
    QCoro::Task<> fetch();
    void syncBattles(const std::vector<WorldBattle>& battles);
    void sortBattles();
    bool isMine(const WorldBattle& battle) const;
    bool hasBattle(qint64 id) const;
    void armDropCheck();
    void cancelTimer(int& id);
    QCoro::Task<bool> act(Order order);

    void onTick(const Json& event);
    void onDrop(const Json& event);
    void onVolley(const Json& event);
    void onEvent(const Json& event);
    void onEnd(const Json& event);
    void onBattleStart(const Json& event);
    void onBattleEnd(const Json& event);

    CoreMarbleWorldApi _api;
    CoreMarbleWorldPushes _pushes;
    Clock& _clock;
    std::optional<WorldGame> _game;
    std::shared_ptr<const WorldMap> _map;
    std::shared_ptr<WorldState> _state;
    WorldMe _me;
    std::optional<WorldUsurper> _usurper;
    bool _loaded = false;
    std::optional<QString> _loadError;
    std::optional<QString> _actionError;
    std::optional<QDateTime> _actionErrorAt;
    bool _acting = false;
    std::optional<Drop> _lastDrop;
    std::optional<WorldDropPath> _dropPath;
    std::optional<Volley> _volley;
    std::vector<WorldCityEvent> _events;
    std::deque<std::unique_ptr<WorldLiveBattle>> _battles;
    QSet<qint64> _pendingMusters;
    WorldServerClock _serverClock;
    QDateTime _lastUpdate = QDateTime::fromMSecsSinceEpoch(0, Qt::UTC);
    std::vector<QMetaObject::Connection> _subscriptions;
    int _watchTimer = 0;
    bool _visible = false;
    bool _disposed = false;
    bool _fetching = false;
    bool _fetchAgain = false;
    int _endTimer = 0;
    int _dropTimer = 0;
    std::optional<QDateTime> _dropTimerTarget;
};

} // namespace belmiq
