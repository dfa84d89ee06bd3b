/*
 * Eases a number towards its target with two parts: the ClockAnimation supplies the frames, passed
 * on as changed(), while value() works out the number from the clock whenever it is asked.
 */
#include "shared/utils/eased_value.h"

#include "core/utils/clock.h"
#include "shared/utils/clock_animation.h"

#include <algorithm>

namespace belmiq {

EasedValue::EasedValue(qint64 durationMs, QEasingCurve curve, QObject* parent)
    : QObject(parent)
    , _run(new ClockAnimation(durationMs, this))
    , _curve(std::move(curve))
    , _durationMs(durationMs) {
    connect(_run, &ClockAnimation::ticked, this, &EasedValue::changed);
}

void EasedValue::setTarget(double target) {
    if (_set && target == _to)
        return;
    // Read before _to changes, because value() uses both ends. Retargeted halfway through a linear
    // run from 0 to 10, the next run starts at 5.
    _from = _set ? value() : target;
    _to = target;
    if (!_set) {
        _set = true;
        emit changed();
        return;
    }
    // Set before start(), which emits a tick at once: a listener that reads value() then needs the
    // new start time.
    _startedMs = Clock::instance().monotonicMs();
    _run->start();
}

double EasedValue::value() const {
    if (!_run->isRunning())
        return _to;
    // Read off the clock, not the last frame: a run is over when its time is, between frames too.
    const double elapsed = double(Clock::instance().monotonicMs() - _startedMs);
    const double progress = _durationMs > 0 ? std::clamp(elapsed / double(_durationMs), 0.0, 1.0) : 1.0;
    return _from + (_to - _from) * _curve.valueForProgress(progress);
}

} // namespace belmiq
