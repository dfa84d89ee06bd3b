#pragma once

#include <QColor>
#include <QList>
#include <QPointF>

class QPainter;

namespace belmiq {

// One frame of a small lightning strike on the centre `centre`: a zigzag bolt with a side fork
// falls from above, a round flash swells where it lands and sixteen sparks shoot outwards.
// `progress` runs 0 to 1; `seed` fixes the shapes; every length is a multiple of `size`.
struct StrikeBurst {
    double progress = 0;
    int seed = 0;
    double size = 60;
    QColor glow; // the theme's light primary colour

    void paint(QPainter& painter, QPointF centre) const;

    // The bolt's nine points and the fork's three, as the frame draws them.
    struct Shape {
        QList<QPointF> bolt;
        QList<QPointF> fork;
    };
    Shape shape(QPointF centre) const;
};

} // namespace belmiq
