#pragma once

#include <QColor>
#include <QIcon>
#include <QRectF>

class QPainter;

namespace belmiq {

// The line icons of the shell and its screens (rail, panes, landing, sign-in), drawn with QPainter
// in the given colour.
enum class HomeIcon {
    cloud,
    cloudOff,
    serverRack,
    forum,
    pauseCircle,
    logOut,
    block,
    explore,
    add,
    play,
    download,
    refresh,
    remove,
    wavingHand,
    personSearch,
    chevronForward,
    headsetOff,
    mic,
    micOff,
    speaker,
    eye,
    eyeOff,
    person,
    mail,
    close,
    google,
};

void paintHomeIcon(QPainter& painter, HomeIcon icon, const QRectF& box, const QColor& color);
QIcon homeIcon(HomeIcon icon, const QColor& color, int size);

} // namespace belmiq
