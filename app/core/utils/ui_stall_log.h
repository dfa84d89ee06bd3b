#pragma once

#include "core/utils/clock.h"

#include <QString>

#include <functional>

namespace belmiq {

// Logs when the event loop was blocked: a 50 ms beat that arrives late by at least 100 ms
// writes "[belmiq] ui stall: <lateness> ms" to the sink. Runs for the life of the process.
class UiStallLog {
public:
    using Sink = std::function<void(const QString& line)>;

    explicit UiStallLog(Sink sink, Clock& clock = Clock::instance());
    ~UiStallLog();
    UiStallLog(const UiStallLog&) = delete;
    UiStallLog& operator=(const UiStallLog&) = delete;

    // Does nothing when already started.
    void start();

private:
    void beat(qint64 readingMs);

    static constexpr qint64 beatIntervalMs = 50;
    static constexpr qint64 reportThresholdMs = 100;

    Sink _sink;
    Clock& _clock;
    int _timer = 0;
    qint64 _stopwatchStartMs = 0;
    qint64 _lastBeatMs = 0;
};

} // namespace belmiq
