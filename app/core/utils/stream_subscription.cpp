/*
 * Implements the pause, buffer and cancel rules on a state shared by the signal connection and the
 * copies of a handle. Events enter through deliver, which drops them once the subscription has
 * ended, queues them while the pause count is above zero and otherwise runs them at once. The
 * resume that brings the count to zero drains the queue, oldest first.
 */
#include "core/utils/stream_subscription.h"

namespace belmiq {

namespace {

QCoro::Task<> resumeAfter(QCoro::Task<> resumeSignal, StreamSubscription subscription) {
    try {
        co_await resumeSignal;
    } catch (...) {
        // A failed signal still ends the pause.
    }
    subscription.resume();
}

} // namespace

void StreamSubscription::State::deliver(std::function<void()> event) {
    if (ended())
        return;
    if (pauses > 0) {
        buffered.push_back(std::move(event));
        return;
    }
    event();
}

void StreamSubscription::cancel() {
    if (!_state)
        return;
    _state->cancelled = true;
    _state->buffered.clear();
    QObject::disconnect(_state->connection);
}

void StreamSubscription::pause() {
    if (_state && !_state->ended())
        ++_state->pauses;
}

void StreamSubscription::pause(QCoro::Task<> resumeSignal) {
    pause();
    resumeAfter(std::move(resumeSignal), *this);
}

void StreamSubscription::resume() {
    if (!_state || _state->pauses == 0)
        return;
    if (--_state->pauses > 0)
        return;
    // A listener may pause or cancel again while the backlog drains.
    while (!_state->buffered.empty() && _state->pauses == 0 && !_state->ended()) {
        // Taken out of the queue before it runs: the listener may call cancel(), whose clear()
        // would otherwise destroy the function while it executes.
        auto event = std::move(_state->buffered.front());
        _state->buffered.erase(_state->buffered.begin());
        event();
    }
}

bool StreamSubscription::isPaused() const {
    return _state && !_state->ended() && _state->pauses > 0;
}

bool StreamSubscription::isCancelled() const {
    return !_state || _state->ended();
}

} // namespace belmiq
