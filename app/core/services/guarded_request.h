#pragma once

#include "core/api/safe_api_call.h"
#include "core/utils/json.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <utility>

namespace belmiq {

// A request of a guarded service operation: its failure, or a failure to read its answer with
// `read`, is logged under `label` as safeApiCall logs it, and `fallback` comes back instead.
// The request runs from the moment it is made; pass it straight from the client call.
template <typename T, typename Read>
QCoro::Task<T> guardedRequest(QString label, T fallback, QCoro::Task<Json> request, Read read) {
    try {
        const Json answer = co_await std::move(request);
        co_return read(answer);
    } catch (...) {
        detail::logApiCallFailure(label, std::current_exception(), false);
    }
    co_return fallback;
}

// For operations whose answer is not read: true once the server accepted.
inline bool acceptedAnswer(const Json&) {
    return true;
}

} // namespace belmiq
