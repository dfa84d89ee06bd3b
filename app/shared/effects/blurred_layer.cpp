/*
 * Draws the caller's shapes into a small offscreen image, blurs its silhouette and stretches the
 * result back over the area.
 */
#include "shared/effects/blurred_layer.h"

#include "core/theme/shadow_painter.h"
#include "shared/effects/lightning_paint.h"

#include <QImage>
#include <QPainter>
#include <cmath>

namespace belmiq {

void paintBlurredLayer(QPainter& painter, const QRectF& area, double sigma, const QColor& color,
                       const std::function<void(QPainter&)>& draw) {
    if (area.isEmpty())
        return;
    // Blurred at half the device resolution: a blur of that size hides it.
    const double scale = lightningDeviceScale(painter) * 0.5;
    // At least one pixel each way, since a null image could not be painted on.
    QImage shape(qMax(1, int(std::ceil(area.width() * scale))),
                 qMax(1, int(std::ceil(area.height() * scale))), QImage::Format_ARGB32_Premultiplied);
    shape.fill(Qt::transparent);
    {
        // Scoped so the painter has finished with the image before it is blurred.
        QPainter layer(&shape);
        layer.setRenderHint(QPainter::Antialiasing);
        layer.scale(scale, scale);
        layer.translate(-area.topLeft());
        draw(layer);
    }
    int margin = 0;
    const QImage glow = blurredSilhouette(shape, sigma * scale, color, margin);
    // The blur reports its added border in image pixels; at scale 0.5 a margin of 6 widens the
    // target by 12 logical pixels per side.
    const double m = margin / scale;
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(area.adjusted(-m, -m, m, m), glow);
    painter.restore();
}

} // namespace belmiq
