#pragma once

#include <QString>
#include <qcoro/qcorotask.h>

namespace belmiq {

// The moment a server has been entered and its channel list is on screen, keyed by server id:
// one side waits for it (the new-server premiere), the home screen signals it. A signal that
// nobody awaited is remembered for two seconds, so a waiter that comes just late still goes on.
class ServerEntry {
public:
    static constexpr qint64 kTimeoutMs = 8000;
    static constexpr qint64 kLateWindowMs = 2000;

    // Completes when the server is marked ready or after eight seconds; never fails. Waits
    // for the same id share one waiter, each with its own time-out.
    static QCoro::Task<> waitReady(QString serverId);
    static void markReady(const QString& serverId);

    // Forgets every waiter and the remembered signal (tests).
    static void reset();
};

} // namespace belmiq
