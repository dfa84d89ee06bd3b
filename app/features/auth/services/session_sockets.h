#pragma once

#include <qcoro/qcorotask.h>

namespace belmiq {

// After a sign-in: connects the core server's socket, then the current community's, waiting
// for each.
QCoro::Task<> connectSessionSockets();

} // namespace belmiq
