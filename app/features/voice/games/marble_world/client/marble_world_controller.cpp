/*
 * Merges two sources into one picture of the game: snapshots loaded over the api and pushes from
 * the socket. fetch() replaces the game, state and player records whole; pushes patch them in
 * between, and a push that cannot be applied or changes too much leads to another refetch(). Local
 * time ages animations and errors, while the estimated server time places battles and due drops.
 * Changes go out through notify(), which also keeps the drop check armed. A coroutine here can
 * outlast the controller, so members are touched after a co_await only once `alive` has been
 * tested.
 */
#include "features/voice/games/marble_world/client/marble_world_controller.h"

#include "core/utils/clock.h"
#include "core/utils/spawn.h"
#include "features/voice/games/marble_world/engine/board_random.h"
#include "features/voice/widgets/marble_world/world_json_readers.h"

#include <qcoro/qcorosignal.h>

#include <algorithm>
#include <cmath>

namespace belmiq {

namespace {

using Micros = MarbleWorldController::Micros;
using std::chrono::milliseconds;

constexpr qint64 kWatchEveryMs = 30000;
// Wait before the second reload that follows an end push; the first goes out at once.
constexpr qint64 kEndReloadMs = 5000;
// How long past its due time a drop may stay unannounced before the snapshot is loaded instead.
constexpr qint64 kDropGraceMs = 5000;
// Used when that grace is already over, so an overdue drop leads to spaced reloads and not to a
// tight loop.
constexpr qint64 kDropFallbackMs = 15000;
constexpr qint64 kErrorShownMs = 5000;
// A battle whose end push never arrives leaves the queue this long after its planned end.
constexpr qint64 kUnverdictedGraceMs = 5000;
constexpr qint64 kClosingMs = 2500;
constexpr double kRollSeconds = 0.7;
constexpr double kDropHighlightSeconds = 2.2;
constexpr double kVolleyLingerSeconds = 0.8;
// Divided by a road's length to give progress per second: on a road of length 10 an army gains
// 0.005 each second.
constexpr double kMarchCellsPerSecond = 0.05;
constexpr qint64 kMarchExtrapolateMs = 2000;
// Spreads neighbouring player indexes apart, both in the start position and in the seeds of a
// volley.
constexpr qint64 kPlayerSeedStep = 7919;
constexpr qint64 kMurmurMix = 0x5bd1e995;

// Every controller of the process shares them; a map never changes within its game.
std::map<QString, std::shared_ptr<const WorldMap>>& maps() {
    // Values are shared pointers, so a controller that already holds a map keeps it after
    // forgetMaps().
    static std::map<QString, std::shared_ptr<const WorldMap>> cache;
    return cache;
}
// Lets fetch() guess, before it has an answer, whether the map has to be requested too.
std::optional<QString>& lastGameId() {
    static std::optional<QString> id;
    return id;
}

// The second modulo keeps `place` in 0..8 for a negative player, as % keeps the sign. Player 1
// gives 7919 % 9 = 8, so x = 320 + 9 * 4 = 356; the results run from 284 to 356.
double startX(qint64 player) {
    const qint64 place = ((kPlayerSeedStep * player) % 9 + 9) % 9;
    return 320 + 9 * double(place - 4);
}

std::chrono::system_clock::time_point timePoint(const QDateTime& time) {
    return std::chrono::system_clock::time_point(milliseconds(time.toMSecsSinceEpoch()));
}

double secondsBetween(const QDateTime& from, const QDateTime& to) { return double(from.msecsTo(to)) / 1000; }

// A path holds one point per frame at 60 frames a second, so 90 points fall for 1.5 s.
Micros fallOf(const WorldDropPath& path) {
    return Micros(std::llround(double(path.points().size()) / 60 * 1e6));
}

} // namespace

// The clock is kept by reference and must outlive the controller. _serverClock is built from
// _clock, which works because _clock is declared before it in the class.
MarbleWorldController::MarbleWorldController(CoreMarbleWorldApi api, CoreMarbleWorldPushes pushes, Clock* clock,
                                             QObject* parent)
    : QObject(parent), _api(std::move(api)), _pushes(std::move(pushes)), _clock(clock ? *clock : Clock::instance()),
      _serverClock(_clock) {}

MarbleWorldController::~MarbleWorldController() { dispose(); }

void MarbleWorldController::forgetMaps() {
    maps().clear();
    lastGameId().reset();
}

void MarbleWorldController::start() {
    const auto subscribe = [this](const char* type, void (MarbleWorldController::*handler)(const Json&)) {
        // Connections are kept so that dispose() can cut them while the object itself still
        // exists.
        _subscriptions.push_back(
            _pushes.on(QString::fromLatin1(type), this, [this, handler](const Json& event) { (this->*handler)(event); }));
    };
    subscribe("marble_world_tick", &MarbleWorldController::onTick);
    subscribe("marble_world_drop", &MarbleWorldController::onDrop);
    subscribe("marble_world_volley", &MarbleWorldController::onVolley);
    subscribe("marble_world_event", &MarbleWorldController::onEvent);
    subscribe("marble_world_end", &MarbleWorldController::onEnd);
    subscribe("marble_world_battle_start", &MarbleWorldController::onBattleStart);
    subscribe("marble_world_battle_end", &MarbleWorldController::onBattleEnd);
    // Pushes may have been missed while the connection was down, so the heartbeat and a full load
    // are both repeated.
    _subscriptions.push_back(_pushes.reconnected(this, [this] {
        watch();
        spawn(refetch(), this, QStringLiteral("marble world reload"));
    }));
    // Nothing is loaded yet, so setVisible() starts the heartbeat without a reload of its own; the
    // first load is the call below.
    setVisible(true);
    spawn(refetch(), this, QStringLiteral("marble world load"));
}

// Runs again from the destructor, hence the early return. A running load is not cancelled: it sees
// _disposed after its co_await and leaves the members alone.
void MarbleWorldController::dispose() {
    if (_disposed)
        return;
    _disposed = true;
    cancelTimer(_dropTimer);
    cancelTimer(_endTimer);
    cancelTimer(_watchTimer);
    for (const QMetaObject::Connection& subscription : _subscriptions)
        QObject::disconnect(subscription);
    _subscriptions.clear();
}

// An id of 0 means no timer. The id is cleared before the cancel, and single-shot callbacks clear
// their own, so a spent id is never cancelled.
void MarbleWorldController::cancelTimer(int& id) {
    if (id)
        _clock.cancel(std::exchange(id, 0));
}

void MarbleWorldController::notify() {
    if (_disposed)
        return;
    // Whatever changed may have moved the next drop or ended the game, so the check is set again
    // before listeners hear of it.
    armDropCheck();
    emit changed();
}

QDateTime MarbleWorldController::localNow() const { return _clock.now(); }

QDateTime MarbleWorldController::serverNow() { return _serverClock.now(); }

void MarbleWorldController::watch() {
    if (_disposed)
        return;
    // A heartbeat: its answer and its failures mean nothing here.
    spawn(
        [](CoreMarbleWorldApi api) -> QCoro::Task<> {
            // The api is a parameter and not a capture: parameters are copied into the coroutine's
            // frame, while captures would vanish with the temporary lambda at the first
            // suspension.
            try {
                co_await api.watch();
            } catch (...) {
            }
        }(_api),
        this, QStringLiteral("marble world watch"));
}

void MarbleWorldController::setVisible(bool visible) {
    if (visible == _visible || _disposed)
        return;
    _visible = visible;
    cancelTimer(_watchTimer);
    // With _visible now false this cancels the drop check; with true it arms one if the player has
    // a drop due.
    armDropCheck();
    if (!visible)
        return;
    watch();
    _watchTimer = _clock.periodic(kWatchEveryMs, this, [this] { watch(); });
    // No drop checks ran while hidden, so the picture may be stale. Before the first load this is
    // skipped, as start() does that load.
    if (_loaded)
        spawn(refetch(), this, QStringLiteral("marble world reload"));
}

// Calls made during a load are merged: three of them cause one more pass, not three. Those callers
// return before the fresh data is there, so they must wait for `changed` to see it.
QCoro::Task<> MarbleWorldController::refetch() {
    if (_fetching) {
        _fetchAgain = true;
        co_return;
    }
    StillShown alive(this);
    _fetching = true;
    std::exception_ptr failure;
    try {
        do {
            // Cleared before the request, so a call that arrives while it is under way sets it
            // again and gets its own pass.
            _fetchAgain = false;
            co_await fetch();
        } while (alive && _fetchAgain && !_disposed);
    } catch (...) {
        // Held back until _fetching is reset; with the flag left set, each later call would only
        // ask for another pass that nobody runs.
        failure = std::current_exception();
    }
    if (alive)
        _fetching = false;
    if (failure)
        std::rethrow_exception(failure);
}

QCoro::Task<> MarbleWorldController::fetch() {
    StillShown alive(this);
    try {
        // The map is left out of the request if the last known game's map is cached.
        const bool mapKnown = lastGameId() && maps().contains(*lastGameId());
        WorldSnapshot snapshot = co_await _api.get(!mapKnown);
        // The guess was wrong: a different game is running and its map is not cached. With game A
        // cached and B now running, the first answer has no map, so a second request asks for it.
        if (snapshot.game && !snapshot.map && !maps().contains(snapshot.game->id)) {
            WorldSnapshot withMap = co_await _api.get(true);
            snapshot = std::move(withMap);
        }
        if (!alive || _disposed)
            co_return;
        if (snapshot.game) {
            if (snapshot.map)
                maps()[snapshot.game->id] = snapshot.map;
            lastGameId() = snapshot.game->id;
            // Each snapshot and tick feeds the server clock estimate that serverNow() relies on.
            _serverClock.note(snapshot.game->now);
        }
        _game = std::move(snapshot.game);
        _state = std::move(snapshot.state);
        _me = std::move(snapshot.me);
        _usurper = std::move(snapshot.usurper);
        // Looked up in the cache and not in the snapshot, which carries no map when none was
        // requested.
        const auto cached = _game ? maps().find(_game->id) : maps().end();
        _map = cached == maps().end() ? nullptr : cached->second;
        // Outside a running game the list is empty, which drops the battles that are not already
        // closing.
        syncBattles(_game && _game->running() ? _me.battles : std::vector<WorldBattle>{});
        _lastUpdate = localNow();
        _loaded = true;
        _loadError.reset();
    } catch (const MarbleWorldError& error) {
        // A failed load keeps the previous snapshot and only records the code. Other exceptions
        // pass through to refetch().
        if (!alive || _disposed)
            co_return;
        _loadError = error.code;
    }
    notify();
}

void MarbleWorldController::onTick(const Json& event) {
    // A tick is only a change to a snapshot, so before the first load there is nothing to apply it
    // to.
    if (!_state || !_game)
        return;
    // A tick that does not fit the state is given up for a full load; _lastUpdate stays as it was,
    // so marching armies are not moved on from a wrong base.
    if (!_state->apply(event)) {
        spawn(refetch(), this, QStringLiteral("marble world reload"));
        return;
    }
    if (const std::optional<QDateTime> now = worldTime(worldMember(event, "now")))
        _serverClock.note(*now);
    _lastUpdate = localNow();
    notify();
}

void MarbleWorldController::onEnd(const Json&) {
    _battles.clear();
    spawn(refetch(), this, QStringLiteral("marble world reload"));
    // A repeated end push restarts the wait, so one delayed reload is pending at most.
    cancelTimer(_endTimer);
    _endTimer = _clock.singleShot(kEndReloadMs, this, [this] {
        _endTimer = 0;
        if (!_disposed)
            spawn(refetch(), this, QStringLiteral("marble world reload"));
    });
}

void MarbleWorldController::onEvent(const Json& event) {
    const QString kind = worldStr(worldMember(event, "kind"));
    const qint64 city = worldInt(worldMember(event, "city"), -1);
    const qint64 by = worldInt(worldMember(event, "by"), -1);
    const bool conquered = kind == QLatin1String("conquered");
    if ((conquered || kind == QLatin1String("held")) && city >= 0) {
        // The order of this test matters: remove() runs for "held" too and forgets the muster,
        // while only "conquered" goes on to reload.
        if (_pendingMusters.remove(city) && conquered)
            spawn(refetch(), this, QStringLiteral("marble world reload"));
        _events.push_back({localNow(), by, city, kind});
        // The oldest events go first: the thirteenth pushes out the first.
        if (_events.size() > std::size_t(kMaxEvents))
            _events.erase(_events.begin(), _events.end() - kMaxEvents);
        notify();
    }
    // The index check matters because a missing "by" reads as -1 and would otherwise match a
    // player index of -1.
    if (_me.index >= 0 && by == _me.index && (kind == QLatin1String("knocked_out") || kind == QLatin1String("left")))
        spawn(refetch(), this, QStringLiteral("marble world reload"));
}

// Battles.

bool MarbleWorldController::isMine(const WorldBattle& battle) const {
    return _me.index >= 0 && (battle.attacker.player == _me.index || battle.defender.player == _me.index);
}

// The same battle can come from a snapshot and from a push; callers test this before adding, so an
// id is queued once.
bool MarbleWorldController::hasBattle(qint64 id) const {
    return std::any_of(_battles.begin(), _battles.end(), [id](const auto& live) { return live->battle().battleId == id; });
}

// The front battle is the one shown, so the order decides what the player sees. Equal start times
// keep their order of arrival.
void MarbleWorldController::sortBattles() {
    std::stable_sort(_battles.begin(), _battles.end(),
                     [](const auto& a, const auto& b) { return a->battle().startedAt < b->battle().startedAt; });
}

// Battles the snapshot no longer lists are removed, except closing ones, whose ending is still to
// be shown. Those already queued are left untouched, so their playback does not start over.
void MarbleWorldController::syncBattles(const std::vector<WorldBattle>& battles) {
    std::erase_if(_battles, [&](const auto& live) {
        const bool listed = std::any_of(battles.begin(), battles.end(),
                                        [&](const WorldBattle& b) { return b.battleId == live->battle().battleId; });
        return !listed && !live->closingFrom();
    });
    for (const WorldBattle& battle : battles) {
        if (isMine(battle) && !hasBattle(battle.battleId))
            _battles.push_back(std::make_unique<WorldLiveBattle>(battle));
    }
    sortBattles();
}

void MarbleWorldController::onBattleStart(const Json& event) {
    const std::optional<WorldBattle> battle = WorldBattle::fromJson(event);
    if (!battle || !isMine(*battle) || hasBattle(battle->battleId))
        return;
    _battles.push_back(std::make_unique<WorldLiveBattle>(*battle));
    sortBattles();
    notify();
}

void MarbleWorldController::onBattleEnd(const Json& event) {
    const qint64 id = worldInt(worldMember(event, "battleId"), -1);
    const auto found = std::find_if(_battles.begin(), _battles.end(),
                                    [id](const auto& live) { return live->battle().battleId == id; });
    // An unknown id is ignored: the battle may be another player's or already gone.
    if (found == _battles.end())
        return;
    // The battle stays in the queue with its verdict, and stepBattles() removes it later. A
    // survivor count that is not a whole number is taken as 0.
    const Json& survivors = worldMember(event, "survivors");
    (*found)->end(localNow(), worldFlag(worldMember(event, "attackerWon")), worldFlag(worldMember(event, "cancelled")),
                  isWorldWholeNumber(survivors) ? worldInt(survivors) : 0);
    notify();
}

// The queue owns the battle, so the pointer must not be kept across stepBattles() or a reload.
WorldLiveBattle* MarbleWorldController::shownBattle() const {
    return _battles.empty() ? nullptr : _battles.front().get();
}

// Battles waiting behind the shown one: three queued give 2, and an empty queue gives 0 and not
// -1.
int MarbleWorldController::battlesQueued() const { return std::max(0, int(_battles.size()) - 1); }

const WorldPlayer* MarbleWorldController::battlePlayer(qint64 index) const {
    return _state ? _state->player(index) : nullptr;
}

void MarbleWorldController::stepBattles() {
    if (_battles.empty())
        return;
    const QDateTime local = localNow();
    const QDateTime server = serverNow();
    bool changedAny = false;
    if (!_game || !_game->running()) {
        _battles.clear();
        changedAny = true;
    }
    if (!_battles.empty()) {
        WorldLiveBattle& first = *_battles.front();
        if (!first.shownAt)
            first.shownAt = local;
        // Playback follows the server's clock and not the time of receipt: a battle that began 12
        // s ago is played straight to second 12.
        first.playTo(secondsBetween(first.battle().startedAt, server));
    }
    // Taken before the erase, so just the battle that was in front on entry can finish closing in
    // this step.
    const WorldLiveBattle* first = shownBattle();
    const std::size_t before = _battles.size();
    std::erase_if(_battles, [&](const auto& live) {
        const std::optional<QDateTime> closing = live->closingFrom();
        // Two ways out: without a verdict, 5 s after the planned end by server time; with one, 2.5
        // s after closing began by local time, and only from the front. A battle that ends while
        // waiting therefore stays queued.
        if (!closing)
            return live->battle().endsAt().addMSecs(kUnverdictedGraceMs) < server;
        return live.get() == first && closing->msecsTo(local) >= kClosingMs;
    });
    changedAny = changedAny || _battles.size() != before;
    if (changedAny)
        notify();
}

// Drops, volleys and marching armies.

void MarbleWorldController::onDrop(const Json& event) {
    const Json& slot = worldMember(event, "slot");
    const Json& number = worldMember(event, "number");
    if (!isWorldWholeNumber(slot) || !isWorldWholeNumber(number) || worldInt(slot) < 0 ||
        worldInt(slot) >= qint64(_me.slotRow.size()))
        return;
    const QDateTime at = worldTime(worldMember(event, "at")).value_or(serverNow());
    // Read before _lastDrop is replaced, so the roll starts from the number now on screen, even in
    // the middle of the previous roll.
    const qint64 from = shownNumber();
    _lastDrop = Drop{localNow(), from, worldInt(number), int(worldInt(slot))};
    // Seeded from the server's time and the player's index, so the same drop gives the same seed
    // whenever it is received.
    _dropPath = WorldDropPath::to(_lastDrop->slot, WorldDropPath::seedFor(timePoint(at), _me.index), startX(_me.index));
    // The next drop is counted from the server's time of this one, so delay on the way does not
    // add up. _me has the new number at once, while shownNumber() holds it back until the marble
    // lands.
    _me = _me.withNumber(std::max<qint64>(_lastDrop->number, 1),
                         at.addSecs(std::chrono::duration_cast<std::chrono::seconds>(_me.dropEvery).count()));
    notify();
}

void MarbleWorldController::onVolley(const Json& event) {
    const std::optional<QDateTime> at = worldTime(worldMember(event, "at"));
    if (!at || !_state)
        return;
    const qint64 atMs = at->toMSecsSinceEpoch();
    // One coin per row of pegs: 5 slots need 4 draws.
    const int draws = int(_me.slotRow.size()) - 1;
    std::vector<std::pair<qint64, int>> picks;
    for (const Json& entry : worldList(worldMember(event, "players"))) {
        // The player's own marble is skipped because onDrop() animates it.
        const qint64 index = worldInt(entry, -1);
        if (!isWorldWholeNumber(entry) || index == _me.index || index < 0 || index >= qint64(_state->players.size()))
            continue;
        // Slots are worked out here from the volley's time and the player's index, so the same
        // push gives the same slots again.
        BoardRandom coins(std::uint64_t((atMs + index * kPlayerSeedStep) ^ kMurmurMix));
        // The slot is the number of false draws, from 0 to `draws`, so it stays inside the row.
        // True, false, false, true gives slot 2.
        int zeros = 0;
        for (int i = 0; i < draws; ++i)
            zeros += coins.nextBool() ? 0 : 1;
        picks.emplace_back(index, zeros);
    }
    const auto mate = [&](qint64 index) {
        return _me.joined && _me.clanServerId && _state->clanOf(index) == *_me.clanServerId;
    };
    // Clan mates go first so that the cap of 24 cuts others before them; within each group the
    // push's order stays.
    std::stable_partition(picks.begin(), picks.end(), [&](const auto& pick) { return mate(pick.first); });
    Volley volley{localNow(), {}};
    for (const auto& [index, slot] : picks) {
        if (volley.drops.size() >= std::size_t(kMaxVolley))
            break;
        volley.drops.push_back({WorldDropPath::to(slot, atMs + index * kPlayerSeedStep, startX(index)), index, slot});
    }
    _volley = std::move(volley);
    notify();
}

Micros MarbleWorldController::fallTime() const { return _dropPath ? fallOf(*_dropPath) : Micros(0); }

std::optional<Micros> MarbleWorldController::dropAge() const {
    if (!_lastDrop)
        return std::nullopt;
    return Micros(milliseconds(_lastDrop->at.msecsTo(localNow())));
}

// A path of 90 points shows for 1.5 s of fall and 2.2 s of highlight, 3.7 s in all.
bool MarbleWorldController::dropShowing() const {
    const std::optional<Micros> age = dropAge();
    return age && *age < fallTime() + Micros(std::llround(kDropHighlightSeconds * 1e6));
}

// Stays 0 during the fall, then climbs to 1 over 0.7 s.
double MarbleWorldController::rollProgress() const {
    const std::optional<Micros> age = dropAge();
    if (!age || *age < fallTime())
        return 0;
    return std::clamp(double((*age - fallTime()).count()) / (kRollSeconds * 1e6), 0.0, 1.0);
}

qint64 MarbleWorldController::shownNumber() const {
    const std::optional<Micros> age = dropAge();
    if (!age)
        return _me.number;
    if (*age < fallTime())
        return _lastDrop->from;
    const double t = rollProgress();
    // Once the roll is over the player record counts and not the drop, since an order or a load
    // may have changed the number since.
    if (t >= 1)
        return _me.number;
    // Fast at first and slow at the end. From 10 to 20 at t = 0.5, eased is 1 - 0.125 = 0.875, so
    // 18.75 is shown as 19.
    const double eased = 1 - std::pow(1 - t, 3);
    return qint64(std::round(double(_lastDrop->from) + double(_lastDrop->number - _lastDrop->from) * eased));
}

bool MarbleWorldController::volleyShowing() const {
    if (!_volley)
        return false;
    const double age = secondsBetween(_volley->at, localNow());
    // Paths differ in length, so the longest one decides when the volley is over.
    return std::any_of(_volley->drops.begin(), _volley->drops.end(), [age](const VolleyDrop& drop) {
        return age < double(drop.path.points().size()) / 60 + kVolleyLingerSeconds;
    });
}

bool MarbleWorldController::marching() const {
    return _state && !_state->armies.empty() && _game && _game->running() &&
           _lastUpdate.msecsTo(localNow()) <= kMarchExtrapolateMs;
}

double MarbleWorldController::armyProgress(const WorldArmy& army) const {
    const WorldRoad* road = _map ? _map->road(army.from, army.to) : nullptr;
    if (!road || road->length <= 0)
        return army.progress;
    // Armies are moved on between ticks for 2 s at most, the same span as kMarchExtrapolateMs;
    // change both together, or marching() and the motion disagree. On a road of length 5, progress
    // 0.4 becomes 0.41 after 1 s.
    const double elapsed = std::clamp(double(_lastUpdate.msecsTo(localNow())) / 1000, 0.0, 2.0);
    return std::min(1.0, army.progress + elapsed * kMarchCellsPerSecond / road->length);
}

// Guards against a lost drop push: if nextDropAt passes and no push moves it, the snapshot is
// loaded.
void MarbleWorldController::armDropCheck() {
    const bool applies = !_disposed && _visible && _loaded && _me.joined && _game && _game->running() && _me.nextDropAt;
    if (!applies) {
        cancelTimer(_dropTimer);
        _dropTimerTarget.reset();
        return;
    }
    // notify() comes here on each change. Restarting the timer for an unchanged target would put
    // off an overdue check again and again.
    if (_dropTimer && _dropTimerTarget == _me.nextDropAt)
        return;
    cancelTimer(_dropTimer);
    _dropTimerTarget = _me.nextDropAt;
    // A drop due in 20 s is checked in 25 s, one 3 s late in 2 s, and one 10 s late after the 15 s
    // of kDropFallbackMs.
    const qint64 delay = serverNow().msecsTo(_me.nextDropAt->addMSecs(kDropGraceMs));
    _dropTimer = _clock.singleShot(delay > 0 ? delay : kDropFallbackMs, this, [this] {
        _dropTimer = 0;
        // Forgotten so that the reload's notify() can arm a new check even if nextDropAt is still
        // the same.
        _dropTimerTarget.reset();
        if (!_disposed && _visible)
            spawn(refetch(), this, QStringLiteral("marble world reload"));
    });
}

// Orders.

bool MarbleWorldController::canAct() const { return _me.joined && _game && _game->running() && !_acting; }

// No timer clears the error; it expires when asked for, so a screen that does not ask again goes
// on showing it.
std::optional<QString> MarbleWorldController::shownError() const {
    if (!_actionError || !_actionErrorAt || _actionErrorAt->msecsTo(localNow()) >= kErrorShownMs)
        return std::nullopt;
    return _actionError;
}

void MarbleWorldController::dismissError() {
    _actionError.reset();
    notify();
}

// The result gets plain pointers that keep neither state nor map alive, so use it at once and do
// not store it.
WorldRoutes MarbleWorldController::routes() const { return WorldRoutes(_state.get(), _map.get(), _me, canAct()); }

QCoro::Task<bool> MarbleWorldController::act(Order order) {
    StillShown alive(this);
    // One order at a time; another one given meanwhile goes out after it.
    while (_acting) {
        // One signal wakes all waiting orders, so each tests _acting again; the first to resume
        // takes the turn and the others wait on.
        co_await qCoro(this, &MarbleWorldController::actionFinished);
        if (!alive)
            co_return false;
    }
    _acting = true;
    _actionError.reset();
    notify();
    std::optional<QString> refusal;
    std::exception_ptr failure;
    try {
        WorldMe me = co_await order(_api);
        // The answer replaces the whole player record, so the effect shows without a reload.
        if (alive)
            _me = std::move(me);
    } catch (const MarbleWorldError& error) {
        refusal = error.code;
    } catch (...) {
        failure = std::current_exception();
    }
    if (!alive)
        co_return false;
    if (refusal) {
        _actionError = refusal;
        _actionErrorAt = localNow();
        // Other refusals suggest that the order was built on an outdated picture, so it is loaded
        // again. These two say nothing about the game.
        if (*refusal != QLatin1String("rate_limited") && *refusal != QLatin1String("failed"))
            spawn(refetch(), this, QStringLiteral("marble world reload"));
    }
    // Lowered before the signal, because waiting orders test it as they wake, and before the
    // rethrow, or an unexpected exception would block further orders.
    _acting = false;
    notify();
    emit actionFinished();
    if (failure)
        std::rethrow_exception(failure);
    co_return !refusal;
}

QCoro::Task<> MarbleWorldController::join() {
    StillShown alive(this);
    const bool done = co_await act([](const CoreMarbleWorldApi& api) { return api.join(); });
    // The order's answer covers only the player's record; the rest of the picture comes from this
    // load.
    if (done && alive)
        co_await refetch();
}

QCoro::Task<> MarbleWorldController::leave() {
    StillShown alive(this);
    const bool done = co_await act([](const CoreMarbleWorldApi& api) { return api.leave(); });
    if (done && alive)
        co_await refetch();
}

QCoro::Task<> MarbleWorldController::move(qint64 from, qint64 to, std::optional<qint64> count) {
    Order order = [from, to, count](const CoreMarbleWorldApi& api) { return api.move(from, to, count); };
    // The result is dropped because a refusal reaches the screen through shownError().
    co_await act(std::move(order));
}

QCoro::Task<> MarbleWorldController::attack(qint64 from, qint64 to, std::optional<qint64> count) {
    Order order = [from, to, count](const CoreMarbleWorldApi& api) { return api.attack(from, to, count); };
    co_await act(std::move(order));
}

QCoro::Task<> MarbleWorldController::muster(qint64 city, std::optional<qint64> count) {
    // Read before the order goes out, as a tick may change the city while the order waits or
    // travels. The bounds test covers an index the state does not have.
    const bool wasBesieged = _state && city >= 0 && std::size_t(city) < _state->cities.size() &&
                             _state->cities[std::size_t(city)].besieged;
    StillShown alive(this);
    Order order = [city, count](const CoreMarbleWorldApi& api) { return api.muster(city, count); };
    const bool done = co_await act(std::move(order));
    // Remembered for onEvent(), which reloads once this city is reported as conquered.
    if (done && alive && wasBesieged)
        _pendingMusters.insert(city);
}

} // namespace belmiq
