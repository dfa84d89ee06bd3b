/*
 * Fans each call out to a list of subscriptions held in a state that all copies of the handle
 * share. A timed pause runs as a detached coroutine that resumes the list when its signal ends.
 * Cancelling also completes a one-shot event, which is what asFuture() waits for.
 */
#include "core/utils/composite_stream_subscription.h"

#include "core/utils/completion.h"

#include <algorithm>

namespace belmiq {

namespace {

// Takes the handle by value, so the shared state lives until the signal ends even if the caller
// drops its own copy.
QCoro::Task<> resumeAllAfter(QCoro::Task<> resumeSignal, CompositeStreamSubscription subscription) {
    try {
        co_await resumeSignal;
    } catch (...) {
        // A failed signal still ends the pause.
    }
    subscription.resume();
}

} // namespace

struct CompositeStreamSubscription::State {
    QList<StreamSubscription> subscriptions;
    Completion cancelled;
};

CompositeStreamSubscription::CompositeStreamSubscription() : CompositeStreamSubscription(QList<StreamSubscription>()) {}

CompositeStreamSubscription::CompositeStreamSubscription(QList<StreamSubscription> subscriptions)
    : _state(std::make_shared<State>()) {
    _state->subscriptions = std::move(subscriptions);
}

void CompositeStreamSubscription::cancel() {
    for (StreamSubscription& subscription : _state->subscriptions)
        subscription.cancel();
    // Comes last, because waiters resume inside this call and must find every subscription
    // cancelled.
    _state->cancelled.complete();
}

void CompositeStreamSubscription::pause() {
    for (StreamSubscription& subscription : _state->subscriptions)
        subscription.pause();
}

void CompositeStreamSubscription::pause(QCoro::Task<> resumeSignal) {
    // Must come first: a signal that is already complete resumes the list during the next call.
    pause();
    resumeAllAfter(std::move(resumeSignal), *this);
}

void CompositeStreamSubscription::resume() {
    for (StreamSubscription& subscription : _state->subscriptions)
        subscription.resume();
}

// One paused subscription is enough; an empty list counts as not paused.
bool CompositeStreamSubscription::isPaused() const {
    return std::any_of(_state->subscriptions.cbegin(), _state->subscriptions.cend(),
                       [](const StreamSubscription& subscription) { return subscription.isPaused(); });
}

QCoro::Task<> CompositeStreamSubscription::asFuture() {
    const Completion cancelled = _state->cancelled;
    co_await cancelled.wait();
}

} // namespace belmiq
