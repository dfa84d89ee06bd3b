#pragma once

#include <qcoro/qcorotask.h>

#include <memory>

namespace belmiq {

// A one-shot event that coroutines await. complete() resumes every waiter at once, in the
// order they began waiting, before it returns (QCoro's signal awaiting resumes only on a later
// event-loop turn and never when the sender dies). Copies share the event.
class Completion {
public:
    Completion();

    bool isComplete() const;
    // Later calls do nothing.
    void complete();
    // Completes at once when the event already happened.
    QCoro::Task<> wait() const;

private:
    struct State;
    std::shared_ptr<State> _state;
};

} // namespace belmiq
