#pragma once

#include <QCoro/QCoroTask>

#include <exception>
#include <optional>

namespace rtcweave::testing {

// QCoro's waitFor does not pass a failure on: it is caught inside and thrown again here.
template <typename T>
QCoro::Task<std::optional<T>> captureFailure(QCoro::Task<T> task, std::exception_ptr* failure) {
    try {
        T value = co_await task;
        co_return value;
    } catch (...) {
        *failure = std::current_exception();
    }
    co_return std::nullopt;
}

inline QCoro::Task<bool> captureFailure(QCoro::Task<> task, std::exception_ptr* failure) {
    try {
        co_await task;
    } catch (...) {
        *failure = std::current_exception();
    }
    co_return true;
}

// Runs a call on the real engine to its end; its failure fails the test's step.
template <typename T>
T runOnEngine(QCoro::Task<T> task) {
    std::exception_ptr failure;
    auto value = QCoro::waitFor(captureFailure(std::move(task), &failure));
    if (failure)
        std::rethrow_exception(failure);
    return *value;
}

inline void runOnEngine(QCoro::Task<> task) {
    std::exception_ptr failure;
    QCoro::waitFor(captureFailure(std::move(task), &failure));
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace rtcweave::testing
