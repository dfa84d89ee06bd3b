#pragma once

#include "core/api/api_exception.h"
#include "core/api/followed_session.h"
#include "core/models/friend.h"
#include "core/models/person.h"
#include "core/utils/completion.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace belmiq {

class ApiConfig;
class FriendService;
class TokenManager;

// The signed-in user's friend graph as every view reads it: friends, requests both ways and
// blocked people, a friend state per user, and optimistic overrides that show a change while
// its request runs. Follows the core socket's friend events, reconnects, sign-in and sign-out
// and app mode changes once first used. Core only: in self-hosted mode nothing loads.
class FriendStore : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kFreshMs = 20'000;

    // Over the process's friend service and endpoints and the session installed at each use.
    static FriendStore& instance();
    FriendStore(FriendService& service, ApiConfig& endpoints, TokenManager& session, QObject* parent = nullptr);
    // The graph read is `session`'s from now on; another session than before starts empty.
    void useSession(TokenManager& session);

    const QList<Friend>& friends() const { return _friends; }
    const QList<Friend>& incoming() const { return _incoming; }
    const QList<Friend>& outgoing() const { return _outgoing; }
    const QList<Friend>& blocked() const { return _blocked; }
    bool isLoaded() const { return _loaded; }
    bool isBlockedLoaded() const { return _blockedLoaded; }
    int incomingCount() const { return int(_incoming.size()); }

    // Loads the lists when they never loaded; else only starts following the events.
    QCoro::Task<> ensureLoaded();
    // Within 20 s of a complete fetch nothing happens unless forced; a forced request during a
    // refresh runs one more refresh after it.
    QCoro::Task<> refresh(bool force = false);
    void reset();
    QCoro::Task<> ensureBlockedLoaded();
    QCoro::Task<> refreshBlocked();

    FriendState stateOf(const QString& userId) const;
    Person decorate(const Person& person) const;
    std::optional<Friend> incomingFrom(const QString& userId) const;
    std::optional<Friend> outgoingTo(const QString& userId) const;

    QCoro::Task<std::optional<ApiException>> sendRequest(QString username, QString userId);
    QCoro::Task<bool> accept(QString requestId);
    QCoro::Task<bool> decline(QString requestId);
    QCoro::Task<bool> cancel(QString requestId);
    QCoro::Task<bool> remove(QString userId);
    QCoro::Task<bool> block(QString userId);
    QCoro::Task<bool> unblock(QString userId);

signals:
    void changed();

private:
    using Call = QCoro::Task<bool> (FriendService::*)(QString);

    void ensureWired();
    bool canLoad() const;
    std::optional<QString> currentUserId() const;
    QString otherIdOf(const Friend& row) const;
    std::optional<QString> partyOf(const QString& requestId) const;
    void dropRowsOf(QList<Friend>& rows, const QString& userId) const;
    void reindex();
    void notify() { emit changed(); }
    QCoro::Task<> runRefresh(std::shared_ptr<Completion> done);
    QCoro::Task<> fetch();
    QCoro::Task<> runBlockedLoad(std::shared_ptr<Completion> done);
    QCoro::Task<> awaitForcedRefresh();
    QCoro::Task<bool> write(QString requestId, FriendState state, Call call);

    FriendService& _service;
    ApiConfig& _endpoints;
    QList<Friend> _friends;
    QList<Friend> _incoming;
    QList<Friend> _outgoing;
    QList<Friend> _blocked;
    QHash<QString, FriendState> _byUser;
    QHash<QString, FriendState> _optimistic;
    bool _loaded = false;
    bool _blockedLoaded = false;
    // Raised by every reset: answers that arrive after one belong to the previous account.
    quint64 _generation = 0;
    std::optional<qint64> _lastCompleteMs;
    std::shared_ptr<Completion> _refreshing;
    bool _pendingForced = false;
    std::shared_ptr<Completion> _blockedLoading;
    bool _socketWired = false;
    bool _sessionWired = false;
    FollowedSession _session;
};

} // namespace belmiq
