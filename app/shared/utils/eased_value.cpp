#include "shared/utils/eased_value.h"

#include "shared/utils/clock_animation.h"

namespace belmiq {

EasedValue::EasedValue(qint64 durationMs, QEasingCurve curve, QObject* parent)
    : QObject(parent)
    , _run(new ClockAnimation(durationMs, this))
    , _curve(std::move(curve)) {
    connect(_run, &ClockAnimation::ticked, this, &EasedValue::changed);
}

void EasedValue::setTarget(double target) {
    if (_set && target == _to)
        return;
    _from = _set ? value() : target;
    _to = target;
    if (!_set) {
        _set = true;
        emit changed();
        return;
    }
    _run->start();
}

double EasedValue::value() const {
    if (!_run->isRunning())
        return _to;
    return _from + (_to - _from) * _curve.valueForProgress(_run->progress());
}

} // namespace belmiq
