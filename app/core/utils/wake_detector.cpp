/*
 * Compares the clock's date and time at successive periodic ticks and signals when too much of it
 * passed between two.
 */
#include "core/utils/wake_detector.h"

namespace belmiq {

WakeDetector::WakeDetector(std::chrono::milliseconds tickInterval, std::chrono::milliseconds wakeThreshold,
                           Clock& clock, QObject* parent)
    : QObject(parent), _tickInterval(tickInterval), _wakeThreshold(wakeThreshold), _clock(clock) {}

WakeDetector::~WakeDetector() {
    stop();
}

void WakeDetector::start() {
    if (_disposed || isRunning())
        return;
    _lastTick = _clock.now();
    _timer = _clock.periodic(_tickInterval.count(), this, [this] { tick(_clock.now()); });
}

void WakeDetector::stop() {
    _clock.cancel(_timer);
    _timer = 0;
    _lastTick.reset();
}

void WakeDetector::dispose() {
    stop();
    _disposed = true;
}

void WakeDetector::tick(const QDateTime& now) {
    // Stores the new tick and yields the one before. With the default 30 s threshold, ticks 40 s
    // apart emit onWake(40 s); a clock set back gives a negative gap and emits nothing.
    const std::optional<QDateTime> previous = std::exchange(_lastTick, now);
    if (!previous)
        return;
    const std::chrono::milliseconds gap(previous->msecsTo(now));
    if (gap >= _wakeThreshold)
        emit onWake(gap);
}

} // namespace belmiq
