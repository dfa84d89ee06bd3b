#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <qcoro/qcorotask.h>

#include <exception>
#include <functional>
#include <utility>

namespace belmiq {

// Starts work that nobody awaits. A QCoro task runs from the moment it is called, so spawn
// cannot stop it halfway; what spawn guarantees is:
//  - nothing escapes: an exception goes to the uncaught-error handler and, unless that answers
//    that it dealt with it, is logged as "Error " + what + ": " + error;
//  - nothing of spawn's own runs for a dead context: the continuation `then` of the second
//    form is dropped when `context` was destroyed before the task finished.
// The task body itself stops early with the still-shown guard (StillShown) after each co_await.
// Pass a member or free coroutine, or a lambda coroutine without captures: a capturing lambda
// temporary dies at its first suspension and the body would read freed captures.
void spawn(QCoro::Task<> task, QObject* context, const QString& what);
void spawn(QCoro::Task<> task, QObject* context, const QString& what, std::function<void()> then);

// Given every error that escapes a spawned task; answers whether it dealt with the error.
using UncaughtErrorHandler = std::function<bool(std::exception_ptr error)>;
// Process-wide, none at first; returns the handler it replaces.
UncaughtErrorHandler setUncaughtErrorHandler(UncaughtErrorHandler handler);
const UncaughtErrorHandler& uncaughtErrorHandler();

// The same for a task with a result, handed to `then` while `context` lives.
template <typename T>
void spawn(QCoro::Task<T> task, QObject* context, const QString& what, std::function<void(T)> then);

// The still-shown check: made at the start of a coroutine member, tested after every co_await.
//   StillShown shown(this);
//   auto page = co_await service.load();
//   if (!shown) co_return;
class StillShown {
public:
    explicit StillShown(const QObject* object) : _object(const_cast<QObject*>(object)) {}
    explicit operator bool() const { return !_object.isNull(); }

private:
    QPointer<QObject> _object;
};

namespace detail {
void handleSpawnError(const QString& what, std::exception_ptr error);

template <typename T>
QCoro::Task<> runSpawned(QCoro::Task<T> task, QPointer<QObject> context, bool hasContext, QString what,
                         std::function<void(T)> then) {
    try {
        T value = co_await task;
        if (!hasContext || context)
            then(std::move(value));
    } catch (...) {
        handleSpawnError(what, std::current_exception());
    }
}
} // namespace detail

template <typename T>
void spawn(QCoro::Task<T> task, QObject* context, const QString& what, std::function<void(T)> then) {
    detail::runSpawned<T>(std::move(task), context, context != nullptr, what, std::move(then));
}

} // namespace belmiq
