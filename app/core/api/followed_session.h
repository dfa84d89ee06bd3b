#pragma once

#include "core/api/token_manager.h"

#include <QMetaObject>
#include <QObject>
#include <QPointer>

#include <functional>
#include <utility>

namespace belmiq {

// The session whose sign-ins and sign-outs a store made once per process hears. The app keeps one
// session for its whole life, but a store must never read or keep hearing one that was replaced or
// destroyed since: each use() moves it to the session given, and says when that replaced another,
// so the store can forget what belonged to that one.
class FollowedSession {
public:
    using Listener = std::function<void(TokenManager& session, AuthStatus status)>;

    FollowedSession(QObject* receiver, Listener listener) : _receiver(receiver), _listener(std::move(listener)) {}
    ~FollowedSession() { QObject::disconnect(_connection); }
    FollowedSession(const FollowedSession&) = delete;
    FollowedSession& operator=(const FollowedSession&) = delete;

    // True when `session` replaces one used before; using the same one again changes nothing.
    bool use(TokenManager& session) {
        if (_used && _session == &session)
            return false;
        const bool replaced = _used;
        _used = true;
        _session = &session;
        if (_listening)
            hear();
        return replaced;
    }
    // Hears the used session from now on, and every session used after it.
    void listen() {
        if (_listening)
            return;
        _listening = true;
        hear();
    }
    // None once the used session was destroyed.
    TokenManager* session() const { return _session; }

private:
    void hear() {
        QObject::disconnect(_connection);
        if (!_session)
            return;
        TokenManager* session = _session;
        _connection = QObject::connect(session, &TokenManager::authStateChanged, _receiver,
                                       [this, session](AuthStatus status) { _listener(*session, status); });
    }

    QObject* _receiver;
    Listener _listener;
    QPointer<TokenManager> _session;
    QMetaObject::Connection _connection;
    bool _used = false;
    bool _listening = false;
};

// A followed session for a store that keeps only what the signed-in account saw: `forget` runs on
// every sign-out and when another session replaces the one followed.
class ForgettingSession {
public:
    ForgettingSession(QObject* receiver, std::function<void()> forget)
        : _forget(std::move(forget))
        , _session(receiver, [this](TokenManager&, AuthStatus status) {
            if (status != AuthStatus::authenticated)
                _forget();
        }) {}

    void follow(TokenManager& session) {
        if (_session.use(session))
            _forget();
        _session.listen();
    }

private:
    std::function<void()> _forget;
    FollowedSession _session;
};

} // namespace belmiq
