#pragma once

#include <QColor>
#include <QRectF>
#include <functional>

class QPainter;

namespace belmiq {

// Paints what `draw` paints inside `area` (in the painter's logical coordinates) as a soft glow:
// its silhouette, opacity included, blurred like a Gaussian of `sigma` logical pixels and filled
// with `color`, at the painter's device scale. For effects whose shapes change every frame (a
// growing bolt, flying sparks), so nothing is kept.
void paintBlurredLayer(QPainter& painter, const QRectF& area, double sigma, const QColor& color,
                       const std::function<void(QPainter&)>& draw);

} // namespace belmiq
