#pragma once

#include <QColor>
#include <QPainter>
#include <QRectF>

#include <algorithm>

namespace belmiq {

// Lays out a painted line icon: the largest square centred in `box`, coordinates from 0 to 1
// across it, antialiasing and a round-capped pen in the icon's colour (at least `minStroke`
// wide, else a `strokeShare`-th of the side). The painter is restored when the grid goes.
class IconGrid {
public:
    IconGrid(QPainter& painter, const QRectF& box, const QColor& color, qreal minStroke, qreal strokeShare)
        : _painter(painter), _side(std::min(box.width(), box.height())),
          _origin(box.center().x() - _side / 2, box.center().y() - _side / 2) {
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(color, std::max(minStroke, _side / strokeShare), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(Qt::NoBrush);
    }
    ~IconGrid() { _painter.restore(); }
    IconGrid(const IconGrid&) = delete;
    IconGrid& operator=(const IconGrid&) = delete;

    qreal side() const { return _side; }
    QPointF at(qreal x, qreal y) const { return {_origin.x() + x * _side, _origin.y() + y * _side}; }
    QRectF rect(qreal x1, qreal y1, qreal x2, qreal y2) const { return {at(x1, y1), at(x2, y2)}; }

private:
    QPainter& _painter;
    qreal _side;
    QPointF _origin;
};

} // namespace belmiq
