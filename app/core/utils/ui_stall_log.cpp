/*
 * Measures how late a periodic beat runs on the event loop and reports long delays as text lines.
 */
#include "core/utils/ui_stall_log.h"

namespace belmiq {

UiStallLog::UiStallLog(Sink sink, Clock& clock) : _sink(std::move(sink)), _clock(clock) {}

UiStallLog::~UiStallLog() {
    _clock.cancel(_timer);
}

void UiStallLog::start() {
    if (_timer != 0)
        return;
    _stopwatchStartMs = _clock.monotonicMs();
    _lastBeatMs = 0;
    _timer = _clock.periodic(beatIntervalMs, nullptr, [this] { beat(_clock.monotonicMs() - _stopwatchStartMs); });
}

void UiStallLog::beat(qint64 readingMs) {
    const qint64 lateness = readingMs - _lastBeatMs - beatIntervalMs;
    // Later beats count from the actual reading, so one stall is reported once: readings 50, then
    // 210, give 210 - 50 - 50 = 110.
    _lastBeatMs = readingMs;
    if (lateness >= reportThresholdMs)
        _sink(QStringLiteral("[belmiq] ui stall: ") + QString::number(lateness) + QStringLiteral(" ms"));
}

} // namespace belmiq
