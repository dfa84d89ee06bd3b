/*
 * Draws the dialog icons as vector lines, at whatever size and colour the caller asks for.
 * paintDialogIcon first hands the icons that exist elsewhere to the home and channel painters; the
 * rest go to paintOwn with a prepared pen. dialogIcon uses the same path to make a pixmap icon, so
 * both forms look alike.
 */
#include "features/home/widgets/dialogs/dialog_icons.h"

#include "features/channels/widgets/channel_icons.h"
#include "shared/widgets/home_icons.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace belmiq {

namespace {

// Points of a 24-unit design grid mapped into `box`.
struct Grid {
    QRectF box;
    // In a box 20 wide and high at the origin, the grid's centre (12, 12) becomes (10, 10).
    QPointF at(qreal x, qreal y) const {
        return {box.left() + x * box.width() / 24, box.top() + y * box.height() / 24};
    }
    qreal len(qreal units) const { return units * box.width() / 24; }
    // Corners scale with each side of the box but sizes with its width alone, so the shapes fit
    // together only in a square box.
    QRectF rect(qreal x, qreal y, qreal w, qreal h) const { return {at(x, y), QSizeF(len(w), len(h))}; }
};

// Relies on the caller for the pen and for an empty brush: closed shapes here are meant as
// outlines. Icons drawn by the other painters reach the default and draw nothing.
void paintOwn(QPainter& p, DialogIcon icon, const Grid& g) {
    switch (icon) {
    case DialogIcon::info:
        p.drawEllipse(g.rect(3, 3, 18, 18));
        p.drawLine(g.at(12, 11), g.at(12, 16.5));
        // With the round pen cap a point becomes a dot as wide as the line.
        p.drawPoint(g.at(12, 7.8));
        return;
    case DialogIcon::link:
        p.drawRoundedRect(g.rect(2.5, 8, 10, 8), g.len(4), g.len(4));
        p.drawRoundedRect(g.rect(11.5, 8, 10, 8), g.len(4), g.len(4));
        p.drawLine(g.at(8, 12), g.at(16, 12));
        return;
    case DialogIcon::sparkle: {
        QPainterPath star(g.at(12, 3));
        // The control points lie close to the centre, which bends the four sides inwards and
        // leaves sharp tips.
        star.quadTo(g.at(12.6, 11.4), g.at(21, 12));
        star.quadTo(g.at(12.6, 12.6), g.at(12, 21));
        star.quadTo(g.at(11.4, 12.6), g.at(3, 12));
        star.quadTo(g.at(11.4, 11.4), g.at(12, 3));
        p.drawPath(star);
        return;
    }
    case DialogIcon::warning: {
        QPainterPath triangle(g.at(12, 3.5));
        triangle.lineTo(g.at(21.5, 20));
        triangle.lineTo(g.at(2.5, 20));
        triangle.closeSubpath();
        p.drawPath(triangle);
        p.drawLine(g.at(12, 9.5), g.at(12, 14));
        p.drawPoint(g.at(12, 17));
        return;
    }
    case DialogIcon::copy:
        p.drawRoundedRect(g.rect(8, 8, 12, 13), g.len(2), g.len(2));
        // The back sheet's outline stops short of the front one, which starts at 8 on both axes.
        // Nothing is filled, so a full outline would show through.
        p.drawPolyline(QList<QPointF>{g.at(5, 16), g.at(4, 16), g.at(4, 3), g.at(15, 3), g.at(15, 5)});
        return;
    case DialogIcon::qr:
        // Three squares of 7 units, each with a dot 3.5 units in, which is its middle. The cross
        // below fills the fourth corner, from 14 to 21.
        for (const QPointF& corner : {g.at(3, 3), g.at(14, 3), g.at(3, 14)}) {
            p.drawRect(QRectF(corner, QSizeF(g.len(7), g.len(7))));
            p.drawPoint(corner + QPointF(g.len(3.5), g.len(3.5)));
        }
        p.drawLine(g.at(14, 14), g.at(21, 21));
        p.drawLine(g.at(21, 14), g.at(14, 21));
        return;
    case DialogIcon::share:
        p.drawEllipse(g.rect(15, 2.5, 6, 6));
        p.drawEllipse(g.rect(3, 9, 6, 6));
        p.drawEllipse(g.rect(15, 15.5, 6, 6));
        // The ends lie about 3 units from the circles' centres, on their edges, so no line runs
        // into an unfilled circle.
        p.drawLine(g.at(8.6, 10.6), g.at(15.4, 7));
        p.drawLine(g.at(8.6, 13.4), g.at(15.4, 17));
        return;
    case DialogIcon::bell: {
        QPainterPath bell(g.at(5, 17));
        bell.lineTo(g.at(6, 11));
        // The control points at height 4 pull the curve up to 5.75 at its top.
        bell.cubicTo(g.at(6, 4), g.at(18, 4), g.at(18, 11));
        bell.lineTo(g.at(19, 17));
        bell.closeSubpath();
        p.drawPath(bell);
        p.drawLine(g.at(10, 20.5), g.at(14, 20.5));
        return;
    }
    case DialogIcon::chat: {
        QPainterPath bubble;
        bubble.addEllipse(g.rect(3, 3.5, 18, 15));
        p.drawPath(bubble);
        // These two lines meet at (4, 21) and form the bubble's tail.
        p.drawLine(g.at(6, 16), g.at(4, 21));
        p.drawLine(g.at(4, 21), g.at(9.5, 18.2));
        return;
    }
    case DialogIcon::sms:
        p.drawRoundedRect(g.rect(3, 4, 18, 13), g.len(2.5), g.len(2.5));
        p.drawLine(g.at(7, 17), g.at(7, 21));
        p.drawLine(g.at(7, 21), g.at(11, 17));
        for (qreal x : {8.0, 12.0, 16.0})
            p.drawPoint(g.at(x, 10.5));
        return;
    case DialogIcon::mail:
        p.drawRoundedRect(g.rect(3, 5, 18, 14), g.len(2), g.len(2));
        p.drawPolyline(QList<QPointF>{g.at(3.5, 6), g.at(12, 13), g.at(20.5, 6)});
        return;
    case DialogIcon::chevronDown:
        p.drawPolyline(QList<QPointF>{g.at(6, 9), g.at(12, 15), g.at(18, 9)});
        return;
    case DialogIcon::chevronUp:
        p.drawPolyline(QList<QPointF>{g.at(6, 15), g.at(12, 9), g.at(18, 15)});
        return;
    default:
        return;
    }
}

} // namespace

// An icon that another painter draws returns from the switch and gets its pen there. A new
// DialogIcon value needs a case either here or in paintOwn, or it draws nothing.
void paintDialogIcon(QPainter& p, DialogIcon icon, const QRectF& box, const QColor& color) {
    switch (icon) {
    case DialogIcon::person:
        return paintHomeIcon(p, HomeIcon::person, box, color);
    case DialogIcon::cloud:
        return paintHomeIcon(p, HomeIcon::cloud, box, color);
    case DialogIcon::server:
        return paintHomeIcon(p, HomeIcon::serverRack, box, color);
    case DialogIcon::refresh:
        return paintHomeIcon(p, HomeIcon::refresh, box, color);
    case DialogIcon::close:
        return paintHomeIcon(p, HomeIcon::close, box, color);
    case DialogIcon::gear:
        return paintChannelIcon(p, ChannelIcon::gear, box, color);
    case DialogIcon::markRead:
        return paintChannelIcon(p, ChannelIcon::markRead, box, color);
    case DialogIcon::exit:
        return paintChannelIcon(p, ChannelIcon::logout, box, color);
    case DialogIcon::bin:
        return paintChannelIcon(p, ChannelIcon::bin, box, color);
    case DialogIcon::check:
        return paintChannelIcon(p, ChannelIcon::check, box, color);
    case DialogIcon::lock:
        return paintChannelIcon(p, ChannelIcon::lock, box, color);
    case DialogIcon::dice:
        return paintChannelIcon(p, ChannelIcon::dice, box, color);
    default:
        break;
    }
    // Pen, brush and render hint are put back afterwards, so the caller's painter is unchanged.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // Two grid units wide but at least 1.4: a box of 20 gives about 1.67, and a box of 12 would
    // give 1 and gets 1.4.
    p.setPen(QPen(color, std::max(1.4, box.width() / 12), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // The caller may have left a brush set, as DialogRow does after its highlight, and it would
    // fill the shapes.
    p.setBrush(Qt::NoBrush);
    paintOwn(p, icon, Grid{box});
    p.restore();
}

QIcon dialogIcon(DialogIcon icon, const QColor& color, int size) {
    // The pixmap has device pixels but is painted in logical ones: size 20 at ratio 2 gives 40 by
    // 40 pixels, still drawn as 0 to 20. Without an application object the ratio is 1.
    const qreal ratio = qApp ? qApp->devicePixelRatio() : 1.0;
    QPixmap pixmap(QSize(size, size) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    // A new pixmap's contents are undefined until filled.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    paintDialogIcon(painter, icon, QRectF(0, 0, size, size), color);
    return QIcon(pixmap);
}

} // namespace belmiq
