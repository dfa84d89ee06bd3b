#include "core/utils/spawn.h"

#include "core/utils/debug_print.h"

#include <exception>

namespace belmiq {

namespace detail {

void logSpawnError(const QString& what, std::exception_ptr error) {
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
        if (then && (!hasContext || context))
            then();
    } catch (...) {
        detail::logSpawnError(what, std::current_exception());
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
