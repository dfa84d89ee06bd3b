#pragma once

#include <qcoro/qcorotask.h>

namespace belmiq::testing {

// Sets `done` once `task` finished. A free coroutine because a capturing coroutine lambda's
// closure dies before the coroutine resumes.
inline QCoro::Task<> markWhenDone(QCoro::Task<> task, bool& done) {
    co_await task;
    done = true;
}

} // namespace belmiq::testing
