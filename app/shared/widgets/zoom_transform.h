#pragma once

#include <QPointF>
#include <QTransform>

namespace belmiq {

// The transforms of the views that zoom a picture about a point and pan it by dragging.

// How far `transform` enlarges, whatever it turns.
double largestScaleOf(const QTransform& transform);

// `transform` enlarged to `scale` about `at` (in view coordinates): the point under `at`
// stays where it is.
QTransform zoomedAbout(const QTransform& transform, QPointF at, double scale);

// `transform` moved by `delta` in view coordinates.
QTransform pannedBy(const QTransform& transform, QPointF delta);

} // namespace belmiq
