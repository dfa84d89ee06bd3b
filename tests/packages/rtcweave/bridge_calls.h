#pragma once

#include <QCoro/QCoroTask>

#include <QString>

#include <exception>

namespace rtcweave::testing {

// Runs a bridge call to its end on the event loop.
template <typename T>
T run(QCoro::Task<T> task) {
    return QCoro::waitFor(std::move(task));
}

inline void run(QCoro::Task<> task) {
    QCoro::waitFor(std::move(task));
}

// QCoro's waitFor does not pass a failure on, so the failure is caught inside a coroutine.
template <typename Task>
QCoro::Task<QString> catchFailure(Task task) {
    QString failure = QStringLiteral("<no failure>");
    try {
        co_await task;
    } catch (const std::exception& error) {
        failure = QString::fromUtf8(error.what());
    }
    co_return failure;
}

// The failure text of a call, or "<no failure>".
template <typename Task>
QString failureOf(Task task) {
    return QCoro::waitFor(catchFailure(std::move(task)));
}

} // namespace rtcweave::testing
