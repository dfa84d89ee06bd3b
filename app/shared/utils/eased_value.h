#pragma once

#include <QEasingCurve>
#include <QObject>

namespace belmiq {

class ClockAnimation;

// A number that follows its target over a fixed time on the app's Clock instead of jumping:
// each new target starts a run from the value shown at that moment, so targets that change
// faster than the run still move smoothly. The first target is taken at once.
class EasedValue : public QObject {
    Q_OBJECT
public:
    EasedValue(qint64 durationMs, QEasingCurve curve, QObject* parent = nullptr);

    void setTarget(double target);
    double value() const;

signals:
    void changed();

private:
    ClockAnimation* _run;
    QEasingCurve _curve;
    qint64 _durationMs;
    qint64 _startedMs = 0;
    bool _set = false;
    double _from = 0;
    double _to = 0;
};

} // namespace belmiq
