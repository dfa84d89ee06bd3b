#pragma once

#include <QColor>
#include <QIcon>
#include <QRectF>

class QPainter;

namespace belmiq {

// The home screen's line icons (rail, panes, landing), drawn with QPainter in the given colour.
enum class HomeIcon {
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
};

void paintHomeIcon(QPainter& painter, HomeIcon icon, const QRectF& box, const QColor& color);
QIcon homeIcon(HomeIcon icon, const QColor& color, int size);

} // namespace belmiq
