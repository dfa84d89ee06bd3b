#pragma once

#include <QObject>

namespace belmiq {

// A run of fixed length on the app's Clock: after start() it ticks about 60 times a second
// until the duration has passed, so views can be tested with a ManualClock. A new start
// restarts the run from the beginning.
class ClockAnimation : public QObject {
    Q_OBJECT
public:
    explicit ClockAnimation(qint64 durationMs, QObject* parent = nullptr);
    ~ClockAnimation() override;

    void start();
    void stop();
    bool isRunning() const { return _timer != 0; }
    // 0 before the first start, 1 once finished.
    double progress() const { return _progress; }

signals:
    void ticked(double progress);

private:
    void tick();

    qint64 _durationMs;
    qint64 _startedMs = 0;
    int _timer = 0;
    double _progress = 0;
};

} // namespace belmiq
