/*
 * Relies on Qt's order of products, where the right-hand factor applies last, so what is appended
 * here acts in view coordinates, after the transform's own mapping.
 */
#include "shared/widgets/zoom_transform.h"

#include <algorithm>
#include <cmath>

namespace belmiq {

double largestScaleOf(const QTransform& transform) {
    return std::max(std::hypot(transform.m11(), transform.m12()),
                    std::hypot(transform.m21(), transform.m22()));
}

QTransform zoomedAbout(const QTransform& transform, QPointF at, double scale) {
    // Going from 2x to a scale of 3 takes a factor of 1.5.
    const double factor = scale / largestScaleOf(transform);
    return transform * QTransform::fromTranslate(-at.x(), -at.y()) * QTransform::fromScale(factor, factor) *
           QTransform::fromTranslate(at.x(), at.y());
}

QTransform pannedBy(const QTransform& transform, QPointF delta) {
    return transform * QTransform::fromTranslate(delta.x(), delta.y());
}

} // namespace belmiq
