#pragma once

#include "core/models/welcome_overlay.h"
#include "shared/widgets/welcome_name_on_image.h"

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <optional>

namespace belmiq {

// What a press on the overlay editor's preview takes hold of: the box (to move it) or one of
// its handles (to resize it), or nothing.
enum class WelcomeDragMode { move, resize };

struct WelcomeOverlayHit {
    std::optional<WelcomeDragMode> mode;
    std::optional<WelcomeBoxHandle> handle;
    bool operator==(const WelcomeOverlayHit&) const = default;
};

// A mouse grabs a handle from 14 px, a finger or pen from 26 px; inside a small box the reach
// shrinks to a third of its shorter side, so the box can still be moved from inside. The
// nearest handle in reach wins, the first in handle order on a tie. `point` and `imageSize`
// are in pixels of the image as drawn.
WelcomeOverlayHit welcomeOverlayHit(const WelcomeOverlay& overlay, QPointF point, QSizeF imageSize,
                                    bool mouse);

// The image-relative box `start` after its handle moved by `delta` (image-relative): each
// moved edge stays inside the image and keeps the box at least 0.1 wide and 0.08 high.
QRectF welcomeBoxResized(const QRectF& start, WelcomeBoxHandle handle, QPointF delta);

} // namespace belmiq
