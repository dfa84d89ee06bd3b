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
    QPainterPath bubble;
    bubble.addRoundedRect(QRectF(at(0.14, 0.18), at(0.86, 0.68)), s * 0.1, s * 0.1);
    QPainterPath tail;
    tail.moveTo(at(0.30, 0.66));
    tail.lineTo(at(0.26, 0.86));
    tail.lineTo(at(0.48, 0.66));
    tail.closeSubpath();
    painter.drawPath(bubble.united(tail));
}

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
    const auto slash = [&] { painter.drawLine(at(0.14, 0.14), at(0.86, 0.86)); };
    switch (icon) {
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
        break; // drawn above
    case ChannelIcon::eyeOff: {
        QPainterPath eye;
        eye.moveTo(at(0.1, 0.5));
        eye.quadTo(at(0.5, 0.1), at(0.9, 0.5));
        eye.quadTo(at(0.5, 0.9), at(0.1, 0.5));
        painter.drawPath(eye);
        painter.drawEllipse(QRectF(at(0.40, 0.40), at(0.60, 0.60)));
        slash();
        break;
    }
    case ChannelIcon::chatBubble:
        channelIconBubble(painter, at, s);
        break;
    case ChannelIcon::chatBubbleFilled:
        painter.setBrush(color);
        channelIconBubble(painter, at, s);
        break;
    case ChannelIcon::more:
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        for (const qreal x : {0.22, 0.5, 0.78})
            painter.drawEllipse(at(x, 0.5), s * 0.08, s * 0.08);
        break;
    case ChannelIcon::callEnd: {
        QPainterPath handset;
        handset.moveTo(at(0.10, 0.60));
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
        painter.drawPolygon(QPolygonF({at(0.66, 0.44), at(0.90, 0.30), at(0.90, 0.70), at(0.66, 0.56)}));
        break;
    case ChannelIcon::markRead:
        channelIconBubble(painter, at, s);
        painter.drawPolyline(QPolygonF({at(0.34, 0.44), at(0.46, 0.54), at(0.66, 0.34)}));
        break;
    case ChannelIcon::markUnread:
        channelIconBubble(painter, at, s);
        painter.setBrush(color);
        painter.drawEllipse(at(0.80, 0.20), s * 0.1, s * 0.1);
        break;
    case ChannelIcon::bookmarkAdd:
        channelIconBookmark(painter, at);
        painter.drawLine(at(0.5, 0.30), at(0.5, 0.52));
        painter.drawLine(at(0.39, 0.41), at(0.61, 0.41));
        break;
    case ChannelIcon::bookmarkRemove:
        channelIconBookmark(painter, at);
        painter.drawLine(at(0.39, 0.41), at(0.61, 0.41));
        break;
    }
}

QIcon channelIcon(ChannelIcon icon, const QColor& color, int size) {
    return paintedIcon(size, [&](QPainter& painter, const QRectF& box) { paintChannelIcon(painter, icon, box, color); });
}

} // namespace belmiq
