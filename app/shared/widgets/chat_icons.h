#pragma once

#include <QColor>
#include <QIcon>

#include <functional>

namespace belmiq {

// The app's line icons, drawn with QPainter in the given colour.
enum class ChatIcon {
    hash,
    forum,
    volume,
    chevron,
    pin,
    search,
    notifications,
    notificationsOff,
    atSign,
    lock,
    archive,
    arrowDown,
    menu,
    members,
    mic,
    micOff,
    headset,
    headsetOff,
    logOut,
    gear,
    eye,
    eyeOff,
};

void paintChatIcon(QPainter& painter, ChatIcon icon, const QRectF& box, const QColor& color);
QIcon chatIcon(ChatIcon icon, const QColor& color, int size = 20);

// A size x size icon at the screen's pixel ratio, drawn by `paint` into its box.
QIcon paintedIcon(int size, const std::function<void(QPainter& painter, const QRectF& box)>& paint);

} // namespace belmiq
