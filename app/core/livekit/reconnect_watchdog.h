#pragma once

#include <QObject>
#include <functional>

namespace belmiq {

// Completes a room reconnect whose "reconnected" event never came: once armed, it ticks every
// second and calls `onLost` after the room has been connected for 5 s without a break; it gives
// up silently after 90 s.
class ReconnectWatchdog : public QObject {
public:
    static constexpr qint64 kSettleMs = 5000;
    static constexpr qint64 kTickMs = 1000;
    static constexpr qint64 kGiveUpMs = 90000;

    explicit ReconnectWatchdog(std::function<bool()> isConnected, QObject* parent = nullptr);
    ~ReconnectWatchdog() override;

    void arm(std::function<void()> onLost);
    void tick();
    void cancel();

    bool armed() const { return _timer != 0; }
    qint64 elapsedMs() const { return _elapsedMs; }
    qint64 connectedForMs() const { return _connectedForMs; }

private:
    std::function<bool()> _isConnected;
    std::function<void()> _onLost;
    int _timer = 0;
    qint64 _elapsedMs = 0;
    qint64 _connectedForMs = 0;
};

} // namespace belmiq
