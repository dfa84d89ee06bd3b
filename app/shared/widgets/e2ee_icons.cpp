/*
 * Paints the encryption icons as line drawings in fractions of a square and wraps them as a QIcon
 * or a QLabel. paintE2eeIcon() works in two switches: the first hands some icons to the chat, home
 * and people painters, the second draws the others on an IconGrid. The padlocks pass through both.
 * e2eeIcon() puts that painting into a callback, and e2eeIconLabel() renders the resulting icon
 * into a fixed-size label.
 */
#include "shared/widgets/e2ee_icons.h"

#include "shared/widgets/chat_icons.h"
#include "shared/widgets/home_icons.h"
#include "shared/widgets/people_icons.h"
#include "shared/widgets/icon_grid.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>

namespace belmiq {

namespace {

// Runs from the top centre to the right shoulder, down to the tip and up the left side;
// closeSubpath() adds the last edge. The sides mirror each other around x = 0.5 (0.84 and 0.16),
// so a change to one needs the same change to the other.
void shieldOutline(QPainter& painter, const IconGrid& grid) {
    QPainterPath path;
    path.moveTo(grid.at(0.5, 0.1));
    path.lineTo(grid.at(0.84, 0.22));
    path.cubicTo(grid.at(0.84, 0.56), grid.at(0.7, 0.78), grid.at(0.5, 0.9));
    path.cubicTo(grid.at(0.3, 0.78), grid.at(0.16, 0.56), grid.at(0.16, 0.22));
    path.closeSubpath();
    painter.drawPath(path);
}

void slash(QPainter& painter, const IconGrid& grid) {
    painter.drawLine(grid.at(0.12, 0.12), grid.at(0.88, 0.88));
}

// The dot is a single point, so its size is the width of the painter's pen.
void exclamation(QPainter& painter, const IconGrid& grid, qreal top, qreal bottom, qreal dot) {
    painter.drawLine(grid.at(0.5, top), grid.at(0.5, bottom));
    painter.drawPoint(grid.at(0.5, dot));
}

} // namespace

void paintE2eeIcon(QPainter& painter, E2eeIcon icon, const QRectF& box, const QColor& color) {
    switch (icon) {
    case E2eeIcon::eyeOff:
        // Returning here ends the whole function, so an icon drawn by another painter never
        // reaches the second switch.
        return paintChatIcon(painter, ChatIcon::eyeOff, box, color);
    case E2eeIcon::search:
        return paintChatIcon(painter, ChatIcon::search, box, color);
    case E2eeIcon::cloudOff:
        return paintHomeIcon(painter, HomeIcon::cloudOff, box, color);
    case E2eeIcon::block:
        return paintPeopleIcon(painter, PeopleIcon::block, box, color);
    case E2eeIcon::lock:
    case E2eeIcon::lockOpen:
        // No return here: the shared painter draws the padlock, and the second switch adds the
        // keyhole on top of it.
        paintPeopleIcon(painter, icon == E2eeIcon::lock ? PeopleIcon::lock : PeopleIcon::lockOpen, box, color);
        break;
    default:
        break;
    }
    const IconGrid grid(painter, box, color, 1.3, 12);
    const auto at = [&grid](qreal x, qreal y) { return grid.at(x, y); };
    const auto rectOf = [&grid](qreal x1, qreal y1, qreal x2, qreal y2) { return grid.rect(x1, y1, x2, y2); };
    // Scales with the icon: a side of 20 gives a radius of 1.2.
    const qreal corner = grid.side() * 0.06;
    switch (icon) {
    case E2eeIcon::lock:
    case E2eeIcon::lockOpen:
        // The keyhole on the shared padlock.
        painter.drawLine(at(0.5, 0.62), at(0.5, 0.72));
        break;
    case E2eeIcon::key:
        painter.drawEllipse(rectOf(0.1, 0.34, 0.42, 0.66));
        painter.drawLine(at(0.42, 0.5), at(0.9, 0.5));
        painter.drawLine(at(0.78, 0.5), at(0.78, 0.66));
        painter.drawLine(at(0.64, 0.5), at(0.64, 0.62));
        break;
    case E2eeIcon::folderOff:
        // The first point is repeated at the end because drawPolyline() does not close its
        // outline.
        painter.drawPolyline(QPolygonF({at(0.12, 0.78), at(0.12, 0.24), at(0.38, 0.24), at(0.46, 0.34),
                                        at(0.88, 0.34), at(0.88, 0.78), at(0.12, 0.78)}));
        slash(painter, grid);
        break;
    case E2eeIcon::history:
        // Qt counts arc angles in sixteenths of a degree, counter-clockwise from three o'clock.
        // This arc starts at 200 degrees and sweeps 320 clockwise, leaving a gap of 40 at the
        // lower left; the arrowhead below sits at its start.
        painter.drawArc(rectOf(0.14, 0.14, 0.86, 0.86), 200 * 16, -320 * 16);
        painter.drawPolyline(QPolygonF({at(0.1, 0.4), at(0.17, 0.6), at(0.32, 0.48)}));
        painter.drawPolyline(QPolygonF({at(0.5, 0.3), at(0.5, 0.52), at(0.64, 0.62)}));
        break;
    case E2eeIcon::shield:
        shieldOutline(painter, grid);
        break;
    case E2eeIcon::shieldQuestion:
        shieldOutline(painter, grid);
        // From 150 degrees, 240 clockwise ends at the bottom of the circle, (0.5, 0.5), which is
        // where the stem begins.
        painter.drawArc(rectOf(0.4, 0.3, 0.6, 0.5), 150 * 16, -240 * 16);
        painter.drawLine(at(0.5, 0.5), at(0.5, 0.58));
        painter.drawPoint(at(0.5, 0.7));
        break;
    case E2eeIcon::devices:
        painter.drawRoundedRect(rectOf(0.08, 0.2, 0.66, 0.62), corner, corner);
        painter.drawLine(at(0.22, 0.76), at(0.52, 0.76));
        painter.drawRoundedRect(rectOf(0.72, 0.36, 0.92, 0.8), corner, corner);
        break;
    case E2eeIcon::phone:
        painter.drawRoundedRect(rectOf(0.28, 0.08, 0.72, 0.92), corner * 1.5, corner * 1.5);
        painter.drawLine(at(0.44, 0.8), at(0.56, 0.8));
        break;
    case E2eeIcon::device:
        painter.drawRoundedRect(rectOf(0.1, 0.18, 0.9, 0.66), corner, corner);
        painter.drawLine(at(0.5, 0.66), at(0.5, 0.8));
        painter.drawLine(at(0.3, 0.82), at(0.7, 0.82));
        break;
    case E2eeIcon::info:
        painter.drawEllipse(rectOf(0.1, 0.1, 0.9, 0.9));
        painter.drawLine(at(0.5, 0.46), at(0.5, 0.7));
        painter.drawPoint(at(0.5, 0.32));
        break;
    case E2eeIcon::warning:
        // Unlike a polyline, drawPolygon() joins the last point to the first.
        painter.drawPolygon(QPolygonF({at(0.5, 0.1), at(0.92, 0.86), at(0.08, 0.86)}));
        exclamation(painter, grid, 0.38, 0.6, 0.74);
        break;
    case E2eeIcon::errorOutline:
        painter.drawEllipse(rectOf(0.1, 0.1, 0.9, 0.9));
        exclamation(painter, grid, 0.28, 0.54, 0.7);
        break;
    case E2eeIcon::copy:
        painter.drawRoundedRect(rectOf(0.32, 0.3, 0.84, 0.88), corner, corner);
        // Only the part of the rear sheet that shows beside the front one is drawn. The line stops
        // at x = 0.2 and y = 0.18, short of the front sheet's edges at 0.32 and 0.3, which leaves
        // a gap between them.
        painter.drawPolyline(QPolygonF({at(0.2, 0.7), at(0.16, 0.7), at(0.16, 0.12), at(0.64, 0.12), at(0.64, 0.18)}));
        break;
    case E2eeIcon::check:
        painter.drawPolyline(QPolygonF({at(0.16, 0.52), at(0.4, 0.76), at(0.86, 0.28)}));
        break;
    case E2eeIcon::personOff:
        painter.drawEllipse(rectOf(0.34, 0.14, 0.66, 0.46));
        // The ellipse reaches down to 1.2, outside the square, but only its upper half is drawn:
        // shoulders from y = 0.88 up to 0.56.
        painter.drawArc(rectOf(0.18, 0.56, 0.82, 1.2), 0, 180 * 16);
        slash(painter, grid);
        break;
    case E2eeIcon::timer:
        painter.drawEllipse(rectOf(0.16, 0.2, 0.84, 0.88));
        painter.drawLine(at(0.4, 0.08), at(0.6, 0.08));
        // The hand starts at the dial's centre, y = 0.54, halfway between 0.2 and 0.88.
        painter.drawLine(at(0.5, 0.54), at(0.5, 0.36));
        break;
    case E2eeIcon::call: {
        QPainterPath handset;
        handset.moveTo(at(0.2, 0.12));
        handset.lineTo(at(0.36, 0.12));
        handset.lineTo(at(0.42, 0.32));
        handset.lineTo(at(0.32, 0.42));
        handset.cubicTo(at(0.4, 0.58), at(0.46, 0.62), at(0.58, 0.7));
        handset.lineTo(at(0.68, 0.58));
        handset.lineTo(at(0.88, 0.64));
        handset.lineTo(at(0.88, 0.8));
        // The last curve ends on the starting point, so the outline is closed without
        // closeSubpath().
        handset.cubicTo(at(0.5, 0.9), at(0.1, 0.5), at(0.2, 0.12));
        painter.drawPath(handset);
        break;
    }
    case E2eeIcon::videoCall:
        painter.drawRoundedRect(rectOf(0.08, 0.26, 0.66, 0.74), corner, corner);
        // The lens starts at x = 0.66, the right edge of the camera body, so the two shapes touch.
        painter.drawPolygon(QPolygonF({at(0.66, 0.44), at(0.92, 0.3), at(0.92, 0.7), at(0.66, 0.56)}));
        break;
    case E2eeIcon::chevronDown:
        painter.drawPolyline(QPolygonF({at(0.24, 0.38), at(0.5, 0.64), at(0.76, 0.38)}));
        break;
    // The first switch has already returned for these icons, so nothing is left to draw.
    case E2eeIcon::eyeOff:
    case E2eeIcon::search:
    case E2eeIcon::cloudOff:
    case E2eeIcon::block:
        break;
    }
}

QIcon e2eeIcon(E2eeIcon icon, const QColor& color, int size) {
    // Icon and colour are captured by value, so the callback does not depend on this call's
    // parameters.
    return paintedIcon(size, [icon, color](QPainter& painter, const QRectF& box) {
        paintE2eeIcon(painter, icon, box, color);
    });
}

// The label has no parent, so the caller must give it one or add it to a layout. The colour is
// fixed in the pixmap; another colour needs a new pixmap.
QLabel* e2eeIconLabel(E2eeIcon icon, const QColor& color, int size) {
    auto* label = new QLabel;
    label->setFixedSize(size, size);
    label->setPixmap(e2eeIcon(icon, color, size).pixmap(size, size));
    return label;
}

} // namespace belmiq
