#pragma once

#include <QHash>
#include <QObject>
#include <functional>

namespace belmiq {

class Clock;

// The one frame ticker of the app, on the app's Clock (so tests can drive it with a
// ManualClock): about 60 ticks a second while anybody listens, none at all otherwise. Views
// that animate every frame listen only while they are shown, so a hidden or minimised window
// costs nothing.
class FrameClock : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kFrameMs = 16;

    static FrameClock& instance();

    // `onFrame` gets the time since this listener started, in ms; it stops with `context`.
    // Returns an id for stop() (never 0).
    int listen(QObject* context, std::function<void(qint64 elapsedMs)> onFrame);
    void stop(int id);
    bool running() const { return _timer != 0; }
    int listeners() const { return int(_listeners.size()); }

private:
    struct Listener {
        QObject* context;
        qint64 startedMs;
        std::function<void(qint64)> onFrame;
        QMetaObject::Connection ends;
    };
    void tick();
    void stopTimerIfIdle();

    QHash<int, Listener> _listeners;
    int _nextId = 1;
    int _timer = 0;
    Clock* _timerClock = nullptr;
};

} // namespace belmiq
