/*
 * Paints the forge's icons as vector shapes that scale to their box. Some are handed to the people
 * icons; the rest are drawn on a 24 by 24 grid that the painter stretches over the box. forgeIcon
 * wraps the same painting in a QIcon, so both uses look alike.
 */
#include "features/forge/widgets/forge_icons.h"

#include "shared/widgets/chat_icons.h"
#include "shared/widgets/people_icons.h"

#include <QPainter>
#include <QPainterPath>

namespace belmiq {

namespace {

// A closed outline on the 24 by 24 grid, filled rather than stroked.
QPainterPath boltPath() {
    QPainterPath path;
    path.moveTo(13.5, 2);
    path.lineTo(5, 13.5);
    path.lineTo(11, 13.5);
    path.lineTo(9.5, 22);
    path.lineTo(19, 9.5);
    path.lineTo(13, 9.5);
    path.closeSubpath();
    return path;
}

} // namespace

void paintForgeIcon(QPainter& painter, ForgeIcon icon, const QRectF& box, const QColor& color) {
    // The people icons have the fire, the sparkles and the shield.
    switch (icon) {
    case ForgeIcon::fire:
        return paintPeopleIcon(painter, PeopleIcon::fire, box, color);
    case ForgeIcon::sparkle:
        return paintPeopleIcon(painter, PeopleIcon::sparkles, box, color);
    case ForgeIcon::shield:
        return paintPeopleIcon(painter, PeopleIcon::shield, box, color);
    default:
        break;
    }
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(box.topLeft());
    // The pen scales too: in a box of 12 the factor is 0.5, so the 1.9 line comes out 0.95 wide.
    painter.scale(box.width() / 24, box.height() / 24);
    const QPen line(color, 1.9, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    switch (icon) {
    case ForgeIcon::bolt:
        painter.fillPath(boltPath(), color);
        break;
    case ForgeIcon::hanger: {
        painter.setPen(line);
        painter.setBrush(Qt::NoBrush);
        QPainterPath hook;
        // One open line: the hook down to the neck at (12, 11), around the rounded shoulders and
        // back to the neck.
        hook.moveTo(9.5, 7);
        hook.cubicTo(9.5, 4.5, 14.5, 4.5, 14.5, 7);
        hook.cubicTo(14.5, 9, 12, 9, 12, 11);
        hook.lineTo(3, 17.5);
        hook.cubicTo(2, 18.3, 2.6, 19.5, 3.8, 19.5);
        hook.lineTo(20.2, 19.5);
        hook.cubicTo(21.4, 19.5, 22, 18.3, 21, 17.5);
        hook.lineTo(12, 11);
        painter.drawPath(hook);
        break;
    }
    // These returned above and never get here. With no default, a compiler can warn about a value
    // this switch lacks.
    case ForgeIcon::fire:
    case ForgeIcon::sparkle:
    case ForgeIcon::shield:
        break;
    case ForgeIcon::checkCircle:
        painter.setPen(line);
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(QPointF(12, 12), 9.5, 9.5);
        painter.drawPolyline(QPolygonF({QPointF(7.5, 12.3), QPointF(10.6, 15.3), QPointF(16.5, 9)}));
        break;
    }
    painter.restore();
}

QIcon forgeIcon(ForgeIcon icon, const QColor& color, int size) {
    // The icon and colour are captured by value, so the painting does not depend on the caller's
    // colour staying alive.
    return paintedIcon(size, [icon, color](QPainter& painter, const QRectF& box) {
        paintForgeIcon(painter, icon, box, color);
    });
}

} // namespace belmiq
