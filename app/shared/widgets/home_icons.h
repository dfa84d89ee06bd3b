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
    manageSearch, // lines of text beside a magnifier
    searchOff,    // a crossed-out magnifier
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
    edit,
    check,
    expandMore,
    expandLess,
    arrowBack, // points to the left: mirror it in a right-to-left layout
};

void paintHomeIcon(QPainter& painter, HomeIcon icon, const QRectF& box, const QColor& color);
QIcon homeIcon(HomeIcon icon, const QColor& color, int size);

} // namespace belmiq
