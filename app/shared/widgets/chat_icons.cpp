/*
 * Draws the line icons as vector strokes and wraps them as `QIcon`s. Shapes are given in fractions
 * of a square grid, so one description serves every size. `chatIcon` hands `paintChatIcon` to
 * `paintedIcon`, which supplies a transparent pixmap at the screen's density, while
 * `paintChatIcon` can also draw straight into a painter. The crossed-out variants draw their base
 * shape first and add a diagonal stroke.
 */
#include "shared/widgets/chat_icons.h"

#include "shared/widgets/icon_grid.h"
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <algorithm>

namespace belmiq {

namespace {

// Arc angles are in sixteenths of a degree, counter-clockwise from three o'clock. Starting at 180
// and spanning 180 gives the lower half, whose lowest point, y 0.70, is where the stem begins.
void paintMicrophone(QPainter& painter, const IconGrid& grid) {
    const qreal corner = grid.side() * 0.12;
    painter.drawRoundedRect(grid.rect(0.38, 0.12, 0.62, 0.58), corner, corner);
    painter.drawArc(grid.rect(0.26, 0.30, 0.74, 0.70), 180 * 16, 180 * 16);
    painter.drawLine(grid.at(0.5, 0.70), grid.at(0.5, 0.86));
    painter.drawLine(grid.at(0.36, 0.86), grid.at(0.64, 0.86));
}

void paintHeadset(QPainter& painter, const IconGrid& grid) {
    // The upper half of the circle; it ends at mid-height, y 0.50, where the two ear pieces start.
    painter.drawArc(grid.rect(0.16, 0.16, 0.84, 0.84), 0, 180 * 16);
    // The corner radius of 2 is in painter units and does not grow with the grid, unlike the
    // microphone's.
    painter.drawRoundedRect(grid.rect(0.14, 0.50, 0.32, 0.80), 2, 2);
    painter.drawRoundedRect(grid.rect(0.68, 0.50, 0.86, 0.80), 2, 2);
}

void paintSlash(QPainter& painter, const IconGrid& grid) {
    painter.drawLine(grid.at(0.14, 0.14), grid.at(0.86, 0.86));
}

} // namespace

void paintChatIcon(QPainter& painter, ChatIcon icon, const QRectF& box, const QColor& color) {
    const IconGrid grid(painter, box, color, 1.5, 12);
    const qreal s = grid.side();
    const auto at = [&grid](qreal x, qreal y) { return grid.at(x, y); };
    // Each enumerator has its case and there is no default, so a compiler that checks switches
    // over enums can point out a newly added icon that is not drawn.
    switch (icon) {
    case ChatIcon::hash:
        painter.drawLine(at(0.38, 0.15), at(0.30, 0.85));
        painter.drawLine(at(0.70, 0.15), at(0.62, 0.85));
        painter.drawLine(at(0.18, 0.36), at(0.85, 0.36));
        painter.drawLine(at(0.15, 0.64), at(0.82, 0.64));
        break;
    case ChatIcon::forum: {
        painter.drawRoundedRect(QRectF(at(0.12, 0.15), at(0.68, 0.58)), s * 0.08, s * 0.08);
        // An open path for the visible part of the rear bubble. It starts at x 0.78 and ends at y
        // 0.66, clear of the front bubble's edges at 0.68 and 0.58, so the outlines do not cross.
        QPainterPath back;
        back.moveTo(at(0.78, 0.35));
        back.lineTo(at(0.88, 0.35));
        back.lineTo(at(0.88, 0.85));
        back.lineTo(at(0.75, 0.74));
        back.lineTo(at(0.32, 0.74));
        back.lineTo(at(0.32, 0.66));
        painter.drawPath(back);
        break;
    }
    case ChatIcon::volume: {
        QPainterPath speaker;
        speaker.moveTo(at(0.15, 0.38));
        speaker.lineTo(at(0.32, 0.38));
        speaker.lineTo(at(0.52, 0.18));
        speaker.lineTo(at(0.52, 0.82));
        speaker.lineTo(at(0.32, 0.62));
        speaker.lineTo(at(0.15, 0.62));
        speaker.closeSubpath();
        painter.drawPath(speaker);
        // From 60 degrees below the horizontal to 60 above it. Both rectangles are centred on y
        // 0.5, which keeps the waves level with the speaker.
        painter.drawArc(QRectF(at(0.45, 0.32), at(0.72, 0.68)), -60 * 16, 120 * 16);
        painter.drawArc(QRectF(at(0.45, 0.18), at(0.88, 0.82)), -60 * 16, 120 * 16);
        break;
    }
    case ChatIcon::chevron:
        painter.drawPolyline(QPolygonF({at(0.38, 0.22), at(0.64, 0.5), at(0.38, 0.78)}));
        break;
    case ChatIcon::pin: {
        QPainterPath pin;
        pin.moveTo(at(0.36, 0.14));
        pin.lineTo(at(0.64, 0.14));
        pin.lineTo(at(0.60, 0.42));
        pin.lineTo(at(0.74, 0.58));
        pin.lineTo(at(0.26, 0.58));
        pin.lineTo(at(0.40, 0.42));
        pin.closeSubpath();
        painter.drawPath(pin);
        painter.drawLine(at(0.5, 0.58), at(0.5, 0.88));
        break;
    }
    case ChatIcon::search:
        painter.drawEllipse(QRectF(at(0.16, 0.16), at(0.64, 0.64)));
        painter.drawLine(at(0.58, 0.58), at(0.84, 0.84));
        break;
    case ChatIcon::notifications:
    case ChatIcon::notificationsOff: {
        QPainterPath bell;
        bell.moveTo(at(0.22, 0.70));
        bell.lineTo(at(0.30, 0.58));
        bell.lineTo(at(0.30, 0.40));
        // The control points at 0.12 only pull the curve: its top lies at 0.25 * 0.40 + 0.75 *
        // 0.12 = 0.19.
        bell.cubicTo(at(0.30, 0.12), at(0.70, 0.12), at(0.70, 0.40));
        bell.lineTo(at(0.70, 0.58));
        bell.lineTo(at(0.78, 0.70));
        bell.closeSubpath();
        painter.drawPath(bell);
        painter.drawLine(at(0.43, 0.82), at(0.57, 0.82));
        if (icon == ChatIcon::notificationsOff)
            painter.drawLine(at(0.15, 0.15), at(0.85, 0.85));
        break;
    }
    case ChatIcon::atSign:
        painter.drawEllipse(QRectF(at(0.36, 0.36), at(0.64, 0.64)));
        // A negative span runs clockwise: from 30 degrees below the right-hand side round to 30
        // above it, leaving a 60 degree gap there for the tail.
        painter.drawArc(QRectF(at(0.14, 0.14), at(0.86, 0.86)), -30 * 16, -300 * 16);
        painter.drawLine(at(0.64, 0.38), at(0.64, 0.6));
        painter.drawArc(QRectF(at(0.64, 0.42), at(0.86, 0.66)), 180 * 16, 160 * 16);
        break;
    case ChatIcon::lock:
        painter.drawRoundedRect(QRectF(at(0.2, 0.44), at(0.8, 0.88)), s * 0.06, s * 0.06);
        painter.drawArc(QRectF(at(0.32, 0.14), at(0.68, 0.62)), 0, 180 * 16);
        // The half circle ends at its rectangle's middle, y 0.38; these two strokes carry it down
        // to the body at 0.44.
        painter.drawLine(at(0.32, 0.38), at(0.32, 0.44));
        painter.drawLine(at(0.68, 0.38), at(0.68, 0.44));
        break;
    case ChatIcon::archive:
        painter.drawRect(QRectF(at(0.14, 0.2), at(0.86, 0.36)));
        painter.drawRect(QRectF(at(0.2, 0.36), at(0.8, 0.82)));
        painter.drawLine(at(0.4, 0.5), at(0.6, 0.5));
        break;
    case ChatIcon::arrowDown:
        painter.drawLine(at(0.5, 0.2), at(0.5, 0.78));
        painter.drawPolyline(QPolygonF({at(0.26, 0.54), at(0.5, 0.78), at(0.74, 0.54)}));
        break;
    case ChatIcon::menu:
        for (const qreal y : {0.28, 0.5, 0.72})
            painter.drawLine(at(0.18, y), at(0.82, y));
        break;
    case ChatIcon::members:
        painter.drawEllipse(QRectF(at(0.24, 0.16), at(0.52, 0.44)));
        // The rectangle passes the grid's lower edge at 1.04, but only the arc from 20 to 160
        // degrees is drawn, and that stays above y 0.70.
        painter.drawArc(QRectF(at(0.12, 0.52), at(0.64, 1.04)), 20 * 16, 140 * 16);
        painter.drawEllipse(QRectF(at(0.58, 0.22), at(0.8, 0.44)));
        painter.drawArc(QRectF(at(0.56, 0.54), at(0.92, 0.9)), 30 * 16, 120 * 16);
        break;
    case ChatIcon::mic:
        paintMicrophone(painter, grid);
        break;
    case ChatIcon::micOff:
        paintMicrophone(painter, grid);
        paintSlash(painter, grid);
        break;
    case ChatIcon::headset:
        paintHeadset(painter, grid);
        break;
    case ChatIcon::headsetOff:
        paintHeadset(painter, grid);
        paintSlash(painter, grid);
        break;
    case ChatIcon::logOut:
        painter.drawPolyline(QPolygonF({at(0.46, 0.16), at(0.16, 0.16), at(0.16, 0.84), at(0.46, 0.84)}));
        painter.drawLine(at(0.36, 0.5), at(0.86, 0.5));
        painter.drawPolyline(QPolygonF({at(0.68, 0.32), at(0.86, 0.5), at(0.68, 0.68)}));
        break;
    case ChatIcon::gear:
        painter.drawEllipse(QRectF(at(0.38, 0.38), at(0.62, 0.62)));
        for (int i = 0; i < 8; ++i) {
            // Saving and restoring around each tooth keeps the translation and rotation from
            // adding up over the eight turns.
            painter.save();
            painter.translate(at(0.5, 0.5));
            painter.rotate(i * 45.0);
            painter.drawLine(QPointF(0, -s * 0.22), QPointF(0, -s * 0.38));
            painter.restore();
        }
        // The ring's radius of 0.24 covers the inner ends of the teeth, which start at 0.22.
        painter.drawEllipse(at(0.5, 0.5), s * 0.24, s * 0.24);
        break;
    case ChatIcon::eye:
    case ChatIcon::eyeOff: {
        QPainterPath lids;
        lids.moveTo(at(0.1, 0.5));
        // A quadratic curve reaches halfway to its control point, so the lids peak at y 0.3 and
        // 0.7 and leave room for the pupil between 0.40 and 0.60.
        lids.quadTo(at(0.5, 0.1), at(0.9, 0.5));
        lids.quadTo(at(0.5, 0.9), at(0.1, 0.5));
        painter.drawPath(lids);
        painter.drawEllipse(QRectF(at(0.40, 0.40), at(0.60, 0.60)));
        if (icon == ChatIcon::eyeOff)
            paintSlash(painter, grid);
        break;
    }
    }
}

QIcon paintedIcon(int size, const std::function<void(QPainter& painter, const QRectF& box)>& paint) {
    // The application reports the highest ratio among its screens; without an application object
    // the ratio is 1. A size of 20 at ratio 1.5 gives a pixmap of 30 x 30 pixels that still
    // measures 20 in painter units.
    const qreal ratio = qApp ? qApp->devicePixelRatio() : 1.0;
    QPixmap pixmap(QSize(size, size) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    // A new pixmap's contents are undefined, so it is cleared before anything is drawn.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    paint(painter, QRectF(0, 0, size, size));
    // Drawing has to be finished before the pixmap is handed to the icon.
    painter.end();
    return QIcon(pixmap);
}

QIcon chatIcon(ChatIcon icon, const QColor& color, int size) {
    // Capturing by reference suffices because `paintedIcon` calls the function before it returns
    // and does not keep it.
    return paintedIcon(size, [&](QPainter& painter, const QRectF& box) { paintChatIcon(painter, icon, box, color); });
}

} // namespace belmiq
