/*
 * Holds the user's friends, incoming and outgoing requests and blocked people, and answers one
 * FriendState per user. fetch and refreshBlocked fill the lists, reindex folds them into _byUser,
 * and _optimistic lies over that index while a change is on its way to the server. A change shows
 * its expected result there first, then calls the service, and a forced refresh brings the
 * server's lists. Socket events, reconnects and sign-ins lead to the same refresh. A reset raises
 * _generation, and a load that began under an older number throws its lists away.
 */
#include "core/services/friend_store.h"

#include "core/api/api_config.h"
#include "core/api/token_manager.h"
#include "core/api/ws_client.h"
#include "core/config/app_mode_controller.h"
#include "core/services/friend_service.h"
#include "core/utils/clock.h"
#include "core/utils/spawn.h"

namespace belmiq {

FriendStore& FriendStore::instance() {
    static FriendStore process(FriendService::instance(), ApiConfig::instance(), TokenManager::instance());
    process.useSession(TokenManager::instance());
    return process;
}

FriendStore::FriendStore(FriendService& service, ApiConfig& endpoints, TokenManager& session, QObject* parent)
    : QObject(parent), _service(service), _endpoints(endpoints), _session(this, [this](TokenManager&, AuthStatus status) {
          if (status == AuthStatus::authenticated)
              spawn(refresh(true), this, QStringLiteral("refreshing friends"));
          else
              reset();
      }) {
    _session.use(session);
}

void FriendStore::useSession(TokenManager& session) {
    if (_session.use(session))
        reset();
}

std::optional<QString> FriendStore::currentUserId() const {
    const TokenManager* session = _session.session();
    return session ? session->currentUserId() : std::nullopt;
}

bool FriendStore::canLoad() const {
    return !AppModeController::isRivovur() && currentUserId().has_value();
}

// Called by loads and changes alike, and does its work once. The socket may not exist yet at the
// first call, so the two halves have separate flags and the socket half is tried again on later
// calls until there is one.
void FriendStore::ensureWired() {
    WsClient* socket = _endpoints.coreWs();
    if (!_socketWired && !AppModeController::isRivovur() && socket) {
        _socketWired = true;
        for (const char* type : {"friend_request", "friend_accepted", "friend_removed"})
            connect(socket->on(QString::fromLatin1(type)), &WsEventChannel::event, this,
                    [this](const Json&) { spawn(refresh(true), this, QStringLiteral("refreshing friends")); });
        connect(socket, &WsClient::connectionStateChanged, this, [this](WsConnectionState state) {
            // A reconnect reloads, since events may have been missed while the connection was
            // down; before the first load there is nothing to bring up to date.
            if (state == WsConnectionState::connected && _loaded)
                spawn(refresh(true), this, QStringLiteral("refreshing friends"));
        });
    }
    if (!_sessionWired) {
        _sessionWired = true;
        if (AppModeController::isRivovur())
            return;
        _session.listen();
        connect(&AppModeController::instance(), &AppModeController::notifiedModeChanged, this, [this] { reset(); });
    }
}

QString FriendStore::otherIdOf(const Friend& row) const {
    return row.otherPartyId(currentUserId().value_or(QString()));
}

void FriendStore::reindex() {
    _byUser.clear();
    // Later lists win: blocked beats friends beats an incoming request beats an outgoing one.
    const std::pair<const QList<Friend>*, FriendState> lists[] = {{&_outgoing, FriendState::pendingOut},
                                                                   {&_incoming, FriendState::pendingIn},
                                                                   {&_friends, FriendState::friends},
                                                                   {&_blocked, FriendState::blocked}};
    for (const auto& [rows, state] : lists)
        for (const Friend& row : *rows)
            _byUser.insert(otherIdOf(row), state);
}

QCoro::Task<> FriendStore::ensureLoaded() {
    if (!_loaded) {
        QCoro::Task<> loading = refresh();
        co_await std::move(loading);
        co_return;
    }
    ensureWired();
}

// One run at a time: a call that finds one going waits for it instead of starting another. If that
// call is forced, the lists under way may predate its change, so _pendingForced asks for one more
// run afterwards; three forced calls during a run still add a single run.
QCoro::Task<> FriendStore::refresh(bool force) {
    ensureWired();
    if (!canLoad())
        co_return;
    if (_refreshing) {
        if (force)
            _pendingForced = true;
        const std::shared_ptr<Completion> running = _refreshing;
        co_await running->wait();
        co_return;
    }
    // Unforced calls within kFreshMs of the last complete load do nothing. After a load with a
    // failed list _lastCompleteMs is empty, so the next unforced call loads again.
    if (!force && _lastCompleteMs && Clock::instance().monotonicMs() - *_lastCompleteMs < kFreshMs)
        co_return;
    const auto done = std::make_shared<Completion>();
    _refreshing = done;
    spawn(runRefresh(done), this, QStringLiteral("refreshing friends"));
    // Waits through the local pointer, since the run may end and clear _refreshing before spawn
    // returns.
    co_await done->wait();
}

QCoro::Task<> FriendStore::runRefresh(std::shared_ptr<Completion> done) {
    StillShown alive(this);
    QCoro::Task<> fetching = fetch();
    co_await std::move(fetching);
    if (!alive)
        co_return;
    // After a reset _refreshing may already belong to a newer run, which must stay registered. The
    // clearing comes before complete, so that a resumed waiter that refreshes again starts a new
    // run instead of joining the ended one.
    if (_refreshing == done)
        _refreshing.reset();
    done->complete();
    if (_pendingForced) {
        _pendingForced = false;
        spawn(refresh(true), this, QStringLiteral("refreshing friends"));
    }
}

QCoro::Task<> FriendStore::fetch() {
    const quint64 generation = _generation;
    StillShown alive(this);
    // QCoro tasks start when they are created, so the three requests run side by side and the
    // awaits below only collect them.
    QCoro::Task<std::optional<QList<Friend>>> friendsTask = _service.fetchFriends();
    QCoro::Task<std::optional<QList<Friend>>> incomingTask = _service.fetchFriendRequests();
    QCoro::Task<std::optional<QList<Friend>>> outgoingTask = _service.fetchOutgoingRequests();
    const std::optional<QList<Friend>> friends = co_await std::move(friendsTask);
    const std::optional<QList<Friend>> incoming = co_await std::move(incomingTask);
    const std::optional<QList<Friend>> outgoing = co_await std::move(outgoingTask);
    if (!alive || generation != _generation)
        co_return; // a reset happened: these lists belong to the session before it
    // Each list is taken by itself: if only the outgoing request fails, friends and incoming are
    // new while _outgoing keeps its earlier rows.
    if (friends)
        _friends = *friends;
    if (incoming)
        _incoming = *incoming;
    if (outgoing)
        _outgoing = *outgoing;
    _loaded = true;
    if (friends && incoming && outgoing)
        _lastCompleteMs = Clock::instance().monotonicMs();
    else
        _lastCompleteMs.reset();
    reindex();
    notify();
}

void FriendStore::reset() {
    ++_generation;
    // Dropping the pointer does not strand those waiting: the old run holds its own Completion and
    // still completes it.
    _refreshing.reset();
    _blockedLoading.reset();
    _friends.clear();
    _incoming.clear();
    _outgoing.clear();
    _blocked.clear();
    _byUser.clear();
    _optimistic.clear();
    _loaded = false;
    _blockedLoaded = false;
    _lastCompleteMs.reset();
    _pendingForced = false;
    notify();
}

QCoro::Task<> FriendStore::ensureBlockedLoaded() {
    if (_blockedLoaded || !canLoad())
        co_return;
    // Taken before the load starts: a load that fails at once has ended before spawn returns.
    std::shared_ptr<Completion> loading = _blockedLoading;
    if (!loading) {
        loading = std::make_shared<Completion>();
        _blockedLoading = loading;
        spawn(runBlockedLoad(loading), this, QStringLiteral("loading blocked people"));
    }
    co_await loading->wait();
}

QCoro::Task<> FriendStore::runBlockedLoad(std::shared_ptr<Completion> done) {
    StillShown alive(this);
    QCoro::Task<> loading = refreshBlocked();
    co_await std::move(loading);
    if (!alive)
        co_return;
    if (_blockedLoading == done)
        _blockedLoading.reset();
    done->complete();
}

QCoro::Task<> FriendStore::refreshBlocked() {
    ensureWired();
    if (AppModeController::isRivovur())
        co_return;
    const quint64 generation = _generation;
    QCoro::Task<QList<Friend>> loading = _service.loadBlocked();
    StillShown alive(this);
    QList<Friend> blocked = co_await std::move(loading);
    if (!alive || generation != _generation)
        co_return; // the same guard as the main lists: it may be the previous account's
    _blocked = std::move(blocked);
    _blockedLoaded = true;
    reindex();
    notify();
}

FriendState FriendStore::stateOf(const QString& userId) const {
    if (const auto override = _optimistic.constFind(userId); override != _optimistic.cend())
        return *override;
    return _byUser.value(userId, FriendState::none);
}

Person FriendStore::decorate(const Person& person) const {
    // Nothing known yet differs from no friendship: until the first load, a person without an
    // entry keeps the state they came with. Once loaded, a user in no list becomes none, so a
    // person who arrived as friends is copied with none.
    std::optional<FriendState> state;
    if (const auto override = _optimistic.constFind(person.id); override != _optimistic.cend())
        state = *override;
    else if (const auto indexed = _byUser.constFind(person.id); indexed != _byUser.cend())
        state = *indexed;
    else if (_loaded)
        state = FriendState::none;
    if (!state || *state == person.friendState)
        return person;
    return person.copyWith(*state);
}

std::optional<Friend> FriendStore::incomingFrom(const QString& userId) const {
    for (const Friend& row : _incoming)
        if (otherIdOf(row) == userId)
            return row;
    return std::nullopt;
}

std::optional<Friend> FriendStore::outgoingTo(const QString& userId) const {
    for (const Friend& row : _outgoing)
        if (otherIdOf(row) == userId)
            return row;
    return std::nullopt;
}

std::optional<QString> FriendStore::partyOf(const QString& requestId) const {
    for (const QList<Friend>* rows : {&_incoming, &_outgoing})
        for (const Friend& row : *rows)
            if (row.id == requestId)
                return otherIdOf(row);
    return std::nullopt;
}

void FriendStore::dropRowsOf(QList<Friend>& rows, const QString& userId) const {
    rows.removeIf([&](const Friend& row) { return otherIdOf(row) == userId; });
}

QCoro::Task<> FriendStore::awaitForcedRefresh() {
    QCoro::Task<> refreshing = refresh(true);
    co_await std::move(refreshing);
}

QCoro::Task<bool> FriendStore::write(QString requestId, FriendState state, Call call) {
    ensureWired();
    FriendService& service = _service; // taken at once: under UBSan g++ 12 misreads `this` here later
    // Looked up before the first await, since a refresh may remove the request's row. An unknown
    // id is still sent, only without an override.
    const std::optional<QString> party = partyOf(requestId);
    if (party) {
        _optimistic.insert(*party, state);
        notify();
    }
    QCoro::Task<bool> sending = (service.*call)(requestId);
    const bool ok = co_await std::move(sending);
    // A failed change loses its override at once; a successful one keeps it until the awaited
    // refresh is over, so the old state does not show in between.
    if (!ok && party)
        _optimistic.remove(*party);
    co_await awaitForcedRefresh();
    if (party)
        _optimistic.remove(*party);
    notify();
    co_return ok;
}

QCoro::Task<bool> FriendStore::accept(QString requestId) {
    return write(std::move(requestId), FriendState::friends, &FriendService::acceptFriendRequest);
}

QCoro::Task<bool> FriendStore::decline(QString requestId) {
    return write(std::move(requestId), FriendState::none, &FriendService::rejectFriendRequest);
}

QCoro::Task<bool> FriendStore::cancel(QString requestId) {
    return write(std::move(requestId), FriendState::none, &FriendService::cancelRequest);
}

QCoro::Task<std::optional<ApiException>> FriendStore::sendRequest(QString username, QString userId) {
    ensureWired();
    _optimistic.insert(userId, FriendState::pendingOut);
    notify();
    QCoro::Task<std::optional<ApiException>> sending = _service.sendFriendRequest(username);
    std::optional<ApiException> refusal = co_await std::move(sending);
    // After a refusal there is no refresh: removing the override lets the earlier indexed state
    // show again.
    if (!refusal)
        co_await awaitForcedRefresh();
    _optimistic.remove(userId);
    notify();
    co_return refusal;
}

QCoro::Task<bool> FriendStore::remove(QString userId) {
    ensureWired();
    // The copy is for a failure. The index is left alone, as the override already hides its
    // friends entry until the refresh rebuilds it.
    const QList<Friend> kept = _friends;
    _optimistic.insert(userId, FriendState::none);
    dropRowsOf(_friends, userId);
    notify();
    QCoro::Task<bool> sending = _service.removeFriend(userId);
    const bool ok = co_await std::move(sending);
    if (!ok) {
        _optimistic.remove(userId);
        _friends = kept;
        notify(); // the friend shows again before the refresh
    }
    co_await awaitForcedRefresh();
    _optimistic.remove(userId);
    notify();
    co_return ok;
}

QCoro::Task<bool> FriendStore::block(QString userId) {
    ensureWired();
    _optimistic.insert(userId, FriendState::blocked);
    dropRowsOf(_friends, userId);
    dropRowsOf(_incoming, userId);
    notify();
    QCoro::Task<bool> sending = _service.blockUser(userId);
    const bool ok = co_await std::move(sending);
    if (!ok)
        _optimistic.remove(userId);
    co_await awaitForcedRefresh();
    if (ok) {
        // Stays until a reset or an unblock, so the user reads blocked before the list reloads.
        _optimistic.insert(userId, FriendState::blocked);
        // The main refresh leaves _blocked alone, so the new row needs this load of its own, and
        // nothing here waits for it.
        spawn(refreshBlocked(), this, QStringLiteral("loading blocked people"));
    } else {
        _optimistic.remove(userId);
    }
    notify();
    co_return ok;
}

QCoro::Task<bool> FriendStore::unblock(QString userId) {
    ensureWired();
    // Also replaces the lasting blocked override that block may have left.
    _optimistic.insert(userId, FriendState::none);
    dropRowsOf(_blocked, userId);
    // The forced refresh below does not reload the blocked list, so the row must leave _blocked
    // and the index here; otherwise the user would read blocked again once the override goes.
    reindex();
    notify();
    QCoro::Task<bool> sending = _service.unblockUser(userId);
    const bool ok = co_await std::move(sending);
    // The dropped row is not put back after a failure; this override stands in for it and, unlike
    // the one after a success, stays.
    if (!ok)
        _optimistic.insert(userId, FriendState::blocked);
    co_await awaitForcedRefresh();
    if (ok)
        _optimistic.remove(userId);
    notify();
    co_return ok;
}

} // namespace belmiq
