/*
 * Splits a box into places for the board, the map, the roster and the action bar. MarbleLayout::of
 * picks one of three arrangements: phone, board beside map, or board above map. It holds no state
 * beyond the returned value, and battleArea and rosterSlots read that value, so battleArea needs
 * the same size that went into of.
 */
#include "features/voice/widgets/conquest/marble_layout.h"

#include <algorithm>
#include <cmath>

namespace belmiq {

namespace {

// Zero, negative, NaN and infinite lengths give way to the fallback, which keeps the scales finite
// and positive.
double saneLength(double v, double fallback) {
    return std::isfinite(v) && v > 0 ? v : fallback;
}

} // namespace

bool MarbleLayout::phoneLayout(QSizeF size) {
    const double w = size.width();
    if (std::isnan(w))
        return false;
    return w < 720 && w < 1.25 * size.height();
}

MarbleLayout MarbleLayout::of(QSizeF size, int count, bool boardShown, bool phone) {
    const double w = saneLength(size.width(), 640);
    const double h = saneLength(size.height(), 520);
    const double inner = std::max(w - 16, 1.0);
    // A chip takes 58 across: 360 wide fits 6 per row, so 8 chips need 2 rows. An empty roster
    // still takes one.
    const auto rowsFor = [count](double width) {
        const double perRow = std::max(1.0, std::floor(width / 58));
        return std::max(1, int(std::ceil(double(std::max(count, 0)) / perRow)));
    };
    MarbleLayout layout;
    layout.phone = phone;
    if (phone) {
        layout.scale = boardShown ? std::min(inner / kBoardWidth, std::max(h / 2, 0.05) / kBoardHeight)
                                  : std::min(inner, 132.0) / kBoardWidth;
        layout.board = QRectF(8, 60, kBoardWidth * layout.scale, kBoardHeight * layout.scale);
        layout.map = QRectF(0, 0, w, h);
        return layout;
    }
    if (w >= 1.25 * h) {
        // At 1000 by 600 the width decides: 540 / 640 gives 0.84, so the map column starts at 550
        // and is 450 wide.
        layout.scale = std::min(0.54 * w / kBoardWidth, h / kBoardHeight);
        layout.board = QRectF(0, (h - kBoardHeight * layout.scale) / 2, kBoardWidth * layout.scale,
                              kBoardHeight * layout.scale);
        const double left = kBoardWidth * layout.scale + 10;
        const double column = std::max(w - left, 1.0);
        layout.rosterRows = rowsFor(column);
        const double top = layout.rosterRows * 26 + 4;
        layout.map = QRectF(left, top, column, std::max(h - top - 46, 1.0));
        layout.bar = QRectF(left, layout.map.bottom() + 6, column, 40);
        return layout;
    }
    layout.rosterRows = rowsFor(w);
    // The height left after the roster and 216 can turn negative in a low box; 0.1 is the floor.
    layout.scale = std::max(
        0.1, std::min(w / kBoardWidth, std::min(h / 2, h - layout.rosterRows * 26 - 216) / kBoardHeight));
    layout.board = QRectF((w - kBoardWidth * layout.scale) / 2, 0, kBoardWidth * layout.scale,
                          kBoardHeight * layout.scale);
    layout.rosterTop = layout.board.bottom() + 10;
    const double top = layout.rosterTop + layout.rosterRows * 26;
    layout.map = QRectF(0, top, w, std::max(h - top - 46, 1.0));
    layout.bar = QRectF(8, layout.map.bottom() + 6, inner, 40);
    return layout;
}

QRectF MarbleLayout::battleArea(QSizeF size) const {
    const double w = saneLength(size.width(), 640);
    const double h = saneLength(size.height(), 520);
    if (phone) {
        const double top = board.width() > w / 2 ? board.bottom() : 52;
        return QRectF(QPointF(0, top), QPointF(w, std::max(top + 1, h - 104)));
    }
    // Tells the side by side arrangement from the stacked one, where the map starts at 0.
    if (map.left() >= board.right())
        return QRectF(QPointF(board.right(), 0), QPointF(w, h));
    return QRectF(QPointF(0, board.bottom()), QPointF(w, h));
}

QVector<QPointF> MarbleLayout::rosterSlots(int count) const {
    QVector<QPointF> corners;
    if (count <= 0)
        return corners;
    // Spreads chips evenly: 7 in 2 rows become 4 and 3, and each row is centred by its own count.
    const int perRow = std::max(1, int(std::ceil(double(count) / rosterRows)));
    const double width = map.width();
    const double slot = std::min(width / perRow, 62.0);
    for (int i = 0; i < count; ++i) {
        const int row = i / perRow;
        const int inRow = std::min(perRow, count - row * perRow);
        corners.push_back(
            QPointF(map.left() + (width - inRow * slot) / 2 + (i % perRow) * slot, rosterTop + row * 26));
    }
    return corners;
}

} // namespace belmiq
