#include "features/forge/widgets/forge_icons.h"

#include "shared/widgets/chat_icons.h"

#include <QPainter>
#include <QPainterPath>

namespace belmiq {

namespace {

QPainterPath firePath() {
    QPainterPath path;
    path.moveTo(12, 2);
    path.cubicTo(13, 6, 18, 8, 18, 14);
    path.cubicTo(18, 18.5, 15.3, 22, 12, 22);
    path.cubicTo(8.7, 22, 6, 18.5, 6, 14.5);
    path.cubicTo(6, 11.5, 7.5, 9.8, 9, 8.5);
    path.cubicTo(9, 10.5, 10, 12, 11.2, 12.4);
    path.cubicTo(11, 8.5, 10.5, 5, 12, 2);
    path.closeSubpath();
    QPainterPath core;
    core.moveTo(12, 13);
    core.cubicTo(13.5, 15, 15, 16, 15, 18);
    core.cubicTo(15, 19.8, 13.6, 21, 12, 21);
    core.cubicTo(10.4, 21, 9, 19.8, 9, 18);
    core.cubicTo(9, 16.3, 11, 15.2, 12, 13);
    core.closeSubpath();
    return path.subtracted(core);
}

// A four-pointed star with a small one beside it.
QPainterPath sparklePath() {
    const auto star = [](QPointF c, double r) {
        QPainterPath path;
        path.moveTo(c.x(), c.y() - r);
        path.quadTo(c.x() + r * 0.18, c.y() - r * 0.18, c.x() + r, c.y());
        path.quadTo(c.x() + r * 0.18, c.y() + r * 0.18, c.x(), c.y() + r);
        path.quadTo(c.x() - r * 0.18, c.y() + r * 0.18, c.x() - r, c.y());
        path.quadTo(c.x() - r * 0.18, c.y() - r * 0.18, c.x(), c.y() - r);
        path.closeSubpath();
        return path;
    };
    QPainterPath path = star({10, 13}, 8.5);
    path.addPath(star({19, 5}, 3.5));
    return path;
}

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
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(box.topLeft());
    painter.scale(box.width() / 24, box.height() / 24);
    const QPen line(color, 1.9, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    switch (icon) {
    case ForgeIcon::fire:
        painter.fillPath(firePath(), color);
        break;
    case ForgeIcon::sparkle:
        painter.fillPath(sparklePath(), color);
        break;
    case ForgeIcon::bolt:
        painter.fillPath(boltPath(), color);
        break;
    case ForgeIcon::hanger: {
        painter.setPen(line);
        painter.setBrush(Qt::NoBrush);
        QPainterPath hook;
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
    case ForgeIcon::shield: {
        painter.setPen(line);
        painter.setBrush(Qt::NoBrush);
        QPainterPath shield;
        shield.moveTo(12, 2.5);
        shield.lineTo(19.5, 5.5);
        shield.lineTo(19.5, 11);
        shield.cubicTo(19.5, 16, 16.3, 19.8, 12, 21.5);
        shield.cubicTo(7.7, 19.8, 4.5, 16, 4.5, 11);
        shield.lineTo(4.5, 5.5);
        shield.closeSubpath();
        painter.drawPath(shield);
        break;
    }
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
    return paintedIcon(size, [icon, color](QPainter& painter, const QRectF& box) {
        paintForgeIcon(painter, icon, box, color);
    });
}

} // namespace belmiq
