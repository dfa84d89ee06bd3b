/*
 * Draws each glyph as vector shapes on a 24-unit grid that is scaled to the caller's box.
 * paintServerGlyph does all the drawing: it sets up a shared outline pen, then one switch case per
 * glyph either strokes with that pen or swaps it for a solid fill. serverGlyphIcon hands that
 * routine to paintedIcon to get a QIcon, while GlyphView calls it from paintEvent with the glyph
 * and colour it stores. The painter's state is saved on entry and restored at the end, so a caller
 * can go on drawing with its own pen and brush.
 */
#include "features/servers/widgets/server_glyphs.h"

#include "shared/widgets/chat_icons.h"

#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace belmiq {

namespace {

// Points of a 24-unit design grid, scaled into the box.
struct Grid {
    QRectF box;
    // Each axis scales by its own side of the box: in a 48 by 48 box at the origin, (12, 12) lands
    // on (24, 24).
    QPointF at(double x, double y) const {
        return {box.left() + x / 24.0 * box.width(), box.top() + y / 24.0 * box.height()};
    }
    // Lengths scale by the width alone, heights included, so circles stay round even in a box that
    // is not square; at 48 wide, 2 units make 4.
    double len(double units) const { return units / 24.0 * box.width(); }
    QRectF rect(double x, double y, double w, double h) const { return {at(x, y), QSizeF(len(w), len(h))}; }
};

} // namespace

void paintServerGlyph(QPainter& painter, ServerGlyph glyph, const QRectF& box, const QColor& color) {
    const Grid g{box};
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // The stroke is 2 units wide but never thinner than 1.2: the floor takes over below a box
    // width of 14.4, so a 12-wide box gets 1.2 instead of 1.0.
    QPen pen(color, std::max(1.2, g.len(2)), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    switch (glyph) {
    case ServerGlyph::verified: {
        QPainterPath star;
        // Sixteen corners, 22.5 degrees apart, alternate between radius 11 and 9, which gives
        // eight blunt points. Taking off a quarter turn puts the first corner at the top, at (12,
        // 1).
        for (int i = 0; i < 16; ++i) {
            const double angle = M_PI * 2 * i / 16 - M_PI / 2;
            const double r = i % 2 ? 9.0 : 11.0;
            const QPointF p = g.at(12 + r * std::cos(angle), 12 + r * std::sin(angle));
            i == 0 ? star.moveTo(p) : star.lineTo(p);
        }
        star.closeSubpath();
        // Filled shapes drop the pen, since a stroke would widen them by half its width on every
        // side.
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        painter.drawPath(star);
        // The tick is white whatever colour was passed, so it needs a badge colour that contrasts
        // with white.
        painter.setPen(QPen(Qt::white, g.len(2.2), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(Qt::NoBrush);
        painter.drawPolyline(QPolygonF{g.at(8, 12.5), g.at(11, 15.5), g.at(16.5, 9.5)});
        break;
    }
    case ServerGlyph::lock:
        painter.drawRoundedRect(g.rect(5, 11, 14, 10), g.len(2), g.len(2));
        // Qt counts arc angles in sixteenths of a degree, counter-clockwise from three o'clock, so
        // 0 and 180 * 16 give the upper half. The arc ends at y 10, and the two short lines carry
        // it down to the body at y 11.
        painter.drawArc(g.rect(8, 4, 8, 12), 0, 180 * 16);
        painter.drawLine(g.at(8, 10), g.at(8, 11));
        painter.drawLine(g.at(16, 10), g.at(16, 11));
        break;
    case ServerGlyph::brokenLink:
        // Starting at the top and turning 180 degrees counter-clockwise gives the left half; the
        // other link starts at -90 degrees and gives the right half. The straight pieces stop at x
        // 10 and 14, which leaves the gap.
        painter.drawArc(g.rect(2, 7, 10, 10), 90 * 16, 180 * 16);
        painter.drawLine(g.at(7, 7), g.at(10, 7));
        painter.drawLine(g.at(7, 17), g.at(10, 17));
        painter.drawArc(g.rect(12, 7, 10, 10), -90 * 16, 180 * 16);
        painter.drawLine(g.at(14, 7), g.at(17, 7));
        painter.drawLine(g.at(14, 17), g.at(17, 17));
        painter.drawLine(g.at(4, 3), g.at(20, 21));
        break;
    case ServerGlyph::flame: {
        // The last curve ends on the starting point (12, 2), so the outline is closed without
        // closeSubpath.
        QPainterPath flame(g.at(12, 2));
        flame.cubicTo(g.at(14, 7), g.at(19, 9), g.at(19, 15));
        flame.cubicTo(g.at(19, 19), g.at(16, 22), g.at(12, 22));
        flame.cubicTo(g.at(8, 22), g.at(5, 19), g.at(5, 15));
        flame.cubicTo(g.at(5, 11), g.at(8, 9), g.at(9, 6));
        flame.cubicTo(g.at(10, 9), g.at(11, 10), g.at(12, 11));
        flame.cubicTo(g.at(13, 8), g.at(13, 5), g.at(12, 2));
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        painter.drawPath(flame);
        break;
    }
    case ServerGlyph::bolt: {
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        painter.drawPolygon(
            QPolygonF{g.at(13, 2), g.at(4, 14), g.at(11, 14), g.at(10, 22), g.at(20, 9), g.at(13, 9)});
        break;
    }
    case ServerGlyph::people:
        painter.drawEllipse(g.rect(5, 4, 7, 7));
        // The rectangle reaches y 25, past the grid, but just its upper half is drawn, so the
        // shoulders end at y 19.
        painter.drawArc(g.rect(2, 13, 13, 12), 0, 180 * 16);
        painter.drawEllipse(g.rect(14, 5, 5, 5));
        // Stopping at 150 degrees leaves out the left end of the arc, on the side of the front
        // figure.
        painter.drawArc(g.rect(14, 13, 9, 10), 0, 150 * 16);
        break;
    case ServerGlyph::block:
        painter.drawEllipse(g.rect(3, 3, 18, 18));
        painter.drawLine(g.at(6, 6), g.at(18, 18));
        break;
    case ServerGlyph::groupOff:
        painter.drawEllipse(g.rect(6, 4, 7, 7));
        painter.drawArc(g.rect(3, 13, 13, 12), 0, 180 * 16);
        painter.drawLine(g.at(3, 3), g.at(21, 21));
        break;
    case ServerGlyph::shield: {
        QPainterPath shield(g.at(12, 2));
        shield.lineTo(g.at(20, 5));
        shield.lineTo(g.at(20, 11));
        shield.cubicTo(g.at(20, 16), g.at(16.5, 20), g.at(12, 22));
        shield.cubicTo(g.at(7.5, 20), g.at(4, 16), g.at(4, 11));
        shield.lineTo(g.at(4, 5));
        shield.closeSubpath();
        painter.drawPath(shield);
        break;
    }
    case ServerGlyph::gavel:
        // This inner save keeps the shift and the turn to the head and handle. The matching
        // restore also brings back the outline pen, without which the base line below would not
        // show.
        painter.save();
        painter.translate(g.at(12, 10));
        // A negative angle turns counter-clockwise on screen, so the handle, drawn straight down,
        // ends up pointing to the lower right.
        painter.rotate(-45);
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        // The origin now lies at the middle of the head, so offsets are plain lengths from len; at
        // would add the box position a second time.
        painter.drawRoundedRect(QRectF(-g.len(6), -g.len(3), g.len(12), g.len(6)), g.len(1), g.len(1));
        painter.drawRect(QRectF(-g.len(1), g.len(3), g.len(2), g.len(10)));
        painter.restore();
        painter.drawLine(g.at(3, 21), g.at(13, 21));
        break;
    case ServerGlyph::checkCircle:
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        painter.drawEllipse(g.rect(2, 2, 20, 20));
        painter.setPen(QPen(Qt::white, g.len(2.2), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(Qt::NoBrush);
        painter.drawPolyline(QPolygonF{g.at(7, 12.5), g.at(10.5, 16), g.at(17, 9)});
        break;
    case ServerGlyph::error:
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        painter.drawEllipse(g.rect(2, 2, 20, 20));
        painter.setPen(QPen(Qt::white, g.len(2.4), Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(g.at(12, 7), g.at(12, 13));
        // A single point shows as a round dot as wide as the pen, thanks to the round cap.
        painter.drawPoint(g.at(12, 17));
        break;
    case ServerGlyph::pauseCircle:
        painter.drawEllipse(g.rect(2, 2, 20, 20));
        painter.drawLine(g.at(10, 8), g.at(10, 16));
        painter.drawLine(g.at(14, 8), g.at(14, 16));
        break;
    case ServerGlyph::clock:
        painter.drawEllipse(g.rect(2, 2, 20, 20));
        painter.drawPolyline(QPolygonF{g.at(12, 6), g.at(12, 12), g.at(16, 14)});
        break;
    case ServerGlyph::sort:
        painter.drawLine(g.at(4, 7), g.at(20, 7));
        painter.drawLine(g.at(7, 12), g.at(17, 12));
        painter.drawLine(g.at(10, 17), g.at(14, 17));
        break;
    case ServerGlyph::filterOff:
        painter.drawPolygon(
            QPolygonF{g.at(3, 4), g.at(21, 4), g.at(14, 12), g.at(14, 20), g.at(10, 18), g.at(10, 12)});
        painter.drawLine(g.at(3, 3), g.at(21, 21));
        break;
    case ServerGlyph::searchOff:
        painter.drawEllipse(g.rect(3, 3, 13, 13));
        // The handle starts on the rim: the lens has its centre at 9.5 and radius 6.5, so its
        // lower right edge lies near 14.1 on both axes.
        painter.drawLine(g.at(14, 14), g.at(21, 21));
        painter.drawLine(g.at(7, 7), g.at(12, 12));
        painter.drawLine(g.at(12, 7), g.at(7, 12));
        break;
    case ServerGlyph::search:
        painter.drawEllipse(g.rect(3, 3, 13, 13));
        painter.drawLine(g.at(14.5, 14.5), g.at(21, 21));
        break;
    case ServerGlyph::chevronLeft:
        painter.drawPolyline(QPolygonF{g.at(15, 5), g.at(8, 12), g.at(15, 19)});
        break;
    case ServerGlyph::chevronRight:
        painter.drawPolyline(QPolygonF{g.at(9, 5), g.at(16, 12), g.at(9, 19)});
        break;
    case ServerGlyph::chevronDown:
        painter.drawPolyline(QPolygonF{g.at(6, 9), g.at(12, 15), g.at(18, 9)});
        break;
    case ServerGlyph::close:
        painter.drawLine(g.at(6, 6), g.at(18, 18));
        painter.drawLine(g.at(18, 6), g.at(6, 18));
        break;
    }
    // Pairs with the save at the top, so a case has to leave by break and not by return.
    painter.restore();
}

QIcon serverGlyphIcon(ServerGlyph glyph, const QColor& color, int size) {
    // The lambda refers to the parameters by reference, so it is valid only while this call runs.
    return paintedIcon(size, [&](QPainter& painter, const QRectF& box) { paintServerGlyph(painter, glyph, box, color); });
}

GlyphView::GlyphView(ServerGlyph glyph, const QColor& color, int size, QWidget* parent)
    : QWidget(parent)
    , _glyph(glyph)
    , _color(color) {
    setFixedSize(size, size);
    // Clicks go through to the widget underneath, so a glyph placed on a button does not swallow
    // them.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

// Only schedules a repaint; the size set in the constructor stays.
void GlyphView::setGlyph(ServerGlyph glyph, const QColor& color) {
    _glyph = glyph;
    _color = color;
    update();
}

void GlyphView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paintServerGlyph(painter, _glyph, QRectF(rect()), _color);
}

} // namespace belmiq
