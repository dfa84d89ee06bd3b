#pragma once

#include <QColor>
#include <QList>
#include <QPointF>
#include <QRectF>

class QImage;
class QPainter;

namespace belmiq {

// One blurred shadow or glow of a box, as the decorations describe it.
struct BoxShadow {
    QColor color;
    QPointF offset;
    qreal blurRadius = 0;

    bool operator==(const BoxShadow&) const = default;
};

// The one painter of shadows and glows: each shadow is the box's rounded shape,
// offset, blurred with a three-pass box blur (close to a Gaussian) and tinted.
// Blurred masks are cached by size, corner radius, blur and device pixel ratio,
// so repainting the same card costs a blit. `covered` is where the caller paints opaquely over
// the shadows afterwards (an opaque box's inside): the shadows leave it out instead of blending
// what nobody sees.
void paintBoxShadows(QPainter& painter, const QRectF& box, qreal cornerRadius,
                     const QList<BoxShadow>& shadows, const QRectF& covered = QRectF());

// The silhouette (alpha) of `image` blurred like a Gaussian of `sigma` image pixels and filled
// with `color`, grown by `margin` pixels on every side so the blur has room.
QImage blurredSilhouette(const QImage& image, double sigma, const QColor& color, int& margin);

} // namespace belmiq
