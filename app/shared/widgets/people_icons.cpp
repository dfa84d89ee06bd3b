/*
 * Draws small one-colour icons straight onto a painter, with shapes given as fractions of the icon
 * box that an IconGrid turns into painter coordinates. One switch picks the shape, and three
 * helpers build the parts that several icons share: the head and shoulders, the star polygon and
 * the flame outline. Outlined parts are drawn before the brush is set, since a brush stays in
 * force for the shapes that follow. Two icons then add a detail in a fixed translucent colour over
 * their filled shape.
 */
#include "shared/widgets/people_icons.h"

#include "shared/widgets/icon_grid.h"

#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace belmiq {

namespace {

// A positive `shift` moves the figure left and a negative one right, in grid fractions: unshifted,
// the head is centred at 0.4, so -0.1 brings it to 0.5. Qt measures arcs in sixteenths of a
// degree, and 180 * 16 from zero is the upper half of the ellipse. The shoulders therefore end at
// y 0.86, although their rectangle reaches 1.16.
void person(QPainter& painter, const IconGrid& grid, qreal shift) {
    painter.drawEllipse(grid.rect(0.26 - shift, 0.14, 0.54 - shift, 0.42));
    painter.drawArc(grid.rect(0.1 - shift, 0.56, 0.7 - shift, 1.16), 0, 180 * 16);
}

// Walks twice as many vertices as there are points, even ones on the outer radius and odd ones on
// the inner. Five points give ten vertices 36 degrees apart. Because y grows downwards, starting
// at -90 degrees puts the first tip at the top. The centre is fixed at (0.5, 0.52), so callers
// move the finished polygon to place it elsewhere.
QPolygonF star(const IconGrid& grid, int points, qreal outer, qreal inner) {
    QPolygonF polygon;
    for (int i = 0; i < points * 2; ++i) {
        const qreal angle = -M_PI / 2 + i * M_PI / points;
        const qreal r = i % 2 == 0 ? outer : inner;
        polygon << grid.at(0.5 + r * std::cos(angle), 0.52 + r * std::sin(angle));
    }
    return polygon;
}

// Four curves run clockwise from the tip and end on the starting point, so the outline is closed
// without a closing call.
QPainterPath flame(const IconGrid& grid) {
    QPainterPath path;
    path.moveTo(grid.at(0.5, 0.08));
    path.cubicTo(grid.at(0.62, 0.3), grid.at(0.84, 0.42), grid.at(0.8, 0.66));
    path.cubicTo(grid.at(0.78, 0.84), grid.at(0.64, 0.92), grid.at(0.5, 0.92));
    path.cubicTo(grid.at(0.32, 0.92), grid.at(0.2, 0.8), grid.at(0.2, 0.64));
    path.cubicTo(grid.at(0.2, 0.46), grid.at(0.38, 0.36), grid.at(0.5, 0.08));
    return path;
}

} // namespace

void paintPeopleIcon(QPainter& painter, PeopleIcon icon, const QRectF& box, const QColor& color) {
    const IconGrid grid(painter, box, color, 1.4, 12);
    const auto at = [&grid](qreal x, qreal y) { return grid.at(x, y); };
    const auto rectOf = [&grid](qreal x1, qreal y1, qreal x2, qreal y2) { return grid.rect(x1, y1, x2, y2); };
    // Affects closed shapes drawn after it in the same case; lines and arcs ignore the brush.
    const auto fill = [&painter, &color] { painter.setBrush(color); };
    switch (icon) {
    case PeopleIcon::personAdd:
        person(painter, grid, 0.06);
        painter.drawLine(at(0.8, 0.24), at(0.8, 0.52));
        painter.drawLine(at(0.66, 0.38), at(0.94, 0.38));
        break;
    case PeopleIcon::personRemove:
        person(painter, grid, 0.06);
        painter.drawLine(at(0.66, 0.38), at(0.94, 0.38));
        break;
    case PeopleIcon::personOff:
        // The negative shift centres the figure under the diagonal stroke.
        person(painter, grid, -0.1);
        painter.drawLine(at(0.12, 0.12), at(0.88, 0.88));
        break;
    case PeopleIcon::people:
        person(painter, grid, 0.1);
        painter.drawEllipse(rectOf(0.6, 0.2, 0.82, 0.42));
        painter.drawArc(rectOf(0.56, 0.58, 0.98, 1.0), 0, 180 * 16);
        break;
    case PeopleIcon::chat: {
        QPainterPath bubble;
        bubble.addRoundedRect(rectOf(0.12, 0.16, 0.88, 0.7), grid.side() * 0.1, grid.side() * 0.1);
        painter.drawPath(bubble);
        // Both ends of the tail lie on the bubble's lower edge at y 0.7.
        painter.drawPolyline(QPolygonF({at(0.3, 0.7), at(0.26, 0.88), at(0.46, 0.7)}));
        break;
    }
    case PeopleIcon::check:
        painter.drawPolyline(QPolygonF({at(0.18, 0.52), at(0.4, 0.74), at(0.82, 0.28)}));
        break;
    case PeopleIcon::close:
        painter.drawLine(at(0.24, 0.24), at(0.76, 0.76));
        painter.drawLine(at(0.76, 0.24), at(0.24, 0.76));
        break;
    case PeopleIcon::undo:
        // A negative span runs clockwise: from the top, 200 degrees round by the right and past
        // the bottom. The arc's top is at (0.52, 0.3), where the arrow's shaft ends.
        painter.drawArc(rectOf(0.2, 0.3, 0.84, 0.86), 90 * 16, -200 * 16);
        painter.drawPolyline(QPolygonF({at(0.34, 0.16), at(0.2, 0.3), at(0.36, 0.42)}));
        painter.drawLine(at(0.2, 0.3), at(0.52, 0.3));
        break;
    case PeopleIcon::lock:
    case PeopleIcon::lockOpen:
        painter.drawRoundedRect(rectOf(0.2, 0.46, 0.8, 0.88), grid.side() * 0.06, grid.side() * 0.06);
        // The closed shackle is a full half ellipse whose ends, at y 0.38, continue as two legs
        // down to the body at 0.46. The open one sits higher, starts 20 degrees later and has no
        // right leg, which leaves that side free.
        if (icon == PeopleIcon::lock)
            painter.drawArc(rectOf(0.32, 0.14, 0.68, 0.62), 0, 180 * 16);
        else
            painter.drawArc(rectOf(0.32, 0.1, 0.68, 0.58), 20 * 16, 160 * 16);
        painter.drawLine(at(0.32, 0.38), at(0.32, 0.46));
        if (icon == PeopleIcon::lock)
            painter.drawLine(at(0.68, 0.38), at(0.68, 0.46));
        break;
    case PeopleIcon::inbox:
        painter.drawRoundedRect(rectOf(0.14, 0.16, 0.86, 0.84), grid.side() * 0.06, grid.side() * 0.06);
        painter.drawPolyline(QPolygonF({at(0.14, 0.58), at(0.36, 0.58), at(0.42, 0.68), at(0.58, 0.68),
                                        at(0.64, 0.58), at(0.86, 0.58)}));
        break;
    case PeopleIcon::search:
        painter.drawEllipse(rectOf(0.14, 0.14, 0.62, 0.62));
        painter.drawLine(at(0.56, 0.56), at(0.86, 0.86));
        break;
    case PeopleIcon::block:
        painter.drawEllipse(rectOf(0.12, 0.12, 0.88, 0.88));
        painter.drawLine(at(0.24, 0.24), at(0.76, 0.76));
        break;
    case PeopleIcon::flag:
        painter.drawLine(at(0.24, 0.12), at(0.24, 0.9));
        painter.drawPolygon(
            QPolygonF({at(0.24, 0.16), at(0.8, 0.16), at(0.68, 0.34), at(0.8, 0.52), at(0.24, 0.52)}));
        break;
    case PeopleIcon::gavel:
        painter.save();
        // Rotation acts about the painter's origin, so the centre is moved there and back around
        // it. Without the second translate the head and handle would land away from the box. The
        // restore comes before the base line, which has to stay level.
        painter.translate(at(0.5, 0.5));
        painter.rotate(-45);
        painter.translate(-at(0.5, 0.5));
        painter.drawRoundedRect(rectOf(0.3, 0.14, 0.7, 0.36), 2, 2);
        painter.drawLine(at(0.5, 0.36), at(0.5, 0.86));
        painter.restore();
        painter.drawLine(at(0.1, 0.9), at(0.5, 0.9));
        break;
    case PeopleIcon::shield:
    case PeopleIcon::verified: {
        QPainterPath path;
        path.moveTo(at(0.5, 0.1));
        path.lineTo(at(0.84, 0.22));
        path.cubicTo(at(0.84, 0.58), at(0.7, 0.8), at(0.5, 0.9));
        path.cubicTo(at(0.3, 0.8), at(0.16, 0.58), at(0.16, 0.22));
        path.closeSubpath();
        painter.drawPath(path);
        if (icon == PeopleIcon::verified)
            painter.drawPolyline(QPolygonF({at(0.34, 0.5), at(0.46, 0.62), at(0.68, 0.38)}));
        break;
    }
    case PeopleIcon::tune:
        // Each knob below is centred on one of these lines: 0.19 to 0.33 has its middle at 0.26.
        for (const qreal y : {0.26, 0.5, 0.74})
            painter.drawLine(at(0.14, y), at(0.86, y));
        fill();
        painter.drawEllipse(rectOf(0.58, 0.19, 0.72, 0.33));
        painter.drawEllipse(rectOf(0.26, 0.43, 0.4, 0.57));
        painter.drawEllipse(rectOf(0.5, 0.67, 0.64, 0.81));
        break;
    case PeopleIcon::trash:
        painter.drawLine(at(0.16, 0.24), at(0.84, 0.24));
        painter.drawLine(at(0.4, 0.14), at(0.6, 0.14));
        painter.drawPolyline(QPolygonF({at(0.24, 0.24), at(0.3, 0.88), at(0.7, 0.88), at(0.76, 0.24)}));
        break;
    case PeopleIcon::quote:
        fill();
        for (const qreal x : {0.2, 0.54}) {
            painter.drawEllipse(rectOf(x, 0.3, x + 0.24, 0.54));
            painter.drawLine(at(x + 0.22, 0.44), at(x + 0.08, 0.76));
        }
        break;
    case PeopleIcon::calendar:
        painter.drawRoundedRect(rectOf(0.14, 0.2, 0.86, 0.88), grid.side() * 0.06, grid.side() * 0.06);
        painter.drawLine(at(0.14, 0.4), at(0.86, 0.4));
        painter.drawLine(at(0.34, 0.1), at(0.34, 0.26));
        painter.drawLine(at(0.66, 0.1), at(0.66, 0.26));
        break;
    case PeopleIcon::gamepad:
        painter.drawRoundedRect(rectOf(0.08, 0.3, 0.92, 0.76), grid.side() * 0.2, grid.side() * 0.2);
        painter.drawLine(at(0.26, 0.53), at(0.42, 0.53));
        painter.drawLine(at(0.34, 0.45), at(0.34, 0.61));
        fill();
        painter.drawEllipse(rectOf(0.62, 0.44, 0.68, 0.5));
        painter.drawEllipse(rectOf(0.72, 0.54, 0.78, 0.6));
        break;
    case PeopleIcon::music:
        painter.drawLine(at(0.62, 0.16), at(0.62, 0.72));
        painter.drawLine(at(0.62, 0.16), at(0.82, 0.26));
        fill();
        painter.drawEllipse(rectOf(0.34, 0.62, 0.62, 0.84));
        break;
    case PeopleIcon::terminal:
        painter.drawRoundedRect(rectOf(0.1, 0.18, 0.9, 0.82), grid.side() * 0.06, grid.side() * 0.06);
        painter.drawPolyline(QPolygonF({at(0.26, 0.38), at(0.4, 0.5), at(0.26, 0.62)}));
        painter.drawLine(at(0.48, 0.64), at(0.7, 0.64));
        break;
    case PeopleIcon::badge:
        painter.drawRoundedRect(rectOf(0.14, 0.26, 0.86, 0.86), grid.side() * 0.06, grid.side() * 0.06);
        painter.drawRect(rectOf(0.4, 0.14, 0.6, 0.34));
        painter.drawEllipse(rectOf(0.26, 0.48, 0.44, 0.66));
        painter.drawLine(at(0.54, 0.52), at(0.76, 0.52));
        painter.drawLine(at(0.54, 0.64), at(0.72, 0.64));
        break;
    case PeopleIcon::star:
        fill();
        painter.drawPolygon(star(grid, 5, 0.42, 0.18));
        break;
    case PeopleIcon::sparkles:
        fill();
        // The offsets are in painter units, hence the multiplication by the side: at a side of 20
        // the large star moves 2 left and 1.2 down, the small one 5.2 right and 4.8 up.
        painter.drawPolygon(star(grid, 4, 0.36, 0.1).translated(-grid.side() * 0.1, grid.side() * 0.06));
        painter.drawPolygon(star(grid, 4, 0.18, 0.05).translated(grid.side() * 0.26, -grid.side() * 0.24));
        break;
    case PeopleIcon::fire:
    case PeopleIcon::hotFlame:
        fill();
        painter.drawPath(flame(grid));
        if (icon == PeopleIcon::hotFlame) {
            painter.setBrush(Qt::NoBrush);
            // Replaces the icon colour for the inner arc, which would otherwise vanish against the
            // flame filled with it. The width scales with the side but never drops below 1: 24
            // gives 2, 10 gives 1.
            painter.setPen(QPen(QColor(255, 255, 255, 170), std::max(1.0, grid.side() / 12)));
            painter.drawArc(rectOf(0.36, 0.56, 0.64, 0.84), 200 * 16, 140 * 16);
        }
        break;
    case PeopleIcon::medal:
        painter.drawPolyline(QPolygonF({at(0.3, 0.08), at(0.44, 0.42)}));
        painter.drawPolyline(QPolygonF({at(0.7, 0.08), at(0.56, 0.42)}));
        fill();
        painter.drawEllipse(rectOf(0.28, 0.44, 0.72, 0.88));
        break;
    case PeopleIcon::premium:
        fill();
        painter.drawPolygon(star(grid, 8, 0.38, 0.3));
        painter.setPen(QPen(QColor(0, 0, 0, 90), std::max(1.0, grid.side() / 12)));
        // With the brush still set, the ellipse would be filled rather than a ring. Its rectangle
        // is centred at (0.5, 0.52), the same centre the star uses.
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(rectOf(0.36, 0.38, 0.64, 0.66));
        break;
    case PeopleIcon::hexagon: {
        QPolygonF hex;
        for (int i = 0; i < 6; ++i) {
            // Starting at 30 degrees in steps of 60 puts vertices at 90 and 270 degrees, so the
            // hexagon stands on a tip with upright sides.
            const qreal angle = M_PI / 6 + i * M_PI / 3;
            hex << at(0.5 + 0.4 * std::cos(angle), 0.5 + 0.4 * std::sin(angle));
        }
        fill();
        painter.drawPolygon(hex);
        break;
    }
    case PeopleIcon::diamond:
        fill();
        painter.drawPolygon(
            QPolygonF({at(0.24, 0.18), at(0.76, 0.18), at(0.92, 0.38), at(0.5, 0.88), at(0.08, 0.38)}));
        break;
    }
}

} // namespace belmiq
