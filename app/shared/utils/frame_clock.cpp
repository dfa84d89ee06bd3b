#include "shared/utils/frame_clock.h"

#include "core/utils/clock.h"

namespace belmiq {

FrameClock& FrameClock::instance() {
    static FrameClock clock;
    return clock;
}

int FrameClock::listen(QObject* context, std::function<void(qint64)> onFrame) {
    const int id = _nextId++;
    const auto ends = connect(context, &QObject::destroyed, this, [this, id] { stop(id); });
    _listeners.insert(id, {context, Clock::instance().monotonicMs(), std::move(onFrame), ends});
    // A test may have put another clock in place since the last run.
    if (_timer && _timerClock != &Clock::instance())
        _timer = 0;
    if (!_timer) {
        _timerClock = &Clock::instance();
        _timer = _timerClock->periodic(kFrameMs, this, [this] { tick(); });
    }
    return id;
}

void FrameClock::stop(int id) {
    const auto it = _listeners.find(id);
    if (it == _listeners.end())
        return;
    disconnect(it->ends);
    _listeners.erase(it);
    stopTimerIfIdle();
}

void FrameClock::stopTimerIfIdle() {
    if (!_listeners.isEmpty() || !_timer)
        return;
    // The clock the timer runs on may be gone (a test's); then so is the timer.
    if (_timerClock == &Clock::instance())
        _timerClock->cancel(_timer);
    _timer = 0;
    _timerClock = nullptr;
}

void FrameClock::tick() {
    const qint64 now = Clock::instance().monotonicMs();
    // A listener may stop itself or others while ticking.
    const QList<int> ids = _listeners.keys();
    for (const int id : ids) {
        const auto it = _listeners.constFind(id);
        if (it == _listeners.cend())
            continue;
        const auto onFrame = it->onFrame;
        onFrame(now - it->startedMs);
    }
}

} // namespace belmiq
