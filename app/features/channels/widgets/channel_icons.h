/*
 * Names the channel column's icons and offers two ways to get one: paintChannelIcon draws into a
 * caller's painter and box, while channelIcon returns a QIcon for widgets that take one.
 */
#pragma once

#include <QColor>
#include <QIcon>

// Forward declarations are enough, since both types are only passed by reference here.
class QPainter;
class QRectF;

namespace belmiq {

// The channel column's line icons, drawn with QPainter in the given colour.
enum class ChannelIcon {
    hash,
    speaker,
    lock,
    eyeOff,
    forum,
    bellOff,
    atSign,
    chatBubble,
    chatBubbleFilled,
    more,
    mic,
    micOff,
    headset,
    headsetOff,
    callEnd,
    videoCamera,
    gear,
    logout,
    markRead,
    markUnread,
    bookmarkAdd,
    bookmarkRemove,
    archive,
    plus,
    pencil,
    shield,
    arrowUp,
    arrowDown,
    folder,
    bin,
    personAdd,
    person,
    dice,
    globe,
    close,
    check,
    dash,
    screenShare,
};

void paintChannelIcon(QPainter& painter, ChannelIcon icon, const QRectF& box, const QColor& color);
QIcon channelIcon(ChannelIcon icon, const QColor& color, int size = 18);

} // namespace belmiq
