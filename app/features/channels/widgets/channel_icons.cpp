/*
 * Draws an icon either by handing it to the shared chat icon painter or by stroking shapes here on
 * a grid fitted to the target box. paintChannelIcon asks channelIconSharedGlyph first and enters
 * its own large switch only when that gives nothing. Coordinates there are fractions of the box
 * with y growing downwards, so the glyphs scale with it. channelIcon routes the same painting into
 * a QIcon, which keeps painted icons and button icons alike. A new icon needs an entry in the
 * shared mapping or shapes in the switch.
 */
#include "features/channels/widgets/channel_icons.h"

#include "shared/widgets/chat_icons.h"
#include "shared/widgets/icon_grid.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <optional>

namespace belmiq {

namespace {

// Shapes shared by several icons, in a unit square mapped by `at`.
template <typename At>
void channelIconBubble(QPainter& painter, const At& at, qreal s) {
    // Body and tail are united into one path so that no line is stroked between them: the tail's
    // top edge at 0.66 lies inside the body, whose bottom edge is at 0.68.
    QPainterPath bubble;
    // Corner radii are lengths, not points, so they are scaled by the side `s` instead of going
    // through `at`.
    bubble.addRoundedRect(QRectF(at(0.14, 0.18), at(0.86, 0.68)), s * 0.1, s * 0.1);
    QPainterPath tail;
    tail.moveTo(at(0.30, 0.66));
    tail.lineTo(at(0.26, 0.86));
    tail.lineTo(at(0.48, 0.66));
    tail.closeSubpath();
    painter.drawPath(bubble.united(tail));
}

// The fourth corner, (0.5, 0.68), lies above the bottom edge at 0.86 and cuts the ribbon's notch.
// Like the bubble, the shape takes whatever pen and brush the painter holds at the call.
template <typename At>
void channelIconBookmark(QPainter& painter, const At& at) {
    painter.drawPolygon(QPolygonF({at(0.28, 0.14), at(0.72, 0.14), at(0.72, 0.86), at(0.5, 0.68), at(0.28, 0.86)}));
}

// The glyphs the app's shared line icons already draw.
std::optional<ChatIcon> channelIconSharedGlyph(ChannelIcon icon) {
    switch (icon) {
    case ChannelIcon::hash:
        return ChatIcon::hash;
    case ChannelIcon::speaker:
        return ChatIcon::volume;
    case ChannelIcon::lock:
        return ChatIcon::lock;
    case ChannelIcon::forum:
        return ChatIcon::forum;
    case ChannelIcon::bellOff:
        return ChatIcon::notificationsOff;
    case ChannelIcon::atSign:
        return ChatIcon::atSign;
    case ChannelIcon::archive:
        return ChatIcon::archive;
    case ChannelIcon::mic:
        return ChatIcon::mic;
    case ChannelIcon::micOff:
        return ChatIcon::micOff;
    case ChannelIcon::headset:
        return ChatIcon::headset;
    case ChannelIcon::headsetOff:
        return ChatIcon::headsetOff;
    case ChannelIcon::gear:
        return ChatIcon::gear;
    case ChannelIcon::logout:
        return ChatIcon::logOut;
    case ChannelIcon::arrowDown:
        return ChatIcon::arrowDown;
    case ChannelIcon::eyeOff:
        return ChatIcon::eyeOff;
    // A new enumerator lands here without a compiler warning; the switch in paintChannelIcon has
    // no default, so that is where a forgotten case can be reported.
    default:
        return std::nullopt;
    }
}

} // namespace

void paintChannelIcon(QPainter& painter, ChannelIcon icon, const QRectF& box, const QColor& color) {
    if (const std::optional<ChatIcon> shared = channelIconSharedGlyph(icon)) {
        paintChatIcon(painter, *shared, box, color);
        return;
    }
    const IconGrid grid(painter, box, color, 1.4, 12);
    const qreal s = grid.side();
    const auto at = [&grid](qreal x, qreal y) { return grid.at(x, y); };
    switch (icon) {
    // These cases have nothing to draw, but listing them lets the switch name every enumerator
    // without a default.
    case ChannelIcon::hash:
    case ChannelIcon::speaker:
    case ChannelIcon::lock:
    case ChannelIcon::forum:
    case ChannelIcon::bellOff:
    case ChannelIcon::atSign:
    case ChannelIcon::archive:
    case ChannelIcon::mic:
    case ChannelIcon::micOff:
    case ChannelIcon::headset:
    case ChannelIcon::headsetOff:
    case ChannelIcon::gear:
    case ChannelIcon::logout:
    case ChannelIcon::arrowDown:
    case ChannelIcon::eyeOff:
        break; // drawn above
    case ChannelIcon::chatBubble:
        channelIconBubble(painter, at, s);
        break;
    case ChannelIcon::chatBubbleFilled:
        // The brush has to be set before the helper runs, because drawPath fills and strokes in
        // one call.
        painter.setBrush(color);
        channelIconBubble(painter, at, s);
        break;
    case ChannelIcon::more:
        // Without a pen the dots keep their radius of 0.08 of the side; an outline would add half
        // its width all round.
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        for (const qreal y : {0.22, 0.5, 0.78})
            painter.drawEllipse(at(0.5, y), s * 0.08, s * 0.08);
        break;
    case ChannelIcon::callEnd: {
        QPainterPath handset;
        handset.moveTo(at(0.10, 0.60));
        // The curve bends towards its control point without touching it: halfway along, y is 0.25
        // * 0.60 + 0.5 * 0.22 + 0.25 * 0.60 = 0.41. The lower curve reaches 0.48 there, which
        // leaves a grip 0.07 thick.
        handset.quadTo(at(0.5, 0.22), at(0.90, 0.60));
        handset.lineTo(at(0.80, 0.72));
        handset.lineTo(at(0.64, 0.62));
        handset.lineTo(at(0.64, 0.50));
        handset.quadTo(at(0.5, 0.46), at(0.36, 0.50));
        handset.lineTo(at(0.36, 0.62));
        handset.lineTo(at(0.20, 0.72));
        handset.closeSubpath();
        painter.setBrush(color);
        painter.drawPath(handset);
        break;
    }
    case ChannelIcon::videoCamera:
        painter.drawRoundedRect(QRectF(at(0.10, 0.28), at(0.66, 0.72)), s * 0.06, s * 0.06);
        // The lens starts at x 0.66, the body's right edge, so the two shapes touch.
        painter.drawPolygon(QPolygonF({at(0.66, 0.44), at(0.90, 0.30), at(0.90, 0.70), at(0.66, 0.56)}));
        break;
    case ChannelIcon::markRead:
        channelIconBubble(painter, at, s);
        painter.drawPolyline(QPolygonF({at(0.34, 0.44), at(0.46, 0.54), at(0.66, 0.34)}));
        break;
    case ChannelIcon::markUnread:
        channelIconBubble(painter, at, s);
        // Set after the bubble is drawn, so this fill applies to the dot alone.
        painter.setBrush(color);
        painter.drawEllipse(at(0.80, 0.20), s * 0.1, s * 0.1);
        break;
    case ChannelIcon::bookmarkAdd:
        channelIconBookmark(painter, at);
        // The strokes cross at (0.5, 0.41), halfway between 0.30 and 0.52. bookmarkRemove draws
        // the same horizontal stroke alone, so plus and minus sit in the same place.
        painter.drawLine(at(0.5, 0.30), at(0.5, 0.52));
        painter.drawLine(at(0.39, 0.41), at(0.61, 0.41));
        break;
    case ChannelIcon::bookmarkRemove:
        channelIconBookmark(painter, at);
        painter.drawLine(at(0.39, 0.41), at(0.61, 0.41));
        break;
    case ChannelIcon::plus:
        painter.drawLine(at(0.5, 0.2), at(0.5, 0.8));
        painter.drawLine(at(0.2, 0.5), at(0.8, 0.5));
        break;
    case ChannelIcon::pencil:
        painter.drawPolygon(QPolygonF({at(0.16, 0.84), at(0.2, 0.66), at(0.66, 0.2), at(0.8, 0.34), at(0.34, 0.8)}));
        painter.drawLine(at(0.58, 0.28), at(0.72, 0.42));
        break;
    case ChannelIcon::shield: {
        QPainterPath shield;
        shield.moveTo(at(0.5, 0.12));
        shield.lineTo(at(0.82, 0.24));
        shield.quadTo(at(0.82, 0.72), at(0.5, 0.88));
        shield.quadTo(at(0.18, 0.72), at(0.18, 0.24));
        shield.closeSubpath();
        painter.drawPath(shield);
        break;
    }
    case ChannelIcon::arrowUp:
        painter.drawLine(at(0.5, 0.82), at(0.5, 0.2));
        painter.drawPolyline(QPolygonF({at(0.26, 0.44), at(0.5, 0.2), at(0.74, 0.44)}));
        break;
    case ChannelIcon::folder:
        painter.drawPolygon(QPolygonF({at(0.12, 0.24), at(0.4, 0.24), at(0.48, 0.34), at(0.88, 0.34), at(0.88, 0.78),
                                       at(0.12, 0.78)}));
        break;
    case ChannelIcon::bin:
        painter.drawLine(at(0.18, 0.26), at(0.82, 0.26));
        painter.drawPolyline(QPolygonF({at(0.4, 0.26), at(0.4, 0.14), at(0.6, 0.14), at(0.6, 0.26)}));
        painter.drawPolygon(QPolygonF({at(0.26, 0.26), at(0.74, 0.26), at(0.7, 0.86), at(0.3, 0.86)}));
        break;
    case ChannelIcon::personAdd:
        painter.drawEllipse(QRectF(at(0.22, 0.14), at(0.5, 0.42)));
        // Qt counts arc angles in sixteenths of a degree from three o'clock, counter-clockwise, so
        // this is the upper half of the ellipse. The rectangle reaches 1.02, outside the box, but
        // the drawn half ends at its middle, (0.5 + 1.02) / 2 = 0.76.
        painter.drawArc(QRectF(at(0.1, 0.5), at(0.62, 1.02)), 0, 180 * 16);
        painter.drawLine(at(0.76, 0.3), at(0.76, 0.58));
        painter.drawLine(at(0.62, 0.44), at(0.9, 0.44));
        break;
    case ChannelIcon::person:
        painter.drawEllipse(QRectF(at(0.34, 0.12), at(0.66, 0.44)));
        // The upper half again, ending at (0.54 + 1.06) / 2 = 0.80.
        painter.drawArc(QRectF(at(0.2, 0.54), at(0.8, 1.06)), 0, 180 * 16);
        break;
    case ChannelIcon::dice:
        painter.drawRoundedRect(QRectF(at(0.16, 0.16), at(0.84, 0.84)), s * 0.1, s * 0.1);
        // The frame is already drawn, so the fill reaches only the pips.
        painter.setBrush(color);
        for (const QPointF& pip : {at(0.34, 0.34), at(0.5, 0.5), at(0.66, 0.66)})
            painter.drawEllipse(pip, s * 0.05, s * 0.05);
        break;
    case ChannelIcon::globe:
        painter.drawEllipse(QRectF(at(0.12, 0.12), at(0.88, 0.88)));
        // This narrower ellipse shares the top 0.12 and bottom 0.88 with the outer circle, so it
        // meets it at the poles.
        painter.drawEllipse(QRectF(at(0.34, 0.12), at(0.66, 0.88)));
        painter.drawLine(at(0.12, 0.5), at(0.88, 0.5));
        break;
    case ChannelIcon::close:
        painter.drawLine(at(0.24, 0.24), at(0.76, 0.76));
        painter.drawLine(at(0.76, 0.24), at(0.24, 0.76));
        break;
    case ChannelIcon::check:
        painter.drawPolyline(QPolygonF({at(0.2, 0.52), at(0.42, 0.72), at(0.8, 0.3)}));
        break;
    case ChannelIcon::dash:
        painter.drawLine(at(0.26, 0.5), at(0.74, 0.5));
        break;
    case ChannelIcon::screenShare:
        painter.drawRoundedRect(QRectF(at(0.08, 0.16), at(0.92, 0.72)), s * 0.06, s * 0.06);
        painter.drawLine(at(0.34, 0.88), at(0.66, 0.88));
        painter.drawLine(at(0.5, 0.58), at(0.5, 0.30));
        painter.drawPolyline(QPolygonF({at(0.38, 0.42), at(0.5, 0.30), at(0.62, 0.42)}));
        break;
    }
}

// The lambda refers to this function's parameters, so it may run only while this call is in
// progress.
QIcon channelIcon(ChannelIcon icon, const QColor& color, int size) {
    return paintedIcon(size, [&](QPainter& painter, const QRectF& box) { paintChannelIcon(painter, icon, box, color); });
}

} // namespace belmiq
