/*
 * Drives a timed run off Clock: a periodic timer calls tick(), which derives the progress from the
 * time elapsed and not from a count of frames, so late ticks do not lengthen the run.
 */
#include "shared/utils/clock_animation.h"

#include "core/utils/clock.h"

#include <algorithm>

namespace belmiq {

namespace {

constexpr qint64 kFrameMs = 16;

} // namespace

ClockAnimation::ClockAnimation(qint64 durationMs, QObject* parent) : QObject(parent), _durationMs(durationMs) {}

ClockAnimation::~ClockAnimation() {
    stop();
}

void ClockAnimation::start() {
    stop();
    _startedMs = Clock::instance().monotonicMs();
    _progress = 0;
    _timer = Clock::instance().periodic(kFrameMs, this, [this] { tick(); });
    emit ticked(_progress);
}

void ClockAnimation::stop() {
    if (_timer != 0)
        Clock::instance().cancel(_timer);
    _timer = 0;
}

void ClockAnimation::tick() {
    const qint64 elapsed = Clock::instance().monotonicMs() - _startedMs;
    _progress = _durationMs > 0 ? std::clamp(double(elapsed) / double(_durationMs), 0.0, 1.0) : 1.0;
    // Stopping before the signal lets a slot see isRunning() false at progress 1, and a start()
    // made from that slot is not cancelled afterwards.
    if (_progress >= 1)
        stop();
    emit ticked(_progress);
}

} // namespace belmiq
