#pragma once

#include "core/utils/clock.h"

#include <QDateTime>
#include <QObject>

#include <chrono>
#include <optional>

namespace belmiq {

// Notices that the machine slept (or the wall clock jumped): ticks on a short period and
// reports a gap between two ticks of at least the threshold.
class WakeDetector : public QObject {
    Q_OBJECT
public:
    explicit WakeDetector(std::chrono::milliseconds tickInterval = std::chrono::seconds(5),
                          std::chrono::milliseconds wakeThreshold = std::chrono::seconds(30),
                          Clock& clock = Clock::instance(), QObject* parent = nullptr);
    ~WakeDetector() override;

    // Does nothing while running or after dispose().
    void start();
    // Forgets the last tick, so the stopped time is never taken for a sleep.
    void stop();
    // Stops for good; onWake is not emitted again.
    void dispose();
    bool isRunning() const { return _timer != 0; }

signals:
    void onWake(std::chrono::milliseconds gap);

private:
    void tick(const QDateTime& now);

    std::chrono::milliseconds _tickInterval;
    std::chrono::milliseconds _wakeThreshold;
    Clock& _clock;
    int _timer = 0;
    std::optional<QDateTime> _lastTick;
    bool _disposed = false;
};

} // namespace belmiq
