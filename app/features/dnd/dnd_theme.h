#pragma once

#include <QColor>

namespace belmiq {

// A border on all four sides.
struct DndBorder {
    QColor color;
    qreal width = 1;
};

// The two theme values of the tabletop views; both follow the active palette on every call.
class DndColors {
public:
    // Text on parchment-like panels.
    static QColor parchment();
    static DndBorder goldBorder();
};

} // namespace belmiq
