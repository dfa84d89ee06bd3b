#pragma once

#include "core/utils/clock.h"

#include <QObject>

#include <qcoro/qcorosignal.h>
#include <qcoro/qcorotask.h>

#include <exception>
#include <memory>
#include <optional>
#include <utility>

namespace belmiq {

// The value of a SharedResult that only tells that something happened.
struct Done {};

// The signal half of a SharedResult: fires once.
class SharedResultSignal : public QObject {
    Q_OBJECT
public:
    bool isDone() const { return _done; }

signals:
    void done();

protected:
    // False when it had fired already.
    bool markDone();

private:
    bool _done = false;
};

// A result that any number of coroutines can wait for, settled once by a value or an error.
// Held by shared_ptr: every waiter keeps it alive until it resumes.
template <typename T>
class SharedResult : public SharedResultSignal {
public:
    void complete(T value) {
        if (isDone())
            return;
        _value = std::move(value);
        markDone();
    }
    void fail(std::exception_ptr error) {
        if (isDone())
            return;
        _error = std::move(error);
        markDone();
    }

    // A copy of the value, or the error rethrown.
    static QCoro::Task<T> wait(std::shared_ptr<SharedResult> completion) {
        if (!completion->isDone())
            co_await qCoro(completion.get(), &SharedResultSignal::done);
        if (completion->_error)
            std::rethrow_exception(completion->_error);
        // A copy first: QCoro's co_return moves from a non-const lvalue, which would empty
        // the value for the next waiter.
        T copy = *completion->_value;
        co_return copy;
    }

private:
    std::optional<T> _value;
    std::exception_ptr _error;
};

namespace detail {
template <typename T, typename Settle>
QCoro::Task<> settleFrom(QCoro::Task<T> task, std::shared_ptr<SharedResult<Settle>> completion) {
    try {
        T value = co_await task;
        completion->complete(Settle(std::move(value)));
    } catch (...) {
        completion->fail(std::current_exception());
    }
}
} // namespace detail

// Lets several callers wait for one running task.
template <typename T>
std::shared_ptr<SharedResult<T>> shareTask(QCoro::Task<T> task) {
    auto completion = std::make_shared<SharedResult<T>>();
    detail::settleFrom<T, T>(std::move(task), completion);
    return completion;
}

// The task's result, or none when `ms` passed on the app's clock first. The task is not
// cancelled: it runs on, and whatever it ends with later is dropped.
template <typename T>
QCoro::Task<std::optional<T>> withinTime(QCoro::Task<T> task, qint64 ms) {
    auto race = std::make_shared<SharedResult<std::optional<T>>>();
    detail::settleFrom<T, std::optional<T>>(std::move(task), race);
    SharedResult<std::optional<T>>* raw = race.get();
    // The timer dies with the race, so it holds a plain pointer.
    if (!race->isDone())
        Clock::instance().singleShot(ms, raw, [raw] { raw->complete(std::nullopt); });
    co_return co_await SharedResult<std::optional<T>>::wait(race);
}

} // namespace belmiq
