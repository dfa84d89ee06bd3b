#include "shared/effects/lightning_paint.h"

#include "core/theme/shadow_painter.h"

#include <QHash>
#include <QImage>
#include <QList>
#include <QPaintDevice>
#include <QPainter>
#include <QPainterPathStroker>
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

struct CachedGlow {
    QImage image;
    QRectF target; // in the painter's logical coordinates
};

struct GlowCache {
    QHash<quint64, CachedGlow> entries;
    QList<quint64> order; // oldest first
};

GlowCache& glowCache() {
    static GlowCache cache;
    return cache;
}

quint64 glowKey(const QList<QPointF>& points, QRgb color, double strokeWidth, double sigma, double scale) {
    quint64 hash = 1469598103934665603ULL;
    const auto mix = [&hash](qint64 value) {
        hash ^= quint64(value);
        hash *= 1099511628211ULL;
    };
    for (const QPointF& p : points) {
        mix(std::llround(p.x() * 16));
        mix(std::llround(p.y() * 16));
    }
    mix(color);
    mix(std::llround(strokeWidth * 64));
    mix(std::llround(sigma * 64));
    mix(std::llround(scale * 64));
    return hash;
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

const CachedGlow& blurredStroke(const QList<QPointF>& points, const QColor& color, BlurPass pass,
                                double deviceScale, bool* made = nullptr) {
    GlowCache& cache = glowCache();
    const double scale = deviceScale * kGlowScale;
    const QRgb opaque = QColor(color.red(), color.green(), color.blue()).rgba();
    const double strokeWidth = pass.strokeWidth;
    const double sigma = pass.sigma;
    const quint64 key = glowKey(points, opaque, strokeWidth, sigma, scale);
    if (made)
        *made = false;
    if (const auto found = cache.entries.constFind(key); found != cache.entries.constEnd())
        return *found;
    if (made)
        *made = true;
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
    glow.image = blurredSilhouette(shape, sigma * scale, QColor::fromRgba(opaque), margin);
    const double m = margin / scale;
    glow.target = bounds.adjusted(-m, -m, m, m);
    if (cache.order.size() >= kGlowCacheCap)
        cache.entries.remove(cache.order.takeFirst());
    cache.order.append(key);
    return *cache.entries.insert(key, std::move(glow));
}

void drawCachedPass(QPainter& painter, const QList<QPointF>& points, const QColor& color, double opacity,
                    BlurPass pass, const QPainterPath* visible = nullptr) {
    if (opacity <= 0)
        return;
    const CachedGlow& glow = blurredStroke(points, color, pass, lightningDeviceScale(painter));
    painter.save();
    painter.setOpacity(painter.opacity() * opacity);
    if (visible)
        painter.setClipPath(*visible, Qt::IntersectClip);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(glow.target, glow.image);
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
        blurredStroke(points, glow, glowPass(width), deviceScale, &made);
    return made;
}

bool prepareLightningBody(const QList<QPointF>& points, const QColor& mid, double width, double deviceScale) {
    bool made = false;
    if (points.size() >= 2)
        blurredStroke(points, mid, bodyPass(width), deviceScale, &made);
    return made;
}

void paintLightningGlow(QPainter& painter, const QList<QPointF>& points, const QColor& glow, double alpha,
                        double progress, double width) {
    if (points.size() < 2 || progress <= 0)
        return;
    // While a bolt grows, its wide glow gathers along the whole way, as a leader before the
    // stroke, faint at first, so no cut of it is ever seen.
    const double gathering = progress < 1 ? progress * progress : 1;
    drawCachedPass(painter, points, glow, 0.45 * alpha * gathering, glowPass(width));
}

void paintLightningBody(QPainter& painter, const QList<QPointF>& points, const QColor& core,
                        const QColor& mid, double alpha, double progress, double width) {
    if (points.size() < 2 || progress <= 0)
        return;
    const QPainterPath path = lightningPath(points, progress);
    // The narrow body follows the drawn part, cut where its blur has faded.
    std::optional<QPainterPath> drawn;
    if (progress < 1) {
        QPainterPathStroker reach;
        reach.setWidth(7 * width + 18);
        reach.setCapStyle(Qt::RoundCap);
        reach.setJoinStyle(Qt::RoundJoin);
        drawn = reach.createStroke(path);
    }
    drawCachedPass(painter, points, mid, 0.9 * alpha, bodyPass(width), drawn ? &*drawn : nullptr);
    if (alpha <= 0)
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QColor c = core;
    c.setAlphaF(float(std::clamp(alpha, 0.0, 1.0)));
    painter.setPen(QPen(c, 2.6 * width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(path);
    painter.restore();
}

int lightningGlowCacheSize() {
    return int(glowCache().entries.size());
}

void clearLightningGlowCache() {
    glowCache().entries.clear();
    glowCache().order.clear();
}

} // namespace belmiq
