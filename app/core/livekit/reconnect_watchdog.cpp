/*
 * Counts clock ticks to see that a room has stayed connected long enough, then runs a callback
 * once. arm() begins a fresh count, tick() advances it, and success, giving up and destruction all
 * reset it through cancel().
 */
#include "core/livekit/reconnect_watchdog.h"

#include "core/utils/clock.h"

namespace belmiq {

ReconnectWatchdog::ReconnectWatchdog(std::function<bool()> isConnected, QObject* parent)
    : QObject(parent)
    , _isConnected(std::move(isConnected)) {}

ReconnectWatchdog::~ReconnectWatchdog() {
    cancel();
}

void ReconnectWatchdog::arm(std::function<void()> onLost) {
    cancel();
    _onLost = std::move(onLost);
    _timer = Clock::instance().periodic(kTickMs, this, [this] { tick(); });
}

void ReconnectWatchdog::tick() {
    if (!_timer)
        return;
    _elapsedMs += kTickMs;
    if (_isConnected && _isConnected()) {
        _connectedForMs += kTickMs;
        if (_connectedForMs >= kSettleMs) {
            // What runs may arm the watchdog again: it gets a fresh one.
            std::function<void()> lost = std::move(_onLost);
            cancel();
            if (lost)
                lost();
        }
        return;
    }
    // One disconnected tick starts the settle count again. Only such a tick tests the limit, so a
    // room connected at 90 s can still complete its five ticks.
    _connectedForMs = 0;
    if (_elapsedMs >= kGiveUpMs)
        cancel();
}

void ReconnectWatchdog::cancel() {
    if (_timer)
        Clock::instance().cancel(_timer);
    _timer = 0;
    _onLost = nullptr;
    _elapsedMs = 0;
    _connectedForMs = 0;
}

} // namespace belmiq
