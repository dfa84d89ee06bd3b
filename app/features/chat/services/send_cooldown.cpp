#include "features/chat/services/send_cooldown.h"

#include "core/utils/clock.h"

#include <algorithm>
#include <utility>

namespace belmiq {

SendCooldown::SendCooldown(QObject* parent) : QObject(parent) {}

SendCooldown::SendCooldown(Clock& time, QObject* parent)
    : QObject(parent)
    , _clock(&time) {}

Clock& SendCooldown::clock() const {
    return _clock ? *_clock : Clock::instance();
}

bool SendCooldown::admit() {
    const qint64 now = clock().monotonicMs();
    _recentSends.removeIf([now](qint64 at) { return now - at > kWindowMs; });
    if (_recentSends.size() >= kSendsPerWindow) {
        startCountdown();
        return false;
    }
    _recentSends.append(now);
    return true;
}

void SendCooldown::startCountdown() {
    const qint64 elapsedSeconds = (clock().monotonicMs() - _recentSends.first()) / 1000;
    _seconds = std::max<int>(1, int(kWindowMs / 1000 - elapsedSeconds));
    stopTimer();
    _timer = clock().periodic(1000, this, [this] { tick(); });
    emit secondsLeftChanged(_seconds);
}

void SendCooldown::tick() {
    --_seconds;
    if (_seconds < 1) {
        _seconds = 0;
        stopTimer();
    }
    emit secondsLeftChanged(_seconds);
}

void SendCooldown::stopTimer() {
    if (_timer)
        clock().cancel(std::exchange(_timer, 0));
}

} // namespace belmiq
