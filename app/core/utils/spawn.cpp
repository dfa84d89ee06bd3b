/*
 * Runs coroutines nobody awaits and catches what escapes them. Both spawn overloads hand the task
 * to runSpawned, which awaits it, runs the optional continuation and sends an exception from
 * either to handleSpawnError. That asks the one process-wide handler first and logs only what the
 * handler did not take.
 */
#include "core/utils/spawn.h"

#include "core/utils/debug_print.h"

#include <exception>

namespace belmiq {

namespace {

UncaughtErrorHandler& installedHandler() {
    static UncaughtErrorHandler handler;
    return handler;
}

// A handler that fails itself leaves the error unhandled. A copy runs, so that the handler may
// replace itself.
bool handledByHandler(std::exception_ptr error) {
    const UncaughtErrorHandler handler = installedHandler();
    if (!handler)
        return false;
    try {
        return handler(error);
    } catch (...) {
        return false;
    }
}

} // namespace

UncaughtErrorHandler setUncaughtErrorHandler(UncaughtErrorHandler handler) {
    return std::exchange(installedHandler(), std::move(handler));
}

const UncaughtErrorHandler& uncaughtErrorHandler() {
    return installedHandler();
}

namespace detail {

void handleSpawnError(const QString& what, std::exception_ptr error) {
    if (handledByHandler(error))
        return;
    QString text;
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& exception) {
        text = QString::fromUtf8(exception.what());
    } catch (...) {
        text = QStringLiteral("unknown error");
    }
    debugPrint(QStringLiteral("Error ") + what + QStringLiteral(": ") + text);
}

} // namespace detail

namespace {

QCoro::Task<> runSpawned(QCoro::Task<> task, QPointer<QObject> context, bool hasContext, QString what,
                         std::function<void()> then) {
    try {
        co_await task;
        // A null QPointer cannot tell a destroyed context from one that was never given, so
        // hasContext records the difference before the wait. Without it, a task spawned with no
        // context would lose its continuation.
        if (then && (!hasContext || context))
            then();
    } catch (...) {
        detail::handleSpawnError(what, std::current_exception());
    }
}

} // namespace

void spawn(QCoro::Task<> task, QObject* context, const QString& what) {
    runSpawned(std::move(task), context, context != nullptr, what, {});
}

void spawn(QCoro::Task<> task, QObject* context, const QString& what, std::function<void()> then) {
    runSpawned(std::move(task), context, context != nullptr, what, std::move(then));
}

} // namespace belmiq
