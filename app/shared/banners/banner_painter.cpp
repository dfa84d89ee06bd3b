/*
 * Paints a banner in two stages: a flat face is rendered into an image, then that image is drawn
 * in shifted vertical strips so that the cloth seems to wave. paintBanner gets the face from
 * bannerFaceImage, which takes it from one of two caches or has it drawn anew as base colour,
 * pattern and effect, in that order. A banner without an effect has one face per id and size,
 * while an effect also depends on time and needs fresh faces as time moves on. The wave and the
 * shading are worked out on each call and are not part of the cached image.
 */
#include "shared/banners/banner_painter.h"

#include "core/cache/lru_cache.h"
#include "core/theme/color_math.h"
#include "shared/banners/banner_catalog.h"

#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace belmiq {

namespace {

constexpr qsizetype kStillFaceCacheSize = 48;
// Moving faces are redrawn for every frame anyway; a bound keeps many sizes from piling up.
constexpr qsizetype kMovingFaceCacheSize = 48;
constexpr double kPi = std::numbers::pi;

struct MovingFace {
    double time;
    QImage image;
};

LruCache<QString, QImage>& stillFaces() {
    static LruCache<QString, QImage> faces(kStillFaceCacheSize);
    return faces;
}

LruCache<QString, MovingFace>& movingFaces() {
    static LruCache<QString, MovingFace> faces(kMovingFaceCacheSize);
    return faces;
}

qint64& facesDrawn() {
    static qint64 count = 0;
    return count;
}

// Uniform numbers in [0, 1) from a fixed seed, so a pattern looks the same on every paint.
class BannerRandom {
public:
    explicit BannerRandom(quint32 seed) : _state(seed) {}
    double next() {
        // The state wraps modulo 2^32 by design, which unsigned arithmetic keeps well defined.
        // Each call moves it on, so the number and order of draws decide the picture.
        quint32 z = (_state += 0x6D2B79F5u);
        z = (z ^ (z >> 15)) * (z | 1u);
        z ^= z + (z ^ (z >> 7)) * (z | 61u);
        return double(z ^ (z >> 14)) / 4294967296.0;
    }

private:
    quint32 _state;
};

// Uses floor, not fmod, so that a negative value also ends up between 0 and 1: -0.12 gives 0.88.
// The aurora band that runs backwards relies on this.
double bannerFrac(double value) {
    return value - std::floor(value);
}

QPainterPath bannerStar(QPointF centre, double r) {
    QPainterPath path;
    for (int i = 0; i < 10; ++i) {
        const double angle = i * kPi / 5 - kPi / 2;
        const double distance = i % 2 == 0 ? r : 0.45 * r;
        const QPointF point(centre.x() + distance * std::cos(angle), centre.y() + distance * std::sin(angle));
        if (i == 0)
            path.moveTo(point);
        else
            path.lineTo(point);
    }
    path.closeSubpath();
    return path;
}

void paintBannerPattern(QPainter& p, double w, double h, const BannerItem& item, const QColor& accent) {
    switch (item.pattern) {
    case BannerPattern::none: break;
    case BannerPattern::stripes:
        for (int band : {1, 3, 5})
            p.fillRect(QRectF(0, band * h / 7, w, h / 7), accent);
        break;
    case BannerPattern::chevron: {
        p.setPen(QPen(accent, 0.14 * h));
        p.setBrush(Qt::NoBrush);
        const double period = 0.9 * h;
        // Starts one period left of the face and runs one past it, so that chevrons cut by either
        // side are still drawn.
        for (double x0 = -period; x0 < w + period; x0 += period) {
            const QPointF points[] = {{x0, -0.1 * h}, {x0 + 0.45 * h, 0.5 * h}, {x0, 1.1 * h}};
            p.drawPolyline(points, 3);
        }
        break;
    }
    case BannerPattern::checker: {
        const double side = h / 4;
        for (int row = 0; row < 4; ++row) {
            for (int column = 0; column * side < w; ++column) {
                if ((row + column) % 2 == 0)
                    p.fillRect(QRectF(column * side, row * side, side, side), accent);
            }
        }
        break;
    }
    case BannerPattern::stars: {
        const double spacing = 0.42 * h;
        int row = 0;
        // Both loops run one spacing past the face so that stars cut by its edges are not missing;
        // odd rows are shifted by half a spacing.
        for (double y = spacing / 2; y < h + spacing; y += 0.86 * spacing, ++row) {
            for (double x = 0.3 * spacing + (row % 2 ? spacing / 2 : 0); x < w + spacing; x += spacing)
                p.fillPath(bannerStar({x, y}, 0.09 * h), accent);
        }
        break;
    }
    case BannerPattern::waves: {
        p.setPen(QPen(withAlpha(accent, 0.85), std::max(1.2, 0.05 * h)));
        p.setBrush(Qt::NoBrush);
        for (int i = 1; i <= 3; ++i) {
            const double y = i * h / 4;
            QPainterPath line(QPointF(0, y));
            for (double x = 0; x <= w; x += 3)
                line.lineTo(x, y + 0.07 * h * std::sin(2 * kPi * 1.4 * x / h + i));
            p.drawPath(line);
        }
        break;
    }
    case BannerPattern::runes: {
        QPen pen(withAlpha(accent, 0.8), std::max(1.0, 0.04 * h));
        pen.setCapStyle(Qt::RoundCap);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        // Each glyph takes exactly two numbers, so the runes stay the same for a given size. With
        // r1 = 0.7 the first branch leaves the stem at 0.42 g and ends on the right side at 0.48
        // g.
        BannerRandom random(7);
        const double cell = 0.5 * h;
        const double g = cell / 2;
        for (double y = cell / 4; y < h; y += cell) {
            for (double x = cell / 4; x < w; x += 0.9 * cell) {
                QPainterPath glyph(QPointF(x + g / 2, y));
                glyph.lineTo(x + g / 2, y + g);
                const double r1 = random.next();
                glyph.moveTo(x + g / 2, y + 0.6 * g * r1);
                glyph.lineTo(x + (r1 > 0.5 ? g : 0), y + (0.2 + 0.4 * r1) * g);
                const double r2 = random.next();
                glyph.moveTo(x + g / 2, y + (0.4 + 0.5 * r2) * g);
                glyph.lineTo(x + (r2 > 0.5 ? 0 : g), y + (0.7 + 0.3 * r2) * g);
                p.drawPath(glyph);
            }
        }
        break;
    }
    }
}

// A gradient across `band` (left to right), turned by `angle` about the band's centre, filling
// the whole face.
void fillFaceWithBand(QPainter& p, double w, double h, const QRectF& band, double angle, const QColor& colour,
                      double peak) {
    // Outside the band the gradient goes on with its end colours, which are fully transparent, so
    // only the band tints the face although the fill covers it all.
    QLinearGradient gradient(band.left(), 0, band.right(), 0);
    gradient.setColorAt(0, withAlpha(colour, 0));
    gradient.setColorAt(0.5, withAlpha(colour, peak));
    gradient.setColorAt(1, withAlpha(colour, 0));
    QBrush brush(gradient);
    QTransform turn;
    turn.translate(band.center().x(), band.center().y());
    turn.rotateRadians(angle);
    turn.translate(-band.center().x(), -band.center().y());
    brush.setTransform(turn);
    p.fillRect(QRectF(0, 0, w, h), brush);
}

void fillFaceVertical(QPainter& p, double w, double h, const QColor& top, const QColor& bottom) {
    QLinearGradient gradient(w / 2, 0, w / 2, h);
    gradient.setColorAt(0, top);
    gradient.setColorAt(1, bottom);
    p.fillRect(QRectF(0, 0, w, h), gradient);
}

void paintBannerEffect(QPainter& p, double w, double h, const BannerItem& item, double t) {
    const QColor colour = item.color2.value_or(QColor(Qt::white));
    switch (item.effect) {
    case BannerEffect::none: break;
    case BannerEffect::aurora: {
        const QColor bands[] = {colour, QColor(0xFF8E7CFF)};
        const double speeds[] = {0.18, -0.12};
        for (int k = 0; k < 2; ++k) {
            // As f goes from 0 to 1 the band's left edge runs from -w to w, so before its tilt the
            // band wraps while beside the face. The negative speed sends the second band
            // leftwards.
            const double f = bannerFrac(t * speeds[k] + 0.4 * k);
            fillFaceWithBand(p, w, h, QRectF((2 * f - 1) * w, 0, w, h), 0.5 + 0.6 * k, bands[k], 0.8);
        }
        break;
    }
    case BannerEffect::embers: {
        fillFaceVertical(p, w, h, withAlpha(colour, 0), withAlpha(colour, 0.35));
        BannerRandom random(11);
        const int count = int(std::lround(std::clamp(w / 10, 10.0, 60.0)));
        const double baseRadius = std::max(0.8, 0.025 * h);
        constexpr double blurSigma = 2.5;
        p.setPen(Qt::NoPen);
        for (int i = 0; i < count; ++i) {
            const double x0 = random.next();
            const double v = random.next();
            const double p0 = random.next();
            const double m = random.next();
            // 0 is the bottom edge and 1 the top, where the spark has faded to nothing, so its
            // return to the bottom does not show as a jump. At 0.5 its alpha is 0.45 and its
            // radius 0.7 of the base.
            const double progress = bannerFrac(p0 + (0.15 + 0.25 * v) * t);
            const QColor spark = withAlpha(lerpColor(colour, QColor(0xFFFFF1A8), m), 0.9 * (1 - progress));
            const QPointF centre(x0 * w + 0.06 * h * std::sin(2 * (i + t)), h * (1 - progress));
            const double radius = baseRadius * (1 - 0.6 * progress);
            // A soft dot in place of a blurred one: the glow reaches two sigmas past the edge.
            const double outer = radius + 2 * blurSigma;
            QRadialGradient glow(centre, outer);
            glow.setColorAt(0, spark);
            glow.setColorAt(radius / outer, withAlpha(spark, spark.alphaF() * 0.6));
            glow.setColorAt(1, withAlpha(spark, 0));
            p.setBrush(glow);
            p.drawEllipse(centre, outer, outer);
        }
        break;
    }
    case BannerEffect::royal: {
        p.fillRect(QRectF(0, 0, w, 0.1 * h), colour);
        p.fillRect(QRectF(0, 0.9 * h, w, 0.1 * h), colour);
        const double d = 0.11 * h;
        for (double x = 1.5 * d; x < w; x += 3 * d) {
            QPainterPath diamond(QPointF(x, 0.5 * h - d));
            diamond.lineTo(x + 0.7 * d, 0.5 * h);
            diamond.lineTo(x, 0.5 * h + d);
            diamond.lineTo(x - 0.7 * d, 0.5 * h);
            diamond.closeSubpath();
            p.fillPath(diamond, colour);
        }
        // One sweep takes 1.6 / 0.35, about 4.6 s. The band's centre goes from -0.3 w to 1.3 w
        // with a half width of 0.15 w, so before its tilt it restarts outside the face.
        const double v = std::fmod(0.35 * t, 1.6);
        fillFaceWithBand(p, w, h, QRectF((v - 0.3) * w - 0.15 * w, 0, 0.3 * w, h), 0.4, Qt::white, 0.45);
        break;
    }
    case BannerEffect::storm: {
        fillFaceVertical(p, w, h, withAlpha(Qt::black, 0.45), withAlpha(Qt::black, 0));
        // Lightning fills the first 0.35 s of each 3.1 s cycle and fades as a falls from 1 to 0;
        // at t = 0.12, a is about 0.66.
        const double v = std::fmod(t, 3.1);
        if (v >= 0.35)
            break;
        const double a = 1 - v / 0.35;
        p.fillRect(QRectF(0, 0, w, h), withAlpha(colour, 0.25 * a));
        // The cycle's number is the seed, so the bolt keeps its shape through one flash and gets
        // new numbers in the next cycle.
        BannerRandom random(quint32(qint64(std::floor(t / 3.1))));
        double x = w * (0.25 + 0.5 * random.next());
        double y = 0;
        QPainterPath bolt(QPointF(x, 0));
        // Each step goes down by at least 0.15 h, so at most seven steps reach the bottom, and
        // min() puts the last point on the edge.
        while (y < h) {
            y += (0.15 + 0.15 * random.next()) * h;
            x += (random.next() - 0.5) * 0.5 * h;
            bolt.lineTo(x, std::min(y, h));
        }
        QPen pen(withAlpha(colour, a), std::max(1.2, 0.04 * h));
        pen.setJoinStyle(Qt::RoundJoin);
        p.strokePath(bolt, pen);
        break;
    }
    }
}

void paintBannerFace(QPainter& p, double w, double h, const BannerItem& item, double t) {
    p.fillRect(QRectF(0, 0, w, h), item.color);
    p.save();
    paintBannerPattern(p, w, h, item, item.color2.value_or(QColor(Qt::white)));
    p.restore();
    p.save();
    paintBannerEffect(p, w, h, item, t);
    p.restore();
}

// Twice the logical size, but never more than 1024 pixels on the longest side.
QImage drawBannerFace(const BannerItem& item, int w, int h, double t) {
    // The caller passes sizes of at least 1, so the division holds. An 88 x 48 face becomes 176 x
    // 96 pixels, while a face 800 wide gets k = 1.28.
    const double k = std::min(2.0, 1024.0 / std::max(w, h));
    QImage image(std::max(1, int(std::ceil(w * k))), std::max(1, int(std::ceil(h * k))),
                 QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(k, k);
    paintBannerFace(painter, w, h, item, t);
    ++facesDrawn();
    return image;
}

QImage bannerFaceImage(const BannerItem& item, double w, double h, double t) {
    const int W = std::max(1, int(std::lround(w)));
    const int H = std::max(1, int(std::lround(h)));
    // The key holds the id but not the colours, so items that share an id must look alike.
    const QString key = QStringLiteral("%1:%2x%3").arg(item.id).arg(W).arg(H);
    if (item.effect == BannerEffect::none) {
        if (auto cached = stillFaces().get(key))
            return *cached;
        QImage face = drawBannerFace(item, W, H, t);
        stillFaces().put(key, face);
        return face;
    }
    // A face within 1/30 s of t, earlier or later, is used again. With frames 16 ms apart, a face
    // drawn at 0 ms also serves 16 and 32 ms and is replaced at 48 ms.
    if (auto cached = movingFaces().get(key); cached && std::abs(t - cached->time) < 1.0 / 30)
        return cached->image;
    QImage face = drawBannerFace(item, W, H, t);
    movingFaces().put(key, MovingFace{t, face});
    return face;
}

// The vertical shift at u, which runs from 0 at the left edge to 1 at the right. The amplitude
// grows from a quarter of swing to all of it over 1.35 wavelengths, and a growing phase moves the
// crests rightwards.
double bannerWave(double u, double swing, double phase) {
    return swing * (0.25 + 0.75 * u) * std::sin(2.7 * kPi * u - phase);
}

} // namespace

void paintBanner(QPainter& painter, const QRectF& rect, const BannerItem& item, double t, double wind) {
    const double w = rect.width();
    const double h = rect.height();
    // Negated tests, so that a NaN size is turned away as well.
    if (!(w > 0) || !(h > 0))
        return;
    const int strips = int(std::lround(std::clamp(w / 4, 12.0, 80.0)));
    const double swing = std::min(w, h) * 0.07 * wind;
    const double phase = 3.2 * t;

    painter.save();
    painter.translate(rect.topLeft());
    // Shifted strips reach past the rectangle. Intersecting cuts them off there and keeps a clip
    // the caller has set, such as rounded corners.
    painter.setClipRect(QRectF(0, 0, w, h), Qt::IntersectClip);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QImage face = bannerFaceImage(item, w, h, t);
    const double toImage = face.width() / w;
    for (int j = 0; j < strips; ++j) {
        const double x0 = j * w / strips;
        const double stripWidth = std::min(w / strips + 0.75, w - x0); // the extra 0.75 px hides seams
        const double u = (x0 + w / (2.0 * strips)) / w;
        const double dy = bannerWave(u, swing, phase);
        painter.drawImage(QRectF(x0, dy, stripWidth, h), face,
                          QRectF(x0 * toImage, 0, stripWidth * toImage, face.height()));
    }

    // Follows the strips' wave along the top and back along the bottom, h lower, so that the
    // shading lies on the moved cloth and not on the gaps it leaves.
    QPainterPath outline(QPointF(0, 0.25 * swing * std::sin(-phase)));
    for (int j = 1; j <= strips; ++j) {
        const double d = double(j) / strips;
        outline.lineTo(d * w, bannerWave(d, swing, phase));
    }
    for (int j = strips; j >= 0; --j) {
        const double d = double(j) / strips;
        outline.lineTo(d * w, bannerWave(d, swing, phase) + h);
    }
    outline.closeSubpath();
    QLinearGradient shade(0, 0, w, 0);
    for (int k = 0; k <= 24; ++k) {
        const double s = k / 24.0;
        // The cosine follows the slope of the wave, so light and shade travel with the folds: at
        // wind = 1, up to 12% white where it is positive and up to 22% black where it is negative.
        // At wind = 0 each stop is transparent.
        const double c = std::cos(2.7 * kPi * s - phase) * (0.25 + 0.75 * s) * wind;
        shade.setColorAt(s, c >= 0 ? withAlpha(Qt::white, 0.12 * c) : withAlpha(Qt::black, 0.22 * -c));
    }
    painter.fillPath(outline, shade);
    painter.restore();
}

QStringList bannerStillFaceKeys() {
    return stillFaces().keys();
}

qint64 bannerFacesDrawn() {
    return facesDrawn();
}

} // namespace belmiq
