/*
 * Draws each icon from points given as fractions of a square, which IconGrid maps into the box, so
 * one set of numbers serves every size. Only the plus sets its own pen; the other icons use the
 * pen that is current once the grid is built. Both microphone icons share one helper, so they
 * differ only by the slash.
 */
#include "features/home/widgets/rail/rail_icons.h"

#include "shared/widgets/icon_grid.h"
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <functional>

namespace belmiq {

namespace {

void paintRailMic(QPainter& painter, const std::function<QPointF(qreal, qreal)>& at, qreal s) {
    // The body is 0.24 of the side wide and its radius is half of that, which makes both ends full
    // half circles.
    painter.drawRoundedRect(QRectF(at(0.38, 0.12), at(0.62, 0.58)), s * 0.12, s * 0.12);
    // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock. Starting
    // at 180 and sweeping 180 therefore runs through the bottom, and the stem starts at that
    // lowest point, 0.72.
    painter.drawArc(QRectF(at(0.24, 0.30), at(0.76, 0.72)), 180 * 16, 180 * 16);
    painter.drawLine(at(0.5, 0.72), at(0.5, 0.88));
}

} // namespace

void paintRailIcon(QPainter& painter, RailIcon icon, const QRectF& box, const QColor& color) {
    const IconGrid grid(painter, box, color, 1.2, 11);
    const qreal s = grid.side();
    // The lambda holds the grid by reference, so it must not outlive this call.
    const std::function<QPointF(qreal, qreal)> at = [&grid](qreal x, qreal y) { return grid.at(x, y); };
    switch (icon) {
    case RailIcon::plus:
        // The stroke grows with the icon but not below 1.5: a side of 18 gives 2, while a side of
        // 9 would give 1 and is raised.
        painter.setPen(QPen(color, std::max(1.5, s / 9), Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(at(0.5, 0.2), at(0.5, 0.8));
        painter.drawLine(at(0.2, 0.5), at(0.8, 0.5));
        break;
    case RailIcon::compass: {
        painter.drawEllipse(QRectF(at(0.1, 0.1), at(0.9, 0.9)));
        QPainterPath needle;
        needle.moveTo(at(0.66, 0.34));
        needle.lineTo(at(0.56, 0.56));
        needle.lineTo(at(0.34, 0.66));
        needle.lineTo(at(0.44, 0.44));
        needle.closeSubpath();
        // Set after the ring is drawn, so the colour fills the needle and not the ring.
        painter.setBrush(color);
        painter.drawPath(needle);
        break;
    }
    case RailIcon::block:
        painter.drawEllipse(QRectF(at(0.14, 0.14), at(0.86, 0.86)));
        painter.drawLine(at(0.25, 0.75), at(0.75, 0.25));
        break;
    case RailIcon::logOut:
        painter.drawPolyline(QPolygonF({at(0.45, 0.15), at(0.18, 0.15), at(0.18, 0.85), at(0.45, 0.85)}));
        painter.drawLine(at(0.38, 0.5), at(0.85, 0.5));
        painter.drawPolyline(QPolygonF({at(0.68, 0.32), at(0.86, 0.5), at(0.68, 0.68)}));
        break;
    case RailIcon::headsetOff:
        // A sweep from 0 to 180 is the upper half, the headband. It ends at height 0.5, where the
        // two ear cups begin.
        painter.drawArc(QRectF(at(0.15, 0.15), at(0.85, 0.85)), 0, 180 * 16);
        painter.drawRoundedRect(QRectF(at(0.15, 0.5), at(0.3, 0.8)), s * 0.05, s * 0.05);
        painter.drawRoundedRect(QRectF(at(0.7, 0.5), at(0.85, 0.8)), s * 0.05, s * 0.05);
        painter.drawLine(at(0.1, 0.1), at(0.9, 0.9));
        break;
    case RailIcon::mic:
        paintRailMic(painter, at, s);
        break;
    case RailIcon::micOff:
        paintRailMic(painter, at, s);
        painter.drawLine(at(0.15, 0.15), at(0.85, 0.85));
        break;
    case RailIcon::speaker: {
        QPainterPath cone;
        cone.moveTo(at(0.12, 0.38));
        cone.lineTo(at(0.3, 0.38));
        cone.lineTo(at(0.52, 0.18));
        cone.lineTo(at(0.52, 0.82));
        cone.lineTo(at(0.3, 0.62));
        cone.lineTo(at(0.12, 0.62));
        cone.closeSubpath();
        painter.drawPath(cone);
        // From -60 over 120 degrees the arc is centred on three o'clock, so both waves open to the
        // right, away from the cone.
        painter.drawArc(QRectF(at(0.45, 0.32), at(0.72, 0.68)), -60 * 16, 120 * 16);
        painter.drawArc(QRectF(at(0.45, 0.16), at(0.9, 0.84)), -60 * 16, 120 * 16);
        break;
    }
    }
}

} // namespace belmiq
