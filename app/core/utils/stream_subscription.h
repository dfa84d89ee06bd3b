#pragma once

#include <QObject>
#include <QPointer>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <tuple>
#include <utility>
#include <vector>

namespace belmiq {

// One listener on a broadcast stream (a Qt signal). Copies share the same subscription.
// While paused, events are kept and delivered in order on the last resume; a cancelled
// subscription delivers nothing more, buffered events included. Dropping the handle does
// not cancel: the subscription ends with cancel() or with the listener's context.
class StreamSubscription {
public:
    struct State;

    StreamSubscription() = default;
    explicit StreamSubscription(std::shared_ptr<State> state) : _state(std::move(state)) {}

    void cancel();
    // Pauses nest: each pause() needs its resume().
    void pause();
    // Pauses until `resumeSignal` completes, then resumes once.
    void pause(QCoro::Task<> resumeSignal);
    void resume();
    bool isPaused() const;
    bool isCancelled() const;

private:
    std::shared_ptr<State> _state;
};

struct StreamSubscription::State {
    QMetaObject::Connection connection;
    // Events buffered while paused must not reach a listener whose context is gone. Watched
    // through a guard rather than a connection to its destroyed signal, which would stay on a
    // long-lived context after every cancel, one more for each subscription it ever made.
    QPointer<QObject> context;
    bool cancelled = false;
    int pauses = 0;
    std::vector<std::function<void()>> buffered;

    bool ended() const { return cancelled || !context; }
    void deliver(std::function<void()> event);
};

// Listens to `signal` of `sender` while `context` lives, through a pausable subscription:
//   auto subscription = listen(socket, &WsClient::event, this, [this](const Json& event) { ... });
template <typename Sender, typename Signal, typename Listener>
StreamSubscription listen(Sender* sender, Signal signal, QObject* context, Listener listener) {
    auto state = std::make_shared<StreamSubscription::State>();
    state->context = context;
    state->connection = QObject::connect(
        sender, signal, context,
        [state, listener = std::make_shared<Listener>(std::move(listener))](const auto&... args) {
            state->deliver([listener, event = std::make_tuple(args...)] { std::apply(*listener, event); });
        });
    return StreamSubscription(std::move(state));
}

} // namespace belmiq
