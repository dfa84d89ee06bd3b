#pragma once

#include "core/utils/completion.h"
#include "core/utils/stream_subscription.h"
#include "features/sparks/models/sparks_events.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <memory>
#include <qcoro/qcorotask.h>

namespace belmiq {

class WsClient;

// One queued credit; the queue tells credits apart by this object, not by their fields.
using SparksCreditRef = std::shared_ptr<const SparksCredit>;

// How often the user's own Sparks balance changed in this process; views that show it reload
// on every change.
class SparksWalletChanges : public QObject {
    Q_OBJECT
public:
    static SparksWalletChanges& instance();
    int value() const { return _value; }
    void bump();

signals:
    void changed(int value);

private:
    int _value = 0;
};

// The credits waiting to be celebrated, one at a time, in arrival order. A credit is shown
// only while the app is in the foreground and nobody holds the stage (or it was on stage when
// the hold began). Each id (else top-up id) is celebrated once for the life of the process.
class SparksCelebrations : public QObject {
    Q_OBJECT
public:
    // The process's queue, made on first use and never destroyed.
    static SparksCelebrations& instance();
    // Not owning; nullptr restores the process's queue.
    static void setInstance(SparksCelebrations* queue);
    explicit SparksCelebrations(QObject* parent = nullptr);

    void add(const SparksCredit& credit);
    SparksCreditRef current() const;
    void hold();
    void release();
    // Done at once when nothing waits; else when the last queued credit finishes.
    QCoro::Task<> whenIdle();
    // Only for the credit that is first in the queue; later calls for it do nothing.
    void finish(const SparksCreditRef& credit);
    void setForeground(bool foreground);
    bool isForeground() const { return _foreground; }
    // From the first call on, the foreground follows the application's state (active or not).
    void observeLifecycle();

    int queued() const { return int(_queue.size()); }
    int holds() const { return _holds; }

signals:
    void changed();
    // After finish() has returned.
    void finished(const belmiq::SparksCredit& credit);

private:
    QList<SparksCreditRef> _queue;
    QSet<QString> _seen;
    bool _foreground = true;
    bool _observing = false;
    int _holds = 0;
    SparksCreditRef _pinned;
    QList<Completion> _idleWaiters;
};

// Every valid "sparks_credited" of `socket` goes into the process's queue while `context` lives.
StreamSubscription listenForSparksCredits(WsClient& socket, QObject* context);
// Every valid "sparks_granted": the balance changed, and a six-second notice tells of it.
StreamSubscription listenForSparksGrants(WsClient& socket, QObject* context);
void showSparksGrant(const SparksGrant& grant);

} // namespace belmiq
