#pragma once

#include <QList>
#include <QObject>

namespace belmiq {

class Clock;

// The send rate limit of a channel or a conversation: at most ten sends within ten seconds. A send over the
// limit is refused and starts a countdown of the seconds until the oldest counted send is ten seconds old;
// the composer shows it. The countdown does not lock anything: each later send is measured again, and each
// refused one restarts the countdown.
class SendCooldown : public QObject {
    Q_OBJECT
public:
    static constexpr int kSendsPerWindow = 10;
    static constexpr qint64 kWindowMs = 10'000;

    // On the process's clock, as it is at each send.
    explicit SendCooldown(QObject* parent = nullptr);
    SendCooldown(Clock& time, QObject* parent);

    // True when the send may go (it is counted from now on, whatever it turns out to be);
    // false when it is over the limit, which starts the countdown.
    bool admit();
    // Whole seconds of the countdown left; 0 when none runs.
    int secondsLeft() const { return _seconds; }

signals:
    void secondsLeftChanged(int seconds);

private:
    void startCountdown();
    void tick();
    void stopTimer();
    Clock& clock() const;

    Clock* _clock = nullptr;    // none: the process's
    QList<qint64> _recentSends; // monotonic times of the counted sends, oldest first
    int _seconds = 0;
    int _timer = 0;
};

} // namespace belmiq
