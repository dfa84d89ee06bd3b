#pragma once

#include "core/utils/clock.h"

#include <functional>

namespace belmiq {

// Debounced save: only the last scheduled action runs, `delay` after its scheduling.
// Owners call flush() when they close, so a pending save runs at once instead of being lost;
// quitting the app (exitApp) flushes every autosave still alive.
class Autosave {
public:
    explicit Autosave(qint64 delayMs, Clock& clock = Clock::instance());
    // Drops a pending action; owners flush first.
    ~Autosave();
    Autosave(const Autosave&) = delete;
    Autosave& operator=(const Autosave&) = delete;

    // Replaces any pending action (which then never runs) and restarts the delay.
    void schedule(std::function<void()> action);
    // Runs the pending action now, if there is one.
    void flush();
    bool isPending() const { return static_cast<bool>(_pending); }

private:
    qint64 _delayMs;
    Clock& _clock;
    int _timer = 0;
    std::function<void()> _pending;
};

} // namespace belmiq
