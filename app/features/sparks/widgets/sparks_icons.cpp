/*
 * Draws small vector icons straight onto a caller's painter and builds two finished pixmaps for
 * notices. The vector icons are described in a 24 by 24 coordinate space that the painter's
 * transform stretches over the given box, so one set of coordinates serves every size. The pixmaps
 * share a helper that prepares a transparent canvas at the application's pixel ratio and lets a
 * callback paint on it in logical pixels. Nothing is kept between calls, and the caller's painter
 * gets its pen, brush and transform back.
 */
#include "features/sparks/widgets/sparks_icons.h"

#include "core/constants/app_colors.h"
#include "core/theme/shadow_painter.h"
#include "shared/widgets/people_icons.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <functional>

namespace belmiq {

void paintSparksIcon(QPainter& painter, SparksIcon icon, const QRectF& box, const QColor& color) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(box.topLeft());
    // The two axes scale apart, so a box that is not square stretches the icon. The pen scales
    // too: its 2 units become about 1.7 px in a 20 px box.
    painter.scale(box.width() / 24, box.height() / 24);
    QPen pen(color, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    switch (icon) {
    case SparksIcon::gift: {
        painter.drawRect(QRectF(4, 10, 16, 10));
        painter.drawRect(QRectF(3, 7, 18, 3));
        painter.drawLine(QPointF(12, 7), QPointF(12, 20));
        QPainterPath bow;
        bow.moveTo(12, 7);
        bow.cubicTo(9, 2, 5, 4, 8, 7);
        bow.moveTo(12, 7);
        bow.cubicTo(15, 2, 19, 4, 16, 7);
        painter.drawPath(bow);
        break;
    }
    case SparksIcon::addCircle:
        // A filled disc in the given colour; the plus on it stays white whatever that colour is.
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        painter.drawEllipse(QPointF(12, 12), 10, 10);
        painter.setPen(QPen(Qt::white, 2.2, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(QPointF(12, 7), QPointF(12, 17));
        painter.drawLine(QPointF(7, 12), QPointF(17, 12));
        break;
    case SparksIcon::receipt: {
        QPainterPath paper;
        paper.moveTo(5, 3);
        paper.lineTo(19, 3);
        paper.lineTo(19, 21);
        // The torn lower edge, cut from right to left in four teeth of 3.5 units. The first goes
        // up to (17.25, 19.5) and down to (15.5, 21); the fourth ends at x = 19 - 14 = 5, right
        // under the starting corner, so closing the path draws a straight left side.
        for (int i = 0; i < 4; ++i) {
            paper.lineTo(19 - 1.75 - 3.5 * i, 19.5);
            paper.lineTo(19 - 3.5 * (i + 1), 21);
        }
        paper.closeSubpath();
        painter.drawPath(paper);
        painter.drawLine(QPointF(8, 8), QPointF(16, 8));
        painter.drawLine(QPointF(8, 12), QPointF(16, 12));
        painter.drawLine(QPointF(8, 16), QPointF(13, 16));
        break;
    }
    case SparksIcon::volunteer: {
        QPainterPath hand;
        hand.moveTo(2, 14);
        hand.lineTo(6, 14);
        hand.cubicTo(9, 14, 10, 16, 13, 16);
        hand.lineTo(9, 16);
        hand.moveTo(6, 20);
        hand.lineTo(14, 20);
        hand.lineTo(21, 16);
        hand.cubicTo(22, 14, 20, 13, 19, 14);
        hand.lineTo(15, 16);
        painter.drawPath(hand);
        QPainterPath heart;
        // Two halves mirrored about x = 15, meeting at the notch (15, 5) and the tip (15, 11).
        heart.moveTo(15, 11);
        heart.cubicTo(11, 8, 11, 4, 13.5, 4);
        heart.cubicTo(14.5, 4, 15, 5, 15, 5);
        heart.cubicTo(15, 5, 15.5, 4, 16.5, 4);
        heart.cubicTo(19, 4, 19, 8, 15, 11);
        painter.drawPath(heart);
        break;
    }
    case SparksIcon::trophy: {
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        QPainterPath cup;
        cup.moveTo(7, 3);
        cup.lineTo(17, 3);
        cup.lineTo(17, 9);
        cup.cubicTo(17, 12, 15, 14, 12, 14);
        cup.cubicTo(9, 14, 7, 12, 7, 9);
        cup.closeSubpath();
        painter.drawPath(cup);
        painter.drawRect(QRectF(11, 14, 2, 4));
        painter.drawRoundedRect(QRectF(7, 18, 10, 3), 1, 1);
        // The body was filled without an outline; the handles are open arcs and need the line pen
        // again. Qt takes angles in sixteenths of a degree, counter-clockwise from three o'clock,
        // so 90 * 16 with a span of 180 * 16 is the left half.
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        painter.drawArc(QRectF(3, 4, 5, 6), 90 * 16, 180 * 16);
        painter.drawArc(QRectF(16, 4, 5, 6), 270 * 16, 180 * 16);
        break;
    }
    case SparksIcon::addCard:
        painter.drawRoundedRect(QRectF(2, 5, 16, 12), 2, 2);
        painter.drawLine(QPointF(2, 9), QPointF(18, 9));
        painter.drawLine(QPointF(19, 14), QPointF(19, 22));
        painter.drawLine(QPointF(15, 18), QPointF(23, 18));
        break;
    case SparksIcon::storefront: {
        QPainterPath awning;
        awning.moveTo(3, 9);
        awning.lineTo(5, 4);
        awning.lineTo(19, 4);
        awning.lineTo(21, 9);
        awning.closeSubpath();
        painter.drawPath(awning);
        painter.drawLine(QPointF(9, 4), QPointF(8.5, 9));
        painter.drawLine(QPointF(15, 4), QPointF(15.5, 9));
        // A polyline rather than a rectangle, so the walls stay open at the top under the awning.
        painter.drawPolyline(QPolygonF({QPointF(5, 11), QPointF(5, 20), QPointF(19, 20), QPointF(19, 11)}));
        painter.drawRect(QRectF(9, 14, 6, 6));
        break;
    }
    case SparksIcon::supportAgent:
        painter.drawEllipse(QPointF(12, 11), 5, 5.5);
        painter.drawArc(QRectF(4, 3, 16, 16), 20 * 16, 140 * 16);
        painter.drawRoundedRect(QRectF(3, 9, 2.5, 5), 1, 1);
        painter.drawRoundedRect(QRectF(18.5, 9, 2.5, 5), 1, 1);
        painter.drawLine(QPointF(19.75, 14), QPointF(15, 17));
        painter.drawArc(QRectF(5, 18, 14, 8), 0, 180 * 16);
        break;
    case SparksIcon::celebration:
        painter.drawPolygon(QPolygonF({QPointF(3, 21), QPointF(8, 8), QPointF(16, 16)}));
        painter.drawLine(QPointF(13, 6), QPointF(14, 3));
        painter.drawLine(QPointF(18, 11), QPointF(21, 10));
        painter.drawLine(QPointF(16, 8), QPointF(20, 4));
        // With the round-capped pen a single point comes out as a dot 2 units across.
        painter.drawPoint(QPointF(19, 15));
        painter.drawPoint(QPointF(10, 4));
        break;
    }
    painter.restore();
}

namespace {

QPixmap noticePicture(int side, const std::function<void(QPainter&)>& paint) {
    const qreal ratio = qApp ? qApp->devicePixelRatio() : 1.0;
    // The side is in logical pixels: 40 at a ratio of 1.5 allocates 60 by 60 device pixels. The
    // ratio is set before the painter opens, so the callback can keep to logical coordinates.
    QPixmap pixmap(QSize(side, side) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    // A new pixmap's contents are undefined until filled, and what the callback leaves unpainted
    // must stay see-through.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    paint(painter);
    return pixmap;
}

} // namespace

QPixmap sparksGrantNoticeIcon() {
    return noticePicture(20, [](QPainter& painter) {
        paintPeopleIcon(painter, PeopleIcon::sparkles, QRectF(0, 0, 20, 20), AppColors::goldText());
    });
}

QPixmap sparksGiftNoticeIcon() {
    constexpr int room = 6; // the glow reaches past the disc
    // The canvas is 28 + 12 = 40 px wide, with the disc from 6 to 34.
    return noticePicture(28 + 2 * room, [](QPainter& painter) {
        const QRectF disc(room, room, 28, 28);
        paintBoxShadows(painter, disc, 14, {{AppColors::glowPrimary(0.5), {}, 10}});
        QColor fill = AppColors::primary();
        fill.setAlphaF(0.25f);
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawEllipse(disc);
        paintPeopleIcon(painter, PeopleIcon::sparkles, disc.adjusted(6, 6, -6, -6),
                        AppColors::primaryLight());
    });
}

} // namespace belmiq
