#pragma once

#include <QColor>
#include <QIcon>
#include <QRectF>

class QPainter;

namespace belmiq {

// The line icons of the centre's panes and landing, drawn with QPainter in the given colour.
enum class PaneIcon {
    cloudOff,
    serverRack,
    forum,
    pauseCircle,
    logout,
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
};

void paintPaneIcon(QPainter& painter, PaneIcon icon, const QRectF& box, const QColor& color);
QIcon paneIcon(PaneIcon icon, const QColor& color, int size);

} // namespace belmiq
