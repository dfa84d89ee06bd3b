#pragma once

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <qcoro/qcorotask.h>

#include <functional>
#include <map>
#include <memory>
#include <utility>

namespace belmiq {

// Wall time, monotonic time and timers. Every timed behaviour of the app goes through
// Clock::instance(), so tests can install a ManualClock and move time by hand.
class Clock {
public:
    virtual ~Clock() = default;

    // The app's clock: the system clock unless a test installed another one.
    static Clock& instance();
    // Not owning; nullptr restores the system clock.
    static void setInstance(Clock* clock);

    // Wall time in UTC.
    virtual QDateTime now() const = 0;
    virtual qint64 monotonicMs() const = 0;

    // Timers are cancelled when `context` is destroyed; with a null context the caller
    // cancels them itself. The returned id (never 0) is for cancel(); unknown ids are ignored.
    virtual int singleShot(qint64 ms, QObject* context, std::function<void()> fn) = 0;
    virtual int periodic(qint64 ms, QObject* context, std::function<void()> fn) = 0;
    virtual void cancel(int id) = 0;

    // Completes after `ms` on this clock.
    QCoro::Task<> delay(qint64 ms);
};

class SystemClock : public Clock {
public:
    SystemClock();
    ~SystemClock() override;

    QDateTime now() const override;
    qint64 monotonicMs() const override;
    int singleShot(qint64 ms, QObject* context, std::function<void()> fn) override;
    int periodic(qint64 ms, QObject* context, std::function<void()> fn) override;
    void cancel(int id) override;

private:
    int start(qint64 ms, bool repeat, QObject* context, std::function<void()> fn);

    QHash<int, QPointer<QTimer>> _timers;
    std::unique_ptr<QObject> _owner; // parent of the timers without a context; destroyed before _timers
    int _nextId = 1;
};

// A clock for tests: time stands still until advance() or jump(). advance() fires the due
// timers in time order (equal times in creation order), including timers that firing timers
// schedule inside the window; a timer whose context died never fires.
class ManualClock : public Clock {
public:
    explicit ManualClock(QDateTime start = QDateTime(QDate(2025, 1, 1), QTime(12, 0), Qt::UTC));

    QDateTime now() const override { return _now; }
    qint64 monotonicMs() const override { return _monotonicMs; }
    int singleShot(qint64 ms, QObject* context, std::function<void()> fn) override;
    int periodic(qint64 ms, QObject* context, std::function<void()> fn) override;
    void cancel(int id) override;

    // Moves wall and monotonic time forward by `ms`, firing every timer that falls due.
    void advance(qint64 ms);
    // Moves time forward without firing, as when the process was suspended or the event loop
    // was blocked; overdue timers fire once, late, at the next advance (advance(0) will do).
    void jump(qint64 ms);
    // Sets the wall clock only (the monotonic clock and the timers do not move).
    void setNow(QDateTime now) { _now = std::move(now); }

    int pendingTimers() const { return int(_timers.size()); }

private:
    struct Timer {
        qint64 due;
        qint64 interval; // 0 for a single shot
        qint64 order;    // creation order, for ties
        bool hasContext;
        QPointer<QObject> context;
        std::function<void()> fn;
    };
    using QueueKey = std::pair<qint64, qint64>; // due, order

    int add(qint64 ms, bool repeat, QObject* context, std::function<void()> fn);
    void fireDue(qint64 until);

    QDateTime _now;
    qint64 _monotonicMs = 0;
    std::map<int, Timer> _timers;
    std::map<QueueKey, int> _queue;
    int _nextId = 1;
    qint64 _nextOrder = 0;
};

} // namespace belmiq
