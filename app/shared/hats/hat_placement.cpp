/*
 * Turns a hat's seat and art box into pixels on an avatar. wornPlacement positions the art square,
 * wornHatBounds maps the art box through it, and hatRoom keeps what falls outside the avatar.
 */
#include "shared/hats/hat_placement.h"

#include "shared/hats/hat_catalog.h"

#include <algorithm>

namespace belmiq {

CosmeticInsets CosmeticInsets::max(const CosmeticInsets& other) const {
    return {std::max(left, other.left), std::max(top, other.top), std::max(right, other.right),
            std::max(bottom, other.bottom)};
}

HatPlacement wornPlacement(const Hat& hat, double size) {
    const HatSeat& seat = hat.seat;
    // The square is 120 units wide and art point (x, y) lies at (x + 10, y + 25) in it. A centred
    // hat at size 60 and scale 1 has unit 1, left -30 and top -45.
    const double unit = size / 60 * seat.scale();
    const double half = size / 2;
    double top = 0;
    double left = 0;
    if (seat.centred()) {
        // Art point (50, 50) lands on the avatar's centre.
        top = half - 75 * unit;
        left = half - 60 * unit;
    } else {
        top = seat.seatFraction() * size - (seat.y + 25) * unit;
        left = half - (seat.x + 10) * unit;
    }
    return {120 * unit, left, top, QPointF(half - left, -top)};
}

QRectF wornHatBounds(const Hat& hat, double size) {
    const HatPlacement p = wornPlacement(hat, size);
    const double unit = p.size / 120;
    const HatBox& box = hat.box;
    return QRectF(QPointF(p.left + (box.left + 10) * unit, p.top + (box.top + 25) * unit),
                  QPointF(p.left + (box.right + 10) * unit, p.top + (box.bottom + 25) * unit));
}

CosmeticInsets hatRoom(const Hat* hat, double size) {
    if (!hat)
        return {};
    const QRectF bounds = wornHatBounds(*hat, size);
    // Bounds from -20 to 80 on a 60 px avatar give 20 on both sides; art inside the box gives 0.
    return {std::max(0.0, -bounds.left()), std::max(0.0, -bounds.top()), std::max(0.0, bounds.right() - size),
            std::max(0.0, bounds.bottom() - size)};
}

} // namespace belmiq
