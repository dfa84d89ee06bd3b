/*
 * Supplies wall time, monotonic time and callback timers, either from Qt or from a queue that
 * moves when told to. Clock::delay() builds on singleShot(), so a coroutine waits on whichever
 * clock it was called on. SystemClock gives each request its own QTimer and an id for cancel().
 * ManualClock holds its timers by id and again in a map sorted by due time; both maps must change
 * together, and advance() works from the sorted one.
 */
#include "core/utils/clock.h"

#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <coroutine>
#include <limits>

namespace belmiq {

namespace {

Clock* installedClock = nullptr;

// Resumes the awaiting coroutine from a single-shot timer of the given clock.
struct ClockDelay {
    Clock& clock;
    qint64 ms;

    // Even a delay of 0 ms suspends and goes on from a timer callback.
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> waiting) {
        clock.singleShot(ms, nullptr, [waiting] { waiting.resume(); });
    }
    void await_resume() const noexcept {}
};

// QTimer takes an int, so -5 becomes 0 and 3000000000 ms is cut to 2147483647.
int toTimerInterval(qint64 ms) {
    return int(std::clamp<qint64>(ms, 0, std::numeric_limits<int>::max()));
}

} // namespace

Clock& Clock::instance() {
    static SystemClock system;
    return installedClock ? *installedClock : system;
}

void Clock::setInstance(Clock* clock) {
    installedClock = clock;
}

QCoro::Task<> Clock::delay(qint64 ms) {
    co_await ClockDelay{*this, ms};
}

SystemClock::SystemClock() : _owner(std::make_unique<QObject>()) {}

SystemClock::~SystemClock() {
    // Also cuts the destroyed handlers made in start(), whose receiver is _owner, while _timers
    // still exists.
    _owner.reset();
}

QDateTime SystemClock::now() const {
    return QDateTime::currentDateTimeUtc();
}

qint64 SystemClock::monotonicMs() const {
    // Starts at the first call, so readings are useful as differences, not as absolute times.
    static QElapsedTimer elapsed = [] {
        QElapsedTimer timer;
        timer.start();
        return timer;
    }();
    return elapsed.elapsed();
}

int SystemClock::singleShot(qint64 ms, QObject* context, std::function<void()> fn) {
    return start(ms, false, context, std::move(fn));
}

int SystemClock::periodic(qint64 ms, QObject* context, std::function<void()> fn) {
    return start(ms, true, context, std::move(fn));
}

int SystemClock::start(qint64 ms, bool repeat, QObject* context, std::function<void()> fn) {
    const int id = _nextId++;
    // Parented to the context, so the timer dies with it.
    auto* timer = new QTimer(context ? context : _owner.get());
    timer->setSingleShot(!repeat);
    timer->setInterval(toTimerInterval(ms));
    _timers.insert(id, timer);
    QObject::connect(timer, &QObject::destroyed, _owner.get(), [this, id] { _timers.remove(id); });
    QObject::connect(timer, &QTimer::timeout, timer, [this, id, repeat, timer, fn = std::move(fn)] {
        // A single shot gives up its id before fn runs, so cancelling it from fn does nothing.
        // Deletion is deferred because the timer is still emitting.
        if (!repeat) {
            _timers.remove(id);
            timer->deleteLater();
        }
        fn();
    });
    timer->start();
    return id;
}

void SystemClock::cancel(int id) {
    if (QPointer<QTimer> timer = _timers.take(id)) {
        timer->stop();
        timer->deleteLater();
    }
}

ManualClock::ManualClock(QDateTime start) : _now(std::move(start)) {}

int ManualClock::singleShot(qint64 ms, QObject* context, std::function<void()> fn) {
    return add(ms, false, context, std::move(fn));
}

int ManualClock::periodic(qint64 ms, QObject* context, std::function<void()> fn) {
    return add(ms, true, context, std::move(fn));
}

int ManualClock::add(qint64 ms, bool repeat, QObject* context, std::function<void()> fn) {
    const int id = _nextId++;
    ms = std::max<qint64>(ms, 0);
    // A periodic timer of 0 ms would never let advance() finish.
    const qint64 interval = repeat ? std::max<qint64>(ms, 1) : 0;
    // hasContext tells a context that has died from one that was never given; the pointer is null
    // in both cases.
    Timer timer{_monotonicMs + ms, interval, _nextOrder++, context != nullptr, context, std::move(fn)};
    _queue.emplace(QueueKey{timer.due, timer.order}, id);
    _timers.emplace(id, std::move(timer));
    return id;
}

void ManualClock::cancel(int id) {
    const auto it = _timers.find(id);
    if (it == _timers.end())
        return;
    _queue.erase(QueueKey{it->second.due, it->second.order});
    _timers.erase(it);
}

void ManualClock::advance(qint64 ms) {
    // A fixed end point: from 1000, advance(500) with a timer due at 1200 jumps 200, fires, then
    // jumps the remaining 300.
    const qint64 until = _monotonicMs + std::max<qint64>(ms, 0);
    fireDue(until);
    jump(until - _monotonicMs);
}

void ManualClock::jump(qint64 ms) {
    ms = std::max<qint64>(ms, 0);
    _monotonicMs += ms;
    _now = _now.addMSecs(ms);
}

void ManualClock::fireDue(qint64 until) {
    // The head is read afresh each round, because a callback may add or cancel timers.
    while (!_queue.empty() && _queue.begin()->first.first <= until) {
        const int id = _queue.begin()->second;
        _queue.erase(_queue.begin());
        auto it = _timers.find(id);
        Timer& timer = it->second;
        if (timer.hasContext && !timer.context) {
            _timers.erase(it);
            continue;
        }
        // An overdue timer fires now, late; the clock never runs backwards.
        jump(timer.due - _monotonicMs);
        std::function<void()> fn;
        if (timer.interval > 0) {
            // Copied, since the callback may cancel its own id and so erase the Timer that holds
            // it.
            fn = timer.fn;
            // Counted from the current time, so missed periods are not made up: with period 100,
            // due at 100 and a jump to 350, it fires once and is next due at 450.
            timer.due = _monotonicMs + timer.interval;
            _queue.emplace(QueueKey{timer.due, timer.order}, id);
        } else {
            fn = std::move(timer.fn);
            _timers.erase(it);
        }
        fn();
    }
}

} // namespace belmiq
