/*
 * Keeps two start times, one for the boot and one for the current step: trace lines count from the
 * first, the stall check from the second.
 */
#include "boot/boot_trace.h"

#include "core/utils/clock.h"

namespace belmiq {

BootTrace& BootTrace::instance() {
    static BootTrace trace;
    return trace;
}

BootTrace::BootTrace() {
    reset();
}

void BootTrace::reset() {
    _bootStarted = _stepStarted = Clock::instance().now();
    _step = QStringLiteral("start");
    _firstFrame = false;
}

QString BootTrace::step(const QString& name) {
    _step = name;
    _stepStarted = Clock::instance().now();
    return QStringLiteral("[boot] %1 (+%2ms)").arg(name).arg(sinceStartMs());
}

qint64 BootTrace::sinceStartMs() const {
    return _bootStarted.msecsTo(Clock::instance().now());
}

qint64 BootTrace::elapsedMs() const {
    return _stepStarted.msecsTo(Clock::instance().now());
}

// At 7999 ms a step is not stalled yet, at 8000 ms it is; once the first frame is marked, no step
// is.
std::optional<QString> BootTrace::stalledFor() const {
    if (_firstFrame || elapsedMs() < kStallMs)
        return std::nullopt;
    return _step;
}

QString BootTrace::stallLine() const {
    return QStringLiteral("[boot] still in \"%1\" after %2s").arg(_step).arg(elapsedMs() / 1000);
}

} // namespace belmiq
