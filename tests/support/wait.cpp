#include "tests/support/wait.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

namespace belmiq::testing {

namespace {

// On a loaded machine the deadline can pass before the loop ran once, so a wait that gives up
// first runs a few rounds: what the test just did (a resize, the zero timer it starts, the
// layout that timer requests) has then taken effect, as it would have in the time asked for.
constexpr int kRoundsBeforeGivingUp = 5;

void runOneRound() {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    // An event loop deletes what deleteLater() handed it; processEvents() alone never does.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

bool waitUntil(const std::function<bool()>& done, int timeoutMs) {
    const QDeadlineTimer deadline(timeoutMs);
    for (int rounds = 0; !done(); ++rounds) {
        if (deadline.hasExpired() && rounds >= kRoundsBeforeGivingUp)
            return false;
        runOneRound();
        QThread::msleep(1);
    }
    return true;
}

} // namespace belmiq::testing
