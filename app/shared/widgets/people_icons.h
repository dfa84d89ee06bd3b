#pragma once

#include <QColor>
#include <QRectF>

class QPainter;

namespace belmiq {

// The line icons of the people screens (friends, members, profiles) and of the supporter levels,
// drawn with QPainter in the given colour.
enum class PeopleIcon {
    personAdd,
    personRemove,
    personOff,
    people,
    chat,
    check,
    close,
    undo,
    lock,
    lockOpen,
    inbox,
    search,
    block,
    flag,
    gavel,
    shield,
    verified,
    tune,
    trash,
    quote,
    calendar,
    gamepad,
    music,
    terminal,
    badge,
    star,
    sparkles,
    fire,
    medal,
    premium,
    hexagon,
    diamond,
    hotFlame,
};

void paintPeopleIcon(QPainter& painter, PeopleIcon icon, const QRectF& box, const QColor& color);

} // namespace belmiq
