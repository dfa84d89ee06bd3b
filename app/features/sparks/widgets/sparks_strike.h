#pragma once

#include "core/sound/sound_type.h"
#include "features/sparks/services/sparks_celebrations.h"

#include <QColor>
#include <QImage>
#include <QPointF>
#include <QWidget>
#include <functional>

namespace belmiq {

class ClockAnimation;
struct SparksStrikeTier;
struct SparksStrikeScene;

// The full-window celebration of one credit: the window darkens, flickers announce the strike,
// bolts hit the lower middle, rings spread, sparks fly into a counter that counts up, and all
// fades out. A click, Escape, Enter or Space skips the rest.
class SparksStrike : public QWidget {
    Q_OBJECT
public:
    struct Hooks {
        std::function<void()> onDone;
        std::function<void(SoundType)> play;
        std::function<void()> silence;
    };
    SparksStrike(SparksCreditRef credit, Hooks hooks, QWidget* parent = nullptr);
    ~SparksStrike() override;

    const SparksCreditRef& credit() const { return _credit; }
    const SparksStrikeTier& tier() const { return *_tier; }
    bool reducedMotion() const { return _reduceMotion; }
    int totalMs() const;
    // Elapsed time of the run.
    double elapsedMs() const;
    bool isFinished() const { return _finished; }

    // What a frame at `ms` shows: the global fade, the backdrop's darkness and the shake.
    double presenceAt(double ms) const;
    double dimAt(double ms) const;
    QPointF shakeAt(double ms) const;
    // The counter at `ms`: its opacity, scale and the number shown.
    struct Counter {
        double opacity;
        double scale;
        qint64 number;
    };
    Counter counterAt(double ms) const;
    // "+" and the number, the unit, the subtitle; the live region's label.
    QString countText(double ms) const;
    QString unitText() const;
    QString subtitleText() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void onTick();
    void sounds();
    void finish(bool skipped);
    void paintCounter(QPainter& painter, double ms);
    const QImage& counterBacking();

    SparksCreditRef _credit;
    Hooks _hooks;
    const SparksStrikeTier* _tier;
    const SparksStrikeScene* _scene;
    bool _reduceMotion;
    bool _finished = false;
    bool _rumbleStarted = false;
    bool _strikePlayed = false;
    ClockAnimation* _run;
    QImage _backing;
    QColor _backingColour;
};

// The reason for a quest credit, from the rewards area; empty until it answers.
using SparksQuestReason = std::function<QString(const QString& questKey)>;
void setSparksQuestReason(SparksQuestReason reason);
// "for {server}" for a pack, the quest's reason for a quest; else empty.
QString sparksCreditSubtitle(const SparksCredit& credit);

} // namespace belmiq
