#pragma once

#include "core/utils/text/dice_roller.h"

#include <QList>
#include <QString>
#include <QWidget>
#include <optional>
#include <qcoro/qcorotask.h>

class QPainter;

namespace belmiq {

// What the overlay shows at one moment of its run.
struct DiceOverlayFrame {
    QList<qint64> faces;
    QList<bool> kept;
    qint64 sides = 20;
    QString label;
    double t = 0; // 0..1 over the 1.6 s run
    qint64 keptSum = 0;
    int resultCount = 0;
};

// The elastic-out easing of period 0.4.
double elasticOut(double x);
// Scale, opacity and angle of the dice at `t`.
double diceScaleAt(double t);
double diceOpacityAt(double t);
double diceAngleAt(double t);
// The caption: the label, and once settled "  = " and the kept sum for more than one result.
QString diceCaption(const DiceOverlayFrame& frame);
// Paints the column of dice and its caption into `area` (the whole window).
void paintDiceOverlay(QPainter& painter, const QRect& area, const DiceOverlayFrame& frame);

// A short animation over the whole window: the dice tumble, settle on the results and fade,
// letting every pointer event through. One per call; it takes itself away after 1.6 s.
class DiceRollOverlay : public QWidget {
    Q_OBJECT
public:
    static constexpr qint64 kDurationMs = 1600;

    DiceRollOverlay(QWidget* window, QString label, QList<qint64> results, qint64 sides,
                    QList<bool> keptFlags);
    ~DiceRollOverlay() override;

    const DiceOverlayFrame& frame() const { return _frame; }
    // Takes the overlay away, at most once.
    void done();

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void tick();

    QList<qint64> _results;
    DiceOverlayFrame _frame;
    RandomSource _random;
    qint64 _startMs = 0;
    int _timer = 0;
    bool _done = false;
};

// Starts the animation over `context`'s window; nothing for an empty result list. The first
// use of the dice in a run reports the tabletop activity for rewards.
void showDiceRollAnimation(QWidget* context, const QString& label, const QList<qint64>& results, qint64 sides,
                           std::optional<QList<bool>> keptFlags = std::nullopt);

// A modal card with the dice and the total (0: no total line); completes when it is closed.
QCoro::Task<> showRollResultDialog(QWidget* context, QString title, qint64 total, QList<qint64> dice = {},
                                   qint64 sides = 20);

} // namespace belmiq
