#include "core/api/shared_result.h"

#include "core/utils/pending_network_work.h"

#include <QCoreApplication>

#include <memory>

namespace belmiq {

bool SharedResultSignal::markDone() {
    if (_done)
        return false;
    _done = true;
    emit done();
    // The waiters resume from the event loop, one queued call each, not from this emit: until
    // they have, the work they wait for is not over although its answer is in. Whoever waits for
    // the network to go quiet (a test that ends a case or moves its clock on) would otherwise see
    // it quiet and destroy what a waiter still goes on with. A call posted now runs after
    // theirs, as the thread's posted calls run in the order they were posted.
    auto delivering = std::make_shared<PendingNetworkWork>();
    QMetaObject::invokeMethod(QCoreApplication::instance(), [delivering] {}, Qt::QueuedConnection);
    return true;
}

} // namespace belmiq
