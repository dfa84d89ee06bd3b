/*
 * Paints each icon from a few strokes given in fractions of a square, so one drawing serves every
 * size. `paintHomeIcon` sets up an `IconGrid`, which saves the painter, prepares its pen and turns
 * fractions into painter coordinates, and then draws the chosen case. Several icons are passed on
 * to `paintChatIcon` with the caller's own box and colour. `homeIcon` runs the same painting
 * through `paintedIcon` to get a `QIcon`.
 */
#include "shared/widgets/home_icons.h"

#include "shared/widgets/chat_icons.h"
#include "shared/widgets/icon_grid.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace belmiq {

void paintHomeIcon(QPainter& painter, HomeIcon icon, const QRectF& box, const QColor& color) {
    // The stroke is a twelfth of the side but at least 1.5: 2 px at 24, 1.5 at 16. The grid has to
    // live to the end of the function, as its destructor restores the painter; the pens and
    // brushes set in the cases below rely on that.
    const IconGrid grid(painter, box, color, 1.5, 12);
    const qreal s = grid.side();
    const auto at = [&grid](qreal x, qreal y) { return grid.at(x, y); };
    const auto rectOf = [&grid](qreal x1, qreal y1, qreal x2, qreal y2) { return grid.rect(x1, y1, x2, y2); };
    switch (icon) {
    case HomeIcon::cloud:
    case HomeIcon::cloudOff: {
        // Two small lobes and a large one on a flat base.
        QPainterPath cloud;
        cloud.moveTo(at(0.26, 0.76));
        // Path angles are in degrees from three o'clock, and a negative sweep runs clockwise. This
        // arc goes from the bottom of the left lobe round its left side to the top; `arcTo` joins
        // each next arc with a straight line.
        cloud.arcTo(rectOf(0.06, 0.46, 0.36, 0.76), 270, -180);
        cloud.arcTo(rectOf(0.24, 0.24, 0.68, 0.68), 180, -150);
        cloud.arcTo(rectOf(0.62, 0.46, 0.92, 0.76), 90, -180);
        // Draws the flat base, from (0.77, 0.76) back to the start at (0.26, 0.76).
        cloud.closeSubpath();
        painter.drawPath(cloud);
        if (icon == HomeIcon::cloudOff)
            painter.drawLine(at(0.14, 0.14), at(0.86, 0.86));
        break;
    }
    case HomeIcon::serverRack:
        // The units span 0.16 to 0.42 and 0.58 to 0.84, which leaves equal margins above and
        // below.
        for (const qreal top : {0.16, 0.58}) {
            painter.drawRoundedRect(rectOf(0.14, top, 0.86, top + 0.26), s * 0.05, s * 0.05);
            // With the round-capped pen a point comes out as a dot as wide as the stroke.
            painter.drawPoint(at(0.28, top + 0.13));
            painter.drawLine(at(0.56, top + 0.13), at(0.74, top + 0.13));
        }
        break;
    case HomeIcon::forum:
        paintChatIcon(painter, ChatIcon::forum, box, color);
        break;
    case HomeIcon::pauseCircle:
        painter.drawEllipse(rectOf(0.1, 0.1, 0.9, 0.9));
        painter.drawLine(at(0.42, 0.36), at(0.42, 0.64));
        painter.drawLine(at(0.58, 0.36), at(0.58, 0.64));
        break;
    case HomeIcon::logOut:
        paintChatIcon(painter, ChatIcon::logOut, box, color);
        break;
    case HomeIcon::block:
        painter.drawEllipse(rectOf(0.1, 0.1, 0.9, 0.9));
        // The ring's radius is 0.4, so its diagonal points lie at 0.5 ± 0.283; the slash ends
        // practically on the ring.
        painter.drawLine(at(0.22, 0.22), at(0.78, 0.78));
        break;
    case HomeIcon::explore: {
        painter.drawEllipse(rectOf(0.1, 0.1, 0.9, 0.9));
        QPainterPath needle;
        needle.moveTo(at(0.66, 0.34));
        needle.lineTo(at(0.56, 0.56));
        needle.lineTo(at(0.34, 0.66));
        needle.lineTo(at(0.44, 0.44));
        needle.closeSubpath();
        // The grid sets no brush, so a filled shape has to set its own.
        painter.setBrush(color);
        painter.drawPath(needle);
        break;
    }
    case HomeIcon::add:
        // Heavier than the grid's pen: a ninth of the side, so 2 px instead of 1.5 at 18.
        painter.setPen(QPen(color, std::max(1.5, s / 9), Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(at(0.5, 0.2), at(0.5, 0.8));
        painter.drawLine(at(0.2, 0.5), at(0.8, 0.5));
        break;
    case HomeIcon::play: {
        QPainterPath triangle;
        // The triangle reaches from 0.32 to 0.80, right of the middle, which puts its centre of
        // gravity at x = 0.48, close to the centre of the square.
        triangle.moveTo(at(0.32, 0.2));
        triangle.lineTo(at(0.80, 0.5));
        triangle.lineTo(at(0.32, 0.8));
        triangle.closeSubpath();
        painter.setBrush(color);
        painter.drawPath(triangle);
        break;
    }
    case HomeIcon::download:
        painter.drawLine(at(0.5, 0.14), at(0.5, 0.64));
        painter.drawPolyline(QPolygonF({at(0.30, 0.46), at(0.5, 0.66), at(0.70, 0.46)}));
        painter.drawLine(at(0.18, 0.84), at(0.82, 0.84));
        break;
    case HomeIcon::refresh:
        // `drawArc` counts in sixteenths of a degree, anticlockwise from three o'clock. The arc
        // runs from 60 to 350 degrees and leaves a gap at the upper right; it starts near (0.66,
        // 0.22), where the arrowhead's corner sits.
        painter.drawArc(rectOf(0.18, 0.18, 0.82, 0.82), 60 * 16, 290 * 16);
        painter.drawPolyline(QPolygonF({at(0.60, 0.14), at(0.68, 0.24), at(0.56, 0.32)}));
        break;
    case HomeIcon::remove:
        painter.drawLine(at(0.18, 0.26), at(0.82, 0.26));
        painter.drawPolyline(QPolygonF({at(0.38, 0.26), at(0.40, 0.14), at(0.60, 0.14), at(0.62, 0.26)}));
        // The bin narrows downwards, from 0.26-0.74 under the lid to 0.31-0.69 at the base.
        painter.drawPolyline(QPolygonF({at(0.26, 0.26), at(0.31, 0.86), at(0.69, 0.86), at(0.74, 0.26)}));
        break;
    case HomeIcon::wavingHand: {
        painter.drawRoundedRect(rectOf(0.30, 0.40, 0.72, 0.88), s * 0.16, s * 0.16);
        // The fingers start inside the palm, whose top is at 0.40, lean right by 0.04 and get
        // shorter: the first ends at y = 0.16, the last at about 0.23.
        for (const qreal x : {0.34, 0.45, 0.56, 0.67})
            painter.drawLine(at(x, 0.44), at(x + 0.04, 0.16 + (x - 0.34) * 0.2));
        painter.drawLine(at(0.30, 0.62), at(0.16, 0.46));
        painter.drawArc(rectOf(0.70, 0.06, 0.94, 0.30), 0, 90 * 16);
        break;
    }
    case HomeIcon::personSearch:
        painter.drawEllipse(rectOf(0.16, 0.10, 0.46, 0.40));
        // The circle reaches below the square, to 1.04, but only its top from 30 to 150 degrees is
        // drawn, which ends at about y = 0.64.
        painter.drawArc(rectOf(0.04, 0.50, 0.58, 1.04), 30 * 16, 120 * 16);
        painter.drawEllipse(rectOf(0.56, 0.48, 0.80, 0.72));
        // Starts on the lens's rim: centre 0.68 plus 0.12 x 0.71 gives about 0.77.
        painter.drawLine(at(0.77, 0.69), at(0.90, 0.82));
        break;
    case HomeIcon::manageSearch:
        for (const qreal y : {0.22, 0.44, 0.66})
            painter.drawLine(at(0.08, y), at(0.34, y));
        painter.drawEllipse(rectOf(0.42, 0.20, 0.78, 0.56));
        painter.drawLine(at(0.72, 0.52), at(0.90, 0.74));
        break;
    case HomeIcon::searchOff:
        painter.drawEllipse(rectOf(0.16, 0.16, 0.64, 0.64));
        painter.drawLine(at(0.58, 0.58), at(0.84, 0.84));
        painter.drawLine(at(0.10, 0.10), at(0.90, 0.90));
        break;
    // Names differ between the two sets: this is `chevron` there, and `speaker` below is `volume`.
    case HomeIcon::chevronForward:
        paintChatIcon(painter, ChatIcon::chevron, box, color);
        break;
    case HomeIcon::headsetOff:
        paintChatIcon(painter, ChatIcon::headsetOff, box, color);
        break;
    case HomeIcon::mic:
        paintChatIcon(painter, ChatIcon::mic, box, color);
        break;
    case HomeIcon::micOff:
        paintChatIcon(painter, ChatIcon::micOff, box, color);
        break;
    case HomeIcon::speaker:
        paintChatIcon(painter, ChatIcon::volume, box, color);
        break;
    case HomeIcon::eye:
        paintChatIcon(painter, ChatIcon::eye, box, color);
        break;
    case HomeIcon::eyeOff:
        paintChatIcon(painter, ChatIcon::eyeOff, box, color);
        break;
    case HomeIcon::person:
        painter.drawEllipse(rectOf(0.34, 0.12, 0.66, 0.44));
        // Only the upper half of the circle is drawn, so the shoulders end at its centre height,
        // 0.88, within the square.
        painter.drawArc(rectOf(0.16, 0.54, 0.84, 1.22), 0, 180 * 16);
        break;
    case HomeIcon::mail:
        painter.drawRoundedRect(rectOf(0.1, 0.22, 0.9, 0.78), s * 0.06, s * 0.06);
        painter.drawPolyline(QPolygonF({at(0.14, 0.28), at(0.5, 0.54), at(0.86, 0.28)}));
        break;
    case HomeIcon::close:
        painter.drawLine(at(0.24, 0.24), at(0.76, 0.76));
        painter.drawLine(at(0.76, 0.24), at(0.24, 0.76));
        break;
    case HomeIcon::google:
        // The letter G as one stroke: an open ring and its bar.
        painter.drawArc(rectOf(0.14, 0.14, 0.86, 0.86), 45 * 16, 315 * 16);
        // The arc stops at 360 degrees, which is the point (0.86, 0.5), and the bar meets it
        // there; the opening lies between 0 and 45 degrees.
        painter.drawLine(at(0.5, 0.5), at(0.86, 0.5));
        break;
    case HomeIcon::edit: {
        // A pencil lying from the bottom left to the top right, its tip at the bottom.
        QPainterPath pencil;
        pencil.moveTo(at(0.18, 0.82));
        pencil.lineTo(at(0.24, 0.62));
        pencil.lineTo(at(0.64, 0.22));
        pencil.lineTo(at(0.78, 0.36));
        pencil.lineTo(at(0.38, 0.76));
        pencil.closeSubpath();
        painter.drawPath(pencil);
        // Parallel to the pencil's blunt end: the edge from (0.64, 0.22) to (0.78, 0.36), moved by
        // 0.09 down and to the left.
        painter.drawLine(at(0.55, 0.31), at(0.69, 0.45));
        break;
    }
    case HomeIcon::check:
        painter.drawPolyline(QPolygonF({at(0.20, 0.52), at(0.40, 0.72), at(0.80, 0.30)}));
        break;
    case HomeIcon::expandMore:
        painter.drawPolyline(QPolygonF({at(0.26, 0.40), at(0.50, 0.64), at(0.74, 0.40)}));
        break;
    case HomeIcon::expandLess:
        // `expandMore` mirrored top to bottom, each y becoming 1 - y; a change to one needs the
        // same in the other.
        painter.drawPolyline(QPolygonF({at(0.26, 0.60), at(0.50, 0.36), at(0.74, 0.60)}));
        break;
    case HomeIcon::arrowBack:
        painter.drawLine(at(0.22, 0.50), at(0.80, 0.50));
        painter.drawPolyline(QPolygonF({at(0.46, 0.26), at(0.22, 0.50), at(0.46, 0.74)}));
        break;
    }
}

QIcon homeIcon(HomeIcon icon, const QColor& color, int size) {
    // The lambda refers to this call's arguments, so it may be run only before `homeIcon` returns.
    return paintedIcon(size, [&](QPainter& painter, const QRectF& box) { paintHomeIcon(painter, icon, box, color); });
}

} // namespace belmiq
