#pragma once

#include <QColor>
#include <QRectF>
#include <QWidget>
#include <functional>

class QPainter;

namespace belmiq {

// Small pictures the reward views draw themselves.
void paintTrophyIcon(QPainter& painter, const QRectF& box, const QColor& colour);
void paintLockIcon(QPainter& painter, const QRectF& box, const QColor& colour);
void paintChevron(QPainter& painter, const QRectF& box, const QColor& colour, bool pointsLeft);
// Three banner swatches fanned out: the banner voucher's mark.
void paintVoucherGlyph(QPainter& painter, const QRectF& square);

// A widget that paints with a function, at a fixed size.
class PaintedBox : public QWidget {
public:
    using Painter = std::function<void(QPainter&, const QRectF&)>;
    PaintedBox(QSize size, Painter painter, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Painter _painter;
};

// A rounded track filled from the start side to `fraction` with the primary gradient.
class QuestBar : public QWidget {
public:
    QuestBar(double fraction, int height, QWidget* parent = nullptr);
    double fraction() const { return _fraction; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double _fraction;
};

} // namespace belmiq
