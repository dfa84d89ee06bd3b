#pragma once

// Where the kingdom screen puts the marble board, the map, the roster chips and the action bar
// for a box of a given size. Computed afresh by the view and by the board painter from the
// same inputs, so both agree on the board's place and size.

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QVector>

namespace belmiq {

struct MarbleLayout {
    static constexpr double kBoardWidth = 640;
    static constexpr double kBoardHeight = 438;

    QRectF board;
    QRectF map;
    QRectF bar;
    double scale = 1;
    double rosterTop = 0;
    int rosterRows = 1;
    bool phone = false;

    // count: roster chips; boardShown: full board (not the thumbnail), read only when phone.
    static MarbleLayout of(QSizeF size, int count, bool boardShown, bool phone);
    // Narrower than 720 and than 1.25 times the height.
    static bool phoneLayout(QSizeF size);

    QRectF battleArea(QSizeF size) const;
    // The top-left corner of each roster chip, in roster order.
    QVector<QPointF> rosterSlots(int count) const;
};

} // namespace belmiq
