#pragma once

#include <QPointF>
#include <QRectF>

namespace belmiq {

struct Hat;

// Where the worn art square goes on a circular avatar of a given diameter, in px relative to
// the avatar box's top-left corner; `offset` is the avatar's top centre inside the art square
// (the pivot of the tip).
struct HatPlacement {
    double size;
    double left;
    double top;
    QPointF offset;
};

// How far cosmetics stick out of an avatar's square box, per side, in px.
struct CosmeticInsets {
    double left = 0;
    double top = 0;
    double right = 0;
    double bottom = 0;

    CosmeticInsets max(const CosmeticInsets& other) const;
    bool operator==(const CosmeticInsets&) const = default;
};

HatPlacement wornPlacement(const Hat& hat, double size);
// Where the worn hat's art itself lies on the avatar (px from the box's top-left corner): the
// part of its art square that it fills.
QRectF wornHatBounds(const Hat& hat, double size);
// Zero insets for no hat.
CosmeticInsets hatRoom(const Hat* hat, double size);

} // namespace belmiq
