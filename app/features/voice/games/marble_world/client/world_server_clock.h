#pragma once

#include <QDateTime>

#include <chrono>
#include <optional>
#include <utility>
#include <vector>

namespace belmiq {

class Clock;

// The server's clock as estimated from the times it sends. The best sample of the last 20 s
// (the largest offset: the one delayed least on its way) is the estimate; the offset in use
// eases toward it at a tenth of the local clock's pace, so the shown time never steps, except
// on the first sample and on a jump of more than 2 s.
class WorldServerClock {
public:
    using Micros = std::chrono::microseconds;

    explicit WorldServerClock(const Clock& clock) : _clock(clock) {}

    void note(const QDateTime& serverTime);
    QDateTime now();

    Micros applied() const { return _applied; }
    Micros estimate() const { return _estimate; }

private:
    void ease();
    Micros localMicros() const;

    const Clock& _clock;
    Micros _applied{0};
    Micros _estimate{0};
    bool _known = false;
    std::vector<std::pair<Micros, Micros>> _samples; // local time, offset
    std::optional<Micros> _lastEase;
};

} // namespace belmiq
