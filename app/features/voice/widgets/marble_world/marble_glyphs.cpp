/*
 * Draws each glyph with strokes on a 24 x 24 grid that is scaled to the box asked for. The painter
 * is saved, moved to the box and given a round two-unit pen before the switch, and restored after
 * it, so a case draws in grid units and may change pen or brush freely. The icon function wraps
 * the same drawing, which keeps icons and directly painted glyphs alike.
 */
#include "features/voice/widgets/marble_world/marble_glyphs.h"

#include "shared/widgets/chat_icons.h"

#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace belmiq {

void paintMarbleGlyph(QPainter& painter, MarbleGlyph glyph, const QRectF& box, const QColor& color) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // The width alone sets the scale for both axes, so the box is expected to be square: one 48
    // wide doubles the grid and makes the stroke 4 wide.
    const double u = box.width() / 24.0;
    painter.translate(box.topLeft());
    painter.scale(u, u);
    QPen pen(color, 2.0);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    switch (glyph) {
    case MarbleGlyph::plus:
        painter.drawLine(QPointF(5, 12), QPointF(19, 12));
        painter.drawLine(QPointF(12, 5), QPointF(12, 19));
        break;
    case MarbleGlyph::minus:
        painter.drawLine(QPointF(5, 12), QPointF(19, 12));
        break;
    case MarbleGlyph::fitScreen:
        // Each entry is a corner and the direction inwards from it: 20, 4, -1, 1 draws to (15, 4)
        // and to (20, 9).
        for (auto [x, y, dx, dy] :
             {std::array{4, 4, 1, 1}, {20, 4, -1, 1}, {4, 20, 1, -1}, {20, 20, -1, -1}}) {
            painter.drawLine(QPointF(x, y), QPointF(x + 5 * dx, y));
            painter.drawLine(QPointF(x, y), QPointF(x, y + 5 * dy));
        }
        painter.drawRoundedRect(QRectF(8.5, 9, 7, 6), 1, 1);
        break;
    case MarbleGlyph::help: {
        painter.drawEllipse(QPointF(12, 12), 9, 9);
        QPainterPath q;
        q.moveTo(9.2, 9.6);
        q.cubicTo(9.2, 6.2, 14.8, 6.2, 14.8, 9.6);
        q.cubicTo(14.8, 11.6, 12, 11.8, 12, 14);
        painter.drawPath(q);
        // The dot is filled without a pen, since the two-unit stroke would add a whole unit to its
        // radius of 1.2.
        painter.setBrush(color);
        painter.setPen(Qt::NoPen);
        painter.drawEllipse(QPointF(12, 17.2), 1.2, 1.2);
        break;
    }
    case MarbleGlyph::leaderboard:
        painter.drawRect(QRectF(3.5, 12, 5, 8));
        painter.drawRect(QRectF(9.5, 5, 5, 15));
        painter.drawRect(QRectF(15.5, 9, 5, 11));
        break;
    case MarbleGlyph::globe:
        painter.drawEllipse(QPointF(12, 12), 9, 9);
        painter.drawEllipse(QPointF(12, 12), 4, 9);
        painter.drawLine(QPointF(3, 12), QPointF(21, 12));
        break;
    case MarbleGlyph::shield: {
        QPainterPath s;
        s.moveTo(12, 3);
        s.lineTo(19, 6);
        s.lineTo(19, 11);
        s.cubicTo(19, 16, 15.5, 19.5, 12, 21);
        s.cubicTo(8.5, 19.5, 5, 16, 5, 11);
        s.lineTo(5, 6);
        s.closeSubpath();
        painter.drawPath(s);
        break;
    }
    case MarbleGlyph::flag: {
        painter.drawLine(QPointF(6, 3), QPointF(6, 21));
        QPainterPath f;
        f.moveTo(6, 4);
        f.lineTo(18, 4);
        f.lineTo(15, 8.5);
        f.lineTo(18, 13);
        f.lineTo(6, 13);
        // The path stays open at the pole, whose line already covers that edge.
        painter.drawPath(f);
        break;
    }
    case MarbleGlyph::swap:
        painter.drawLine(QPointF(4, 8), QPointF(19, 8));
        painter.drawPolyline(QPolygonF({QPointF(15, 4), QPointF(19, 8), QPointF(15, 12)}));
        painter.drawLine(QPointF(5, 16), QPointF(20, 16));
        painter.drawPolyline(QPolygonF({QPointF(9, 12), QPointF(5, 16), QPointF(9, 20)}));
        break;
    case MarbleGlyph::trophy: {
        QPainterPath cup;
        cup.moveTo(7, 4);
        cup.lineTo(17, 4);
        cup.lineTo(17, 9);
        cup.cubicTo(17, 12.5, 14.5, 14.5, 12, 14.5);
        cup.cubicTo(9.5, 14.5, 7, 12.5, 7, 9);
        cup.closeSubpath();
        painter.drawPath(cup);
        // Qt counts arc angles in sixteenths of a degree, counterclockwise from three o'clock:
        // from 90 over 180 degrees the left handle bulges left, from -90 the right one bulges
        // right.
        painter.drawArc(QRectF(3, 5, 5, 5), 90 * 16, 180 * 16);
        painter.drawArc(QRectF(16, 5, 5, 5), -90 * 16, 180 * 16);
        painter.drawLine(QPointF(12, 14.5), QPointF(12, 18));
        painter.drawLine(QPointF(8, 20), QPointF(16, 20));
        break;
    }
    case MarbleGlyph::close:
        painter.drawLine(QPointF(6, 6), QPointF(18, 18));
        painter.drawLine(QPointF(18, 6), QPointF(6, 18));
        break;
    case MarbleGlyph::more:
        // Filled dots need the pen off here too, or each radius of 1.8 would grow to 2.8.
        painter.setBrush(color);
        painter.setPen(Qt::NoPen);
        for (double y : {5.5, 12.0, 18.5})
            painter.drawEllipse(QPointF(12, y), 1.8, 1.8);
        break;
    case MarbleGlyph::check:
        painter.drawPolyline(QPolygonF({QPointF(5, 12.5), QPointF(10, 17.5), QPointF(19.5, 7)}));
        break;
    case MarbleGlyph::hourglass:
        painter.drawLine(QPointF(6, 3.5), QPointF(18, 3.5));
        painter.drawLine(QPointF(6, 20.5), QPointF(18, 20.5));
        painter.drawPolyline(QPolygonF(
            {QPointF(7.5, 3.5), QPointF(7.5, 7), QPointF(12, 12), QPointF(7.5, 17), QPointF(7.5, 20.5)}));
        painter.drawPolyline(QPolygonF(
            {QPointF(16.5, 3.5), QPointF(16.5, 7), QPointF(12, 12), QPointF(16.5, 17), QPointF(16.5, 20.5)}));
        break;
    }
    // Cases must leave the switch with break: a return would skip this and leave the caller's
    // painter moved and scaled.
    painter.restore();
}

// Glyph and colour are captured by value, so the drawing function does not depend on this call's
// arguments if it runs after the call has returned.
QIcon marbleGlyphIcon(MarbleGlyph glyph, const QColor& color, int size) {
    return paintedIcon(
        size, [=](QPainter& painter, const QRectF& box) { paintMarbleGlyph(painter, glyph, box, color); });
}

} // namespace belmiq
