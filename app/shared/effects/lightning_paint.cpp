#include "shared/effects/lightning_paint.h"

#include "core/theme/shadow_painter.h"

#include <QHash>
#include <QImage>
#include <QList>
#include <QPaintDevice>
#include <QPainter>
#include <cmath>
#include <optional>

namespace belmiq {

double SeededRandom::next() {
    ++_draws;
    std::uint64_t z = (_state += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    z ^= z >> 31;
    return double(z >> 11) * (1.0 / 9007199254740992.0);
}

QList<QPointF> lightningJag(SeededRandom& random, QPointF start, QPointF end, int depth, double roughness) {
    QList<QPointF> points{start, end};
    for (int pass = 0; pass < depth; ++pass) {
        QList<QPointF> next;
        next.reserve(points.size() * 2 - 1);
        next.append(points.first());
        for (qsizetype i = 0; i + 1 < points.size(); ++i) {
            const QPointF p = points[i];
            const QPointF q = points[i + 1];
            const double e = (2 * random.next() - 1) * roughness * 0.5;
            next.append(QPointF((p.x() + q.x()) / 2 - (q.y() - p.y()) * e,
                                (p.y() + q.y()) / 2 + (q.x() - p.x()) * e));
            next.append(q);
        }
        points = std::move(next);
    }
    return points;
}

QPainterPath lightningPath(const QList<QPointF>& points, double progress) {
    QPainterPath path;
    if (points.isEmpty())
        return path;
    path.moveTo(points.first());
    if (progress >= 1) {
        for (qsizetype i = 1; i < points.size(); ++i)
            path.lineTo(points[i]);
        return path;
    }
    double total = 0;
    for (qsizetype i = 1; i < points.size(); ++i)
        total += std::hypot(points[i].x() - points[i - 1].x(), points[i].y() - points[i - 1].y());
    double left = total * progress;
    for (qsizetype i = 1; i < points.size() && left > 0; ++i) {
        const QPointF p = points[i - 1];
        const QPointF q = points[i];
        const double s = std::hypot(q.x() - p.x(), q.y() - p.y());
        if (left < s) {
            path.lineTo(p + (q - p) * (left / s));
            left = 0;
        } else {
            path.lineTo(q);
            left -= s;
        }
    }
    return path;
}

namespace {

// The blurred passes are blurred at half the device resolution: a blur of that size hides it.
constexpr double kGlowScale = 0.5;
constexpr int kGlowCacheCap = 320;
// A stroke's pictures are kept at the device's resolution; a window's worth of bolts is a few
// megabytes, and the budget bounds what strikes in windows of other sizes leave behind.
constexpr qsizetype kGlowCacheBytes = 96 << 20;

struct CachedGlow {
    QImage image;
    QRectF target; // in the painter's logical coordinates
};

struct GlowCache {
    QHash<quint64, CachedGlow> entries;
    QList<quint64> order; // oldest first
    qsizetype bytes = 0;

    const CachedGlow& insert(quint64 key, CachedGlow glow) {
        while (!order.isEmpty() && (order.size() >= kGlowCacheCap || bytes + glow.image.sizeInBytes() > kGlowCacheBytes))
            bytes -= entries.take(order.takeFirst()).image.sizeInBytes();
        order.append(key);
        bytes += glow.image.sizeInBytes();
        return *entries.insert(key, std::move(glow));
    }
};

GlowCache& glowCache() {
    static GlowCache cache;
    return cache;
}

// The kept picture of `key`, made by `make` when there is none; `made` says which it was.
template <typename Make>
const CachedGlow& keptPicture(quint64 key, bool* made, Make make) {
    GlowCache& cache = glowCache();
    const auto found = cache.entries.constFind(key);
    if (made)
        *made = found == cache.entries.constEnd();
    if (found != cache.entries.constEnd())
        return *found;
    return cache.insert(key, make());
}

quint64 glowKey(const QList<QPointF>& points, std::initializer_list<qint64> looks) {
    quint64 hash = 1469598103934665603ULL;
    const auto mix = [&hash](qint64 value) {
        hash ^= quint64(value);
        hash *= 1099511628211ULL;
    };
    for (const QPointF& p : points) {
        mix(std::llround(p.x() * 16));
        mix(std::llround(p.y() * 16));
    }
    for (const qint64 look : looks)
        mix(look);
    return hash;
}

QRgb opaque(const QColor& color) {
    return QColor(color.red(), color.green(), color.blue()).rgba();
}

// The two blurred passes of a stroke `width` wide: the wide glow and the narrow body.
struct BlurPass {
    double strokeWidth;
    double sigma;
};
BlurPass glowPass(double width) {
    return {22 * width, std::sqrt(width) * 14};
}
BlurPass bodyPass(double width) {
    return {7 * width, 3};
}
double coreWidth(double width) {
    return 2.6 * width;
}

// The stroke's silhouette blurred at half of `deviceScale`, and where it lies.
CachedGlow blurred(const QList<QPointF>& points, QRgb color, BlurPass pass, double deviceScale) {
    const double scale = deviceScale * kGlowScale;
    const double strokeWidth = pass.strokeWidth;
    const QPainterPath path = lightningPath(points, 1);
    const QRectF bounds = path.boundingRect().adjusted(-strokeWidth, -strokeWidth, strokeWidth, strokeWidth);
    QImage shape(qMax(1, int(std::ceil(bounds.width() * scale))),
                 qMax(1, int(std::ceil(bounds.height() * scale))), QImage::Format_ARGB32_Premultiplied);
    shape.fill(Qt::transparent);
    {
        QPainter p(&shape);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(scale, scale);
        p.translate(-bounds.topLeft());
        p.setPen(QPen(Qt::black, strokeWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPath(path);
    }
    int margin = 0;
    CachedGlow glow;
    glow.image = blurredSilhouette(shape, pass.sigma * scale, QColor::fromRgba(color), margin);
    const double m = margin / scale;
    glow.target = bounds.adjusted(-m, -m, m, m);
    return glow;
}

// An empty picture at the device's resolution that covers `area`, its corner on a device pixel,
// so a frame lays it down in one plain blit.
CachedGlow devicePicture(const QRectF& area, double deviceScale) {
    const QRect device = QRectF(area.topLeft() * deviceScale, area.size() * deviceScale).toAlignedRect();
    CachedGlow picture;
    picture.image = QImage(device.size(), QImage::Format_ARGB32_Premultiplied);
    picture.image.fill(Qt::transparent);
    picture.target = QRectF(QPointF(device.topLeft()) / deviceScale, QSizeF(device.size()) / deviceScale);
    return picture;
}

// `soft` drawn at `opacity` into a picture at the device's resolution (devicePicture), and a
// painter left on it in logical coordinates for what goes over it.
CachedGlow onDevicePixels(const CachedGlow& soft, double opacity, double deviceScale, QPainter& painter) {
    CachedGlow picture = devicePicture(soft.target, deviceScale);
    painter.begin(&picture.image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.scale(deviceScale, deviceScale);
    painter.translate(-picture.target.topLeft());
    painter.setOpacity(opacity);
    painter.drawImage(soft.target, soft.image);
    painter.setOpacity(1);
    return picture;
}

// The whole stroke's wide glow, blurred at half the device's resolution and kept at the full one.
const CachedGlow& glowPicture(const QList<QPointF>& points, const QColor& color, double width, double deviceScale,
                              bool* made = nullptr) {
    const BlurPass pass = glowPass(width);
    const QRgb rgb = opaque(color);
    const quint64 key = glowKey(points, {rgb, std::llround(pass.strokeWidth * 64), std::llround(pass.sigma * 64),
                                         std::llround(deviceScale * 64)});
    return keptPicture(key, made, [&] {
        QPainter painter;
        CachedGlow picture = onDevicePixels(blurred(points, rgb, pass, deviceScale), 1, deviceScale, painter);
        painter.end();
        return picture;
    });
}

// The whole stroke's body as a frame shows it: the narrow blurred pass at 0.9 under the sharp
// core. Laid down together, the body under the core no longer thins where a faint core lets it
// through, which only ever covers the core's few pixels.
const CachedGlow& bodyPicture(const QList<QPointF>& points, const QColor& core, const QColor& mid, double width,
                              double deviceScale, bool* made = nullptr) {
    const QRgb coreRgb = opaque(core);
    const QRgb midRgb = opaque(mid);
    const quint64 key =
        glowKey(points, {coreRgb, midRgb, std::llround(width * 64), std::llround(deviceScale * 64), 1});
    return keptPicture(key, made, [&] {
        QPainter painter;
        CachedGlow picture =
            onDevicePixels(blurred(points, midRgb, bodyPass(width), deviceScale), 0.9, deviceScale, painter);
        painter.setPen(QPen(QColor::fromRgba(coreRgb), coreWidth(width), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(lightningPath(points, 1));
        painter.end();
        return picture;
    });
}

// Lays a picture at the device's resolution down at `opacity` in one plain blit: the painter's own
// scale (the strike's light is drawn at a quarter of the window's) and a smooth transform would
// each make it a scaled blit, many times dearer. `within` cuts it.
void layDown(QPainter& painter, const CachedGlow& picture, double opacity, const std::optional<QRectF>& within = {}) {
    painter.save();
    painter.setOpacity(painter.opacity() * std::min(1.0, opacity));
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    if (within)
        painter.setClipRect(*within, Qt::IntersectClip);
    const QPointF corner = painter.worldTransform().map(picture.target.topLeft());
    const double dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    painter.resetTransform();
    painter.drawImage(QRectF(corner, QSizeF(picture.image.size()) / dpr), picture.image);
    painter.restore();
}

} // namespace

double lightningDeviceScale(const QPainter& painter) {
    const double dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const QTransform& t = painter.worldTransform();
    return dpr * std::max(0.01, std::sqrt(std::abs(t.determinant())));
}

bool prepareLightningGlow(const QList<QPointF>& points, const QColor& glow, double width, double deviceScale) {
    bool made = false;
    if (points.size() >= 2)
        glowPicture(points, glow, width, deviceScale, &made);
    return made;
}

bool prepareLightningBody(const QList<QPointF>& points, const QColor& core, const QColor& mid, double width,
                          double deviceScale) {
    bool made = false;
    if (points.size() >= 2)
        bodyPicture(points, core, mid, width, deviceScale, &made);
    return made;
}

QRectF paintLightningGlow(QPainter& painter, const QList<QPointF>& points, const QColor& glow, double alpha,
                          double progress, double width) {
    if (points.size() < 2 || progress <= 0 || alpha <= 0)
        return {};
    // While a bolt grows, its wide glow gathers along the whole way, as a leader before the
    // stroke, faint at first, so no cut of it is ever seen.
    const double gathering = progress < 1 ? progress * progress : 1;
    const CachedGlow& picture = glowPicture(points, glow, width, lightningDeviceScale(painter));
    layDown(painter, picture, 0.45 * alpha * gathering);
    return picture.target;
}

void paintLightningBody(QPainter& painter, const QList<QPointF>& points, const QColor& core,
                        const QColor& mid, double alpha, double progress, double width) {
    if (points.size() < 2 || progress <= 0 || alpha <= 0)
        return;
    const CachedGlow& picture = bodyPicture(points, core, mid, width, lightningDeviceScale(painter));
    if (progress >= 1) {
        layDown(painter, picture, alpha);
        return;
    }
    // A growing stroke shows the part drawn so far, cut just past the core's round end.
    const double reach = coreWidth(width) / 2 + 3;
    layDown(painter, picture, alpha,
            lightningPath(points, progress).boundingRect().adjusted(-reach, -reach, reach, reach));
}

void paintLightningStroke(QPainter& painter, const QList<QPointF>& points, const QColor& core,
                          const QColor& glow, const QColor& mid, double alpha, double progress,
                          double width) {
    paintLightningGlow(painter, points, glow, alpha, progress, width);
    paintLightningBody(painter, points, core, mid, alpha, progress, width);
}

int lightningGlowCacheSize() {
    return int(glowCache().entries.size());
}

void clearLightningGlowCache() {
    glowCache() = {};
}

} // namespace belmiq
