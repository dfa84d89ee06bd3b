#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

namespace belmiq {

// Which boot step runs and for how long; one per process.
class BootTrace {
public:
    static BootTrace& instance();
    // Tests start a fresh trace at the clock's current time.
    void reset();

    // Starts a step; returns its trace line "[boot] <name> (+<ms>ms)".
    QString step(const QString& name);
    QString currentStep() const { return _step; }

    qint64 sinceStartMs() const;
    qint64 elapsedMs() const;

    // The current step when the first frame is not out and it has run 8 s or more.
    std::optional<QString> stalledFor() const;
    QString stallLine() const;

    void firstFrame() { _firstFrame = true; }
    bool hasFirstFrame() const { return _firstFrame; }

    static constexpr qint64 kStallMs = 8000;

private:
    BootTrace();

    QDateTime _bootStarted;
    QDateTime _stepStarted;
    QString _step;
    bool _firstFrame = false;
};

} // namespace belmiq
