#pragma once

#include "core/api/api_exception.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <exception>
#include <functional>

namespace belmiq {

// Wrappers for reads whose absence the interface tolerates and for fire-and-forget writes:
// they log a failure under `label` (the service operation) and never throw.

namespace detail {
// `quietApiErrors`: the void wrappers log no ApiException; the others skip only a 404.
void logApiCallFailure(const QString& label, std::exception_ptr failure, bool quietApiErrors);
bool skipsCoreCalls();
} // namespace detail

template <typename T>
QCoro::Task<T> safeApiCall(T fallback, std::function<QCoro::Task<T>()> action, QString label) {
    try {
        co_return co_await action();
    } catch (...) {
        detail::logApiCallFailure(label, std::current_exception(), false);
    }
    co_return fallback;
}

QCoro::Task<> safeApiCallVoid(std::function<QCoro::Task<>()> action, QString label);

// The same, but in self-hosted mode (no core server) the fallback at once, without the action.
template <typename T>
QCoro::Task<T> coreOnlyCall(T fallback, std::function<QCoro::Task<T>()> action, QString label) {
    if (detail::skipsCoreCalls())
        co_return fallback;
    QCoro::Task<T> call = safeApiCall<T>(std::move(fallback), std::move(action), std::move(label));
    co_return co_await std::move(call);
}

QCoro::Task<> coreOnlyCallVoid(std::function<QCoro::Task<>()> action, QString label);

} // namespace belmiq
