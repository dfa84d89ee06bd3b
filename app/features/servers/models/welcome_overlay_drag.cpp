/*
 * Does the geometry of dragging the welcome name box: what a press takes hold of, and where the
 * box ends up after a resize. welcomeOverlayHit works in pixels of the drawn image,
 * welcomeBoxResized in fractions of it from 0 to 1, so a pixel distance must be divided by the
 * image size in between. Neither keeps state; the start box and the handle come from the caller.
 */
#include "features/servers/models/welcome_overlay_drag.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace belmiq {

namespace {

constexpr double kMouseReach = 14;
constexpr double kTouchReach = 26;
constexpr double kMinBoxWidth = 0.1;
constexpr double kMinBoxHeight = 0.08;

// Clockwise from the top left. On equal distances the hit test keeps the earlier handle, so
// reordering this changes which one wins.
constexpr std::array kHandleOrder{WelcomeBoxHandle::topLeft,     WelcomeBoxHandle::top,
                                  WelcomeBoxHandle::topRight,    WelcomeBoxHandle::right,
                                  WelcomeBoxHandle::bottomRight, WelcomeBoxHandle::bottom,
                                  WelcomeBoxHandle::bottomLeft,  WelcomeBoxHandle::left};

// Left and top edges belong to the box, right and bottom ones do not.
bool insideBox(const QRectF& box, QPointF point) {
    return point.x() >= box.left() && point.x() < box.right() && point.y() >= box.top() &&
           point.y() < box.bottom();
}

// A corner handle passes two of these four tests, one per axis, and so moves two edges.
bool movesLeft(WelcomeBoxHandle handle) {
    return handle == WelcomeBoxHandle::left || handle == WelcomeBoxHandle::topLeft ||
           handle == WelcomeBoxHandle::bottomLeft;
}

bool movesRight(WelcomeBoxHandle handle) {
    return handle == WelcomeBoxHandle::right || handle == WelcomeBoxHandle::topRight ||
           handle == WelcomeBoxHandle::bottomRight;
}

bool movesTop(WelcomeBoxHandle handle) {
    return handle == WelcomeBoxHandle::top || handle == WelcomeBoxHandle::topLeft ||
           handle == WelcomeBoxHandle::topRight;
}

bool movesBottom(WelcomeBoxHandle handle) {
    return handle == WelcomeBoxHandle::bottom || handle == WelcomeBoxHandle::bottomLeft ||
           handle == WelcomeBoxHandle::bottomRight;
}

} // namespace

WelcomeOverlayHit welcomeOverlayHit(const WelcomeOverlay& overlay, QPointF point, QSizeF imageSize,
                                    bool mouse) {
    const QRectF box = welcomeBoxRect(overlay, imageSize);
    const bool inside = insideBox(box, point);
    double reach = mouse ? kMouseReach : kTouchReach;
    // Inside a box of 60 by 24 px the limit is 24 / 3 = 8, so a mouse's reach drops from 14 to 8
    // px.
    if (inside)
        reach = std::min(reach, std::min(box.width(), box.height()) / 3);
    std::optional<WelcomeBoxHandle> nearest;
    double nearestDistance = 0;
    for (const WelcomeBoxHandle handle : kHandleOrder) {
        const QPointF centre = welcomeHandleCenter(box, handle);
        const double distance = std::hypot(point.x() - centre.x(), point.y() - centre.y());
        if (distance <= reach && (!nearest || distance < nearestDistance)) {
            nearest = handle;
            nearestDistance = distance;
        }
    }
    // Handles go before the inside test, since a point within a handle's reach can also lie inside
    // the box.
    if (nearest)
        return {WelcomeDragMode::resize, nearest};
    if (inside)
        return {WelcomeDragMode::move, std::nullopt};
    return {};
}

QRectF welcomeBoxResized(const QRectF& start, WelcomeBoxHandle handle, QPointF delta) {
    double left = start.left();
    double top = start.top();
    double right = start.right();
    double bottom = start.bottom();
    // With `right` at 0.5 the left edge stops at 0.4. The max keeps the upper bound from dropping
    // below the lower one, which std::clamp does not allow: with `right` at 0.05 both bounds are
    // 0. The other three edges follow the same pattern.
    if (movesLeft(handle))
        left = std::clamp(left + delta.x(), 0.0, std::max(0.0, right - kMinBoxWidth));
    if (movesRight(handle))
        right = std::clamp(right + delta.x(), std::min(1.0, left + kMinBoxWidth), 1.0);
    if (movesTop(handle))
        top = std::clamp(top + delta.y(), 0.0, std::max(0.0, bottom - kMinBoxHeight));
    if (movesBottom(handle))
        bottom = std::clamp(bottom + delta.y(), std::min(1.0, top + kMinBoxHeight), 1.0);
    return QRectF(QPointF(left, top), QPointF(right, bottom));
}

} // namespace belmiq
