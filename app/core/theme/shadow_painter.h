#pragma once

#include <QColor>
#include <QList>
#include <QPointF>

class QImage;
class QPainter;
class QRectF;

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
// so repainting the same card costs a blit.
void paintBoxShadows(QPainter& painter, const QRectF& box, qreal cornerRadius, const QList<BoxShadow>& shadows);

// The silhouette (alpha) of `image` blurred like a Gaussian of `sigma` image pixels and filled
// with `color`, grown by `margin` pixels on every side so the blur has room.
QImage blurredSilhouette(const QImage& image, double sigma, const QColor& color, int& margin);

} // namespace belmiq
