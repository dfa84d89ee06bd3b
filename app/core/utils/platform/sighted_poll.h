#pragma once

#include <QObject>
#include <functional>
#include <optional>

namespace belmiq {

class Clock;

// A view's periodic round (a reload, a presence refresh) on a Clock that runs only
// while the app is in sight (AppSight): out of sight nothing wakes, and back in sight a round
// that fell due meanwhile runs at once, with the next one an interval later.
class SightedPoll : public QObject {
    Q_OBJECT
public:
    SightedPoll(Clock& clock, qint64 intervalMs, std::function<void()> round, QObject* parent = nullptr);
    ~SightedPoll() override;

    // Starts the cadence from now, also when a refresh for another reason just did the round's
    // work: the next round comes one interval later.
    void restart();
    void stop();
    bool isRunning() const { return _dueMs.has_value(); }

private:
    void onInSightChanged(bool inSight);
    void arm(qint64 inMs);
    void disarm();
    void runRound();

    Clock& _clock;
    const qint64 _intervalMs;
    const std::function<void()> _round;
    std::optional<qint64> _dueMs; // monotonic; set while the cadence runs
    int _timer = 0;
};

} // namespace belmiq
