/*
 * Renders SVG text into a raster image and answers repeated requests from a bounded cache shared
 * by all callers.
 */
#include "shared/utils/svg_picture.h"

#include "core/cache/lru_cache.h"

#include <QPainter>
#include <QSvgRenderer>

#include <cmath>

namespace belmiq {

namespace {

constexpr qsizetype kSvgPictureCacheSize = 128;

LruCache<QString, QImage>& svgPictures() {
    static LruCache<QString, QImage> pictures(kSvgPictureCacheSize);
    return pictures;
}

} // namespace

QImage svgPicture(const QString& svg, QSizeF size, qreal devicePixelRatio) {
    // Rounded up so a fraction of a pixel is not cut off: 20.5 logical units at ratio 1.5 make
    // 30.75, hence 31 pixels.
    const QSize pixels(int(std::ceil(size.width() * devicePixelRatio)), int(std::ceil(size.height() * devicePixelRatio)));
    if (pixels.width() < 1 || pixels.height() < 1)
        return {};
    // The ratio is part of the key because the image carries it: 10 units at ratio 2 and 20 at
    // ratio 1 both make 20 pixels, yet differ in logical size.
    const QString key = QStringLiteral("%1x%2@%3:").arg(pixels.width()).arg(pixels.height()).arg(devicePixelRatio) +
                        QString::number(qHash(svg), 16) + QLatin1Char(':') + QString::number(svg.size());
    if (auto cached = svgPictures().get(key))
        return *cached;
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QSvgRenderer renderer(svg.toUtf8());
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(pixels)));
    }
    // Set after the painter has ended, so the drawing above works in raw pixels.
    image.setDevicePixelRatio(devicePixelRatio);
    svgPictures().put(key, image);
    return image;
}

} // namespace belmiq
