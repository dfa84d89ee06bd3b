/*
 * Estimates the server's time as the local clock plus an offset. note turns each received time
 * into an offset sample and picks a new target; ease moves the applied offset toward it, and both
 * note and now call it. Until the first sample the offset is zero, so now gives plain local time.
 */
#include "features/voice/games/marble_world/client/world_server_clock.h"

#include "core/utils/clock.h"

#include <algorithm>
#include <cmath>

namespace belmiq {

namespace {
constexpr WorldServerClock::Micros kSampleWindow = std::chrono::seconds(20);
constexpr WorldServerClock::Micros kMaxDrift = std::chrono::seconds(2);
constexpr double kEaseRate = 0.1;
} // namespace

WorldServerClock::Micros WorldServerClock::localMicros() const {
    return std::chrono::milliseconds(_clock.now().toMSecsSinceEpoch());
}

void WorldServerClock::note(const QDateTime& serverTime) {
    const Micros now = localMicros();
    const Micros offset = Micros(std::chrono::milliseconds(serverTime.toMSecsSinceEpoch())) - now;
    _samples.emplace_back(now, offset);
    // The sample just added has age zero and survives, so the maximum below always exists.
    std::erase_if(_samples, [&](const auto& sample) { return now - sample.first > kSampleWindow; });
    const auto best = std::max_element(_samples.begin(), _samples.end(),
                                       [](const auto& a, const auto& b) { return a.second < b.second; });
    // Time elapsed so far is spent moving toward the old estimate before that is replaced.
    ease();
    _estimate = best->second;
    if (_known && std::chrono::abs(_estimate - _applied) <= kMaxDrift)
        return;
    _known = true;
    // Older samples are dropped too, or a larger offset from before the jump could win again.
    _samples = {{now, offset}};
    _estimate = offset;
    _applied = offset;
}

void WorldServerClock::ease() {
    const Micros now = localMicros();
    // Updated even when nothing is eased, so idle time does not build up into one large step
    // later. After 500 ms the step is at most 50 ms.
    const std::optional<Micros> previous = std::exchange(_lastEase, now);
    if (!previous || _applied == _estimate || now <= *previous)
        return;
    const Micros step(std::llround(double((now - *previous).count()) * kEaseRate));
    const Micros gap = _estimate - _applied;
    if (std::chrono::abs(gap) > step)
        _applied += gap > Micros(0) ? step : -step;
    else
        _applied = _estimate;
}

QDateTime WorldServerClock::now() {
    ease();
    return _clock.now().toUTC().addMSecs(std::chrono::duration_cast<std::chrono::milliseconds>(_applied).count());
}

} // namespace belmiq
