#pragma once

#include "core/utils/stream_subscription.h"

#include <QList>

#include <qcoro/qcorotask.h>

#include <memory>

namespace belmiq {

// One handle over several stream subscriptions (the socket subscriptions of a service);
// each operation acts on every inner subscription in list order. Copies share the handle.
class CompositeStreamSubscription {
public:
    CompositeStreamSubscription();
    explicit CompositeStreamSubscription(QList<StreamSubscription> subscriptions);

    void cancel();
    void pause();
    // Pauses every inner subscription until `resumeSignal` completes.
    void pause(QCoro::Task<> resumeSignal);
    void resume();
    bool isPaused() const;

    // Completes once cancel() has cancelled everything; at once when that already happened.
    QCoro::Task<> asFuture();

private:
    struct State;
    std::shared_ptr<State> _state;
};

} // namespace belmiq
