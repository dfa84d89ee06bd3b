#include "core/theme/shadow_painter.h"

#include <QCache>
#include <QHashFunctions>
#include <QImage>
#include <QPaintDevice>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <array>
#include <cmath>

namespace belmiq {

namespace {

// The blur radius of the decorations is the Gaussian's extent; this is the
// customary conversion to its standard deviation.
double sigmaFor(qreal blurRadius) {
    return blurRadius > 0 ? blurRadius * 0.57735 + 0.5 : 0.0;
}

// Radii of three successive box blurs whose result approximates a Gaussian of sigma.
std::array<int, 3> boxRadiiFor(double sigma) {
    constexpr int passes = 3;
    const double ideal = std::sqrt(12.0 * sigma * sigma / passes + 1.0);
    int lower = int(std::floor(ideal));
    if (lower % 2 == 0)
        --lower;
    const int upper = lower + 2;
    const double idealCount =
        (12.0 * sigma * sigma - passes * lower * lower - 4.0 * passes * lower - 3.0 * passes) / (-4.0 * lower - 4.0);
    const int lowerCount = int(std::lround(idealCount));
    std::array<int, 3> radii{};
    for (int i = 0; i < passes; ++i)
        radii[std::size_t(i)] = ((i < lowerCount ? lower : upper) - 1) / 2;
    return radii;
}

// One box-blur pass along a line of `count` samples `stride` apart; outside is transparent.
void blurLine(uchar* line, int count, int stride, int radius, std::vector<int>& scratch) {
    scratch.resize(std::size_t(count));
    for (int i = 0; i < count; ++i)
        scratch[std::size_t(i)] = line[i * stride];
    const int window = 2 * radius + 1;
    int sum = 0;
    for (int i = 0; i < std::min(radius, count); ++i)
        sum += scratch[std::size_t(i)];
    for (int i = 0; i < count; ++i) {
        const int entering = i + radius;
        const int leaving = i - radius - 1;
        if (entering < count)
            sum += scratch[std::size_t(entering)];
        if (leaving >= 0)
            sum -= scratch[std::size_t(leaving)];
        line[i * stride] = uchar((sum + window / 2) / window);
    }
}

void boxBlur(QImage& mask, int radius) {
    if (radius <= 0)
        return;
    std::vector<int> scratch;
    const int width = mask.width();
    const int height = mask.height();
    const int bytesPerLine = int(mask.bytesPerLine());
    uchar* bits = mask.bits();
    for (int y = 0; y < height; ++y)
        blurLine(bits + y * bytesPerLine, width, 1, radius, scratch);
    for (int x = 0; x < width; ++x)
        blurLine(bits + x, height, bytesPerLine, radius, scratch);
}

// The blurred alpha mask of a rounded box, with room around it for the blur.
QImage blurredMask(QSizeF boxSize, qreal cornerRadius, double sigma, qreal dpr, int margin) {
    const QSize pixels(int(std::ceil((boxSize.width() + 2 * margin) * dpr)),
                       int(std::ceil((boxSize.height() + 2 * margin) * dpr)));
    QImage mask(pixels, QImage::Format_Alpha8);
    mask.fill(0);
    {
        QPainter painter(&mask);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.scale(dpr, dpr);
        const qreal radius = std::min({cornerRadius, boxSize.width() / 2, boxSize.height() / 2});
        QPainterPath path;
        path.addRoundedRect(QRectF(QPointF(margin, margin), boxSize), radius, radius);
        painter.fillPath(path, Qt::black);
    }
    for (int radius : boxRadiiFor(sigma * dpr))
        boxBlur(mask, radius);
    return mask;
}

QImage tinted(const QImage& mask, const QColor& color) {
    QImage image(mask.size(), QImage::Format_ARGB32_Premultiplied);
    const QRgb premultiplied = qPremultiply(color.rgba());
    for (int y = 0; y < mask.height(); ++y) {
        const uchar* source = mask.constScanLine(y);
        auto* target = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < mask.width(); ++x) {
            const uint a = source[x];
            target[x] = qRgba(qRed(premultiplied) * a / 255, qGreen(premultiplied) * a / 255,
                              qBlue(premultiplied) * a / 255, qAlpha(premultiplied) * a / 255);
        }
    }
    return image;
}

struct ShadowKey {
    QSizeF box;
    qreal cornerRadius;
    qreal blurRadius;
    qreal dpr;
    QRgb color;

    bool operator==(const ShadowKey&) const = default;
};

size_t qHash(const ShadowKey& key, size_t seed = 0) {
    return qHashMulti(seed, key.box.width(), key.box.height(), key.cornerRadius, key.blurRadius, key.dpr,
                      key.color);
}

QCache<ShadowKey, QImage>& shadowCache() {
    // Cost is in bytes: room for a few hundred card-sized shadows.
    static QCache<ShadowKey, QImage> cache(16 * 1024 * 1024);
    return cache;
}

// Draws `image` at `at` except over `covered`: the bands above and below it and the pieces left
// and right of it. Only an image that starts on a whole device pixel is cut (the cards at any
// whole pixel ratio): its pieces are then exact copies of its pixels, where elsewhere sampling
// could tell a piece's edge from the whole image's.
void drawImageAround(QPainter& painter, const QPointF& at, const QImage& image, const QRectF& covered) {
    const qreal dpr = image.devicePixelRatio();
    const QPointF origin = at * dpr;
    const QPoint start = origin.toPoint();
    const bool onPixels = std::abs(origin.x() - start.x()) < 1e-6 && std::abs(origin.y() - start.y()) < 1e-6;
    const QRect whole(start, image.size());
    const QRectF hole(covered.topLeft() * dpr, covered.size() * dpr);
    const QRect skipped = QRect(QPoint(int(std::ceil(hole.left())), int(std::ceil(hole.top()))),
                                QPoint(int(std::floor(hole.right())) - 1, int(std::floor(hole.bottom())) - 1))
                              .intersected(whole);
    if (!onPixels || covered.isEmpty() || skipped.isEmpty()) {
        painter.drawImage(at, image);
        return;
    }
    const QRect pieces[] = {
        QRect(whole.topLeft(), QPoint(whole.right(), skipped.top() - 1)),
        QRect(QPoint(whole.left(), skipped.bottom() + 1), whole.bottomRight()),
        QRect(QPoint(whole.left(), skipped.top()), QPoint(skipped.left() - 1, skipped.bottom())),
        QRect(QPoint(skipped.right() + 1, skipped.top()), QPoint(whole.right(), skipped.bottom())),
    };
    for (const QRect& piece : pieces)
        if (!piece.isEmpty())
            painter.drawImage(QPointF(piece.topLeft()) / dpr, image, piece.translated(-start));
}

} // namespace

void paintBoxShadows(QPainter& painter, const QRectF& box, qreal cornerRadius,
                     const QList<BoxShadow>& shadows, const QRectF& covered) {
    const qreal dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    for (const BoxShadow& shadow : shadows) {
        if (shadow.color.alpha() == 0 || box.isEmpty())
            continue;
        // The shadow is cached in its colour at full strength and drawn at the colour's own
        // opacity: a glow easing in or out then costs a blit per frame, not a blur.
        const QColor solid = QColor::fromRgb(shadow.color.rgb());
        const double sigma = sigmaFor(shadow.blurRadius);
        const int margin = int(std::ceil(3 * sigma)) + 1;
        const ShadowKey key{box.size(), cornerRadius, shadow.blurRadius, dpr, solid.rgb()};
        QImage uncached; // one larger than the whole cache is drawn once and let go
        const QImage* image = shadowCache().object(key);
        if (!image) {
            uncached = tinted(blurredMask(box.size(), cornerRadius, sigma, dpr, margin), solid);
            uncached.setDevicePixelRatio(dpr);
            image = &uncached;
            if (uncached.sizeInBytes() <= shadowCache().maxCost()) {
                auto* kept = new QImage(std::move(uncached));
                shadowCache().insert(key, kept, qsizetype(kept->sizeInBytes()));
                image = kept;
            }
        }
        const qreal opacity = painter.opacity();
        painter.setOpacity(opacity * shadow.color.alphaF());
        drawImageAround(painter, box.topLeft() + shadow.offset - QPointF(margin, margin), *image, covered);
        painter.setOpacity(opacity);
    }
}

QImage blurredSilhouette(const QImage& image, double sigma, const QColor& color, int& margin) {
    margin = int(std::ceil(3 * sigma)) + 1;
    QImage mask(image.width() + 2 * margin, image.height() + 2 * margin, QImage::Format_Alpha8);
    mask.fill(0);
    {
        QPainter painter(&mask);
        painter.drawImage(QPoint(margin, margin), image);
    }
    for (int radius : boxRadiiFor(sigma))
        boxBlur(mask, radius);
    return tinted(mask, color);
}

} // namespace belmiq
