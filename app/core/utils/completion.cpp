#include "core/utils/completion.h"

#include <coroutine>
#include <vector>

namespace belmiq {

struct Completion::State {
    bool complete = false;
    std::vector<std::coroutine_handle<>> waiters;
};

Completion::Completion() : _state(std::make_shared<State>()) {}

bool Completion::isComplete() const {
    return _state->complete;
}

void Completion::complete() {
    if (_state->complete)
        return;
    _state->complete = true;
    // A resumed waiter may drop the last other copy of this event.
    const std::shared_ptr<State> keep = _state;
    const std::vector<std::coroutine_handle<>> waiters = std::move(keep->waiters);
    for (std::coroutine_handle<> waiter : waiters)
        waiter.resume();
}

QCoro::Task<> Completion::wait() const {
    struct Awaiter {
        std::shared_ptr<State> state;
        bool await_ready() const noexcept { return state->complete; }
        void await_suspend(std::coroutine_handle<> waiting) { state->waiters.push_back(waiting); }
        void await_resume() const noexcept {}
    };
    // Named: g++ 12 destroys a temporary of a co_await expression twice, which would drop
    // one reference too many.
    Awaiter awaiter{_state};
    co_await awaiter;
}

} // namespace belmiq
