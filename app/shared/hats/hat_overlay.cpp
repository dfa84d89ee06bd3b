/*
 * Paints a worn hat as two layers, one behind and one over an avatar, and animates the tip of the
 * front one. The painters can be called on their own; the two widgets wrap them and add placement
 * on whole pixels. Each widget keeps the avatar's origin in its own coordinates, so the painters
 * can add the placement offset again. A tip is one clock animation whose progress becomes a
 * strength, then a transform, at every repaint.
 */
#include "shared/hats/hat_overlay.h"

#include "core/cache/lru_cache.h"
#include "core/constants/app_colors.h"
#include "core/theme/color_math.h"
#include "core/theme/shadow_painter.h"
#include "core/utils/after_next_frame.h"
#include "shared/hats/hat_catalog.h"
#include "shared/utils/clock_animation.h"
#include "shared/utils/svg_picture.h"

#include <QEasingCurve>
#include <QMouseEvent>
#include <QPaintDevice>
#include <QPainter>
#include <QPointer>

#include <cmath>

namespace belmiq {

namespace {

constexpr double kGlowSigma = 5;
constexpr qsizetype kHatGlowCacheSize = 32;

// A widget sits on whole pixels; this is the whole-pixel origin for art whose box starts at
// `point`, and `fraction` the rest of the offset that the widget paints itself.
QPoint hatWholePart(QPointF point, QPointF& fraction) {
    // Floor, not truncation, keeps the fraction from 0 up to 1 for negative positions too: -2.3
    // splits into -3 and 0.7, where a plain int cast would give -2 and -0.3.
    const QPoint whole(int(std::floor(point.x())), int(std::floor(point.y())));
    fraction = point - QPointF(whole);
    return whole;
}

qreal hatDevicePixelRatio(const QPainter& painter) {
    return painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
}

// The golden blurred copy of a hat picture, made once per picture.
QImage hatGlow(const QImage& picture, qreal dpr) {
    // Keyed by QImage::cacheKey(), which identifies the image data, so a hit needs the same
    // picture and not merely an equal one.
    static LruCache<qint64, QImage> glows(kHatGlowCacheSize);
    if (auto cached = glows.get(picture.cacheKey()))
        return *cached;
    int margin = 0;
    QImage glow = blurredSilhouette(picture, kGlowSigma * dpr, withAlpha(QColor(0xFFF4D06A), 0.75), margin);
    glow.setDevicePixelRatio(dpr);
    glows.put(picture.cacheKey(), glow);
    return glow;
}

} // namespace

double hatTipStrength(double progress) {
    static const QEasingCurve curve = [] {
        QEasingCurve c(QEasingCurve::BezierSpline);
        c.addCubicBezierSegment(QPointF(0.3, 0.5), QPointF(0.25, 1.0), QPointF(1, 1));
        return c;
    }();
    const double eased = curve.valueForProgress(progress);
    // Folds the eased progress into a rise and a fall: 0.25 and 0.75 both give 0.5. The curve
    // starts fast, so the peak comes about 23 % into the run, near 210 ms of 900.
    return eased < 0.5 ? eased * 2 : (1 - eased) * 2;
}

QTransform hatTipTransform(const Hat& hat, double size, double strength, bool big) {
    const bool backed = hat.backArt.has_value();
    // At full strength on an avatar 100 wide, a backed hat rises 5 whatever `big` says; others
    // rise 22 and tilt 18 degrees, or 9 and 9 for a small tip.
    const double lift = (backed ? 0.05 : (big ? 0.22 : 0.09)) * size * strength;
    const double tilt = backed ? 0.0 : (big ? -18.0 : -9.0) * strength;
    const QPointF pivot = wornPlacement(hat, size).offset;
    QTransform transform;
    // QTransform applies the last call first: the pivot moves to the origin, the art turns, rises
    // and moves back. Lifting after the turn keeps the lift vertical.
    transform.translate(pivot.x(), pivot.y());
    transform.translate(0, -lift);
    transform.rotate(tilt);
    transform.translate(-pivot.x(), -pivot.y());
    return transform;
}

std::pair<QColor, QColor> wornHatColours(const std::optional<HatTint>& tint) {
    if (tint)
        return {tint->accent, tint->second};
    return {AppColors::primary(), AppColors::secondary()};
}

void paintHatBack(QPainter& painter, const QRectF& avatar, const Hat& hat, const std::optional<HatTint>& tint) {
    const auto [accent, second] = wornHatColours(tint);
    const std::optional<QString> document = hat.backSvgIn(accent, second);
    if (!document)
        return;
    const HatPlacement p = wornPlacement(hat, avatar.width());
    painter.drawImage(avatar.topLeft() + QPointF(p.left, p.top),
                      svgPicture(*document, {p.size, p.size}, hatDevicePixelRatio(painter)));
}

void paintHatFront(QPainter& painter, const QRectF& avatar, const Hat& hat, const std::optional<HatTint>& tint,
                   bool glow, const QTransform& tip) {
    const auto [accent, second] = wornHatColours(tint);
    const HatPlacement p = wornPlacement(hat, avatar.width());
    const qreal dpr = hatDevicePixelRatio(painter);
    const QImage picture = svgPicture(hat.svgIn(accent, second), {p.size, p.size}, dpr);
    if (picture.isNull())
        return;
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.translate(avatar.topLeft() + QPointF(p.left, p.top));
    // Combined with the translation above, not replacing it, so the tip works in coordinates that
    // start at the art square's corner.
    painter.setTransform(tip, true);
    if (glow && hat.rarity == HatRarity::legendary) {
        const QImage halo = hatGlow(picture, dpr);
        // halo.width() counts device pixels, so it is divided by dpr first. A halo 130 wide around
        // a picture of 100 starts at -15, and under the same transform it tips with the hat.
        const double margin = (halo.width() / dpr - p.size) / 2;
        painter.drawImage(QPointF(-margin, -margin), halo);
    }
    painter.drawImage(QPointF(0, 0), picture);
    painter.restore();
}

HatBackdrop::HatBackdrop(double size, const std::optional<QString>& hatId, const std::optional<HatTint>& tint,
                         QWidget* parent)
    : QWidget(parent), _size(size), _tint(tint) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_TranslucentBackground);
    // A hat without back art is treated as no hat, so isEmpty() is true for it as well.
    if (const Hat* hat = hatById(hatId); hat && hat->backArt)
        _hat = hat;
    resize(0, 0);
}

void HatBackdrop::placeOn(QPointF avatarTopLeft) {
    if (!_hat)
        return;
    const HatPlacement p = wornPlacement(*_hat, _size);
    QPointF fraction;
    const QPoint origin = hatWholePart(avatarTopLeft + QPointF(p.left, p.top), fraction);
    setGeometry(QRect(origin, QSize(int(std::ceil(p.size + fraction.x())), int(std::ceil(p.size + fraction.y())))));
    // paintHatBack() adds left and top again, so the art lands exactly on the fraction left over
    // from the whole-pixel origin.
    _avatarOrigin = fraction - QPointF(p.left, p.top);
}

void HatBackdrop::paintEvent(QPaintEvent*) {
    if (!_hat)
        return;
    QPainter painter(this);
    paintHatBack(painter, QRectF(_avatarOrigin, QSizeF(_size, _size)), *_hat, _tint);
}

HatOverlay::HatOverlay(double size, const std::optional<QString>& hatId, HatOverlayOptions options,
                       const std::optional<HatTint>& tint, QWidget* parent)
    : QWidget(parent), _hat(hatById(hatId)), _size(size), _options(options) {
    setAttribute(Qt::WA_TranslucentBackground);
    // The widget lets the pointer through unless an option needs it; the tooltip of showName needs
    // it too.
    setAttribute(Qt::WA_TransparentForMouseEvents, !options.tapToTip && !options.hoverTip && !options.showName);
    _tint = tint;
    if (!_hat) {
        resize(0, 0);
        return;
    }
    _placement = wornPlacement(*_hat, size);
    // A quarter of the size covers the largest lift, 0.22, and three sigmas cover the glow's blur.
    // An avatar of 64 gets 16 + 15 = 31.
    _margin = std::ceil(0.25 * size + 3 * kGlowSigma);
    if (options.showName)
        setToolTip(hatDisplayName(*_hat));
    if (options.tapToTip)
        setCursor(Qt::PointingHandCursor);
    setObjectName(QStringLiteral("hat_overlay_") + _hat->id);
    placeOn(QPointF(0, 0));
}

HatOverlay::~HatOverlay() = default;

void HatOverlay::placeOn(QPointF avatarTopLeft) {
    if (!_placement)
        return;
    const QPointF artTopLeft = avatarTopLeft + QPointF(_placement->left, _placement->top);
    QPointF fraction;
    const QPoint origin = hatWholePart(artTopLeft - QPointF(_margin, _margin), fraction);
    // The extra pixel holds the fraction, which is below 1. With art 48 wide and a margin of 31
    // the side is 111.
    const int side = int(std::ceil(_placement->size + 2 * _margin + 1));
    setGeometry(QRect(origin, QSize(side, side)));
    _avatarOrigin = fraction + QPointF(_margin, _margin) - QPointF(_placement->left, _placement->top);
}

QRectF HatOverlay::artSquare() const {
    // Needs a placement, which exists only when there is a hat; callers check _hat first.
    return QRectF(_avatarOrigin + QPointF(_placement->left, _placement->top),
                  QSizeF(_placement->size, _placement->size));
}

void HatOverlay::setTipNow(bool tipNow) {
    // Only the change from off to on tips, so repeating true doesn't restart a running tip.
    const bool turnedOn = tipNow && !_options.tipNow;
    _options.tipNow = tipNow;
    if (turnedOn)
        playTip(true);
}

void HatOverlay::playTip(bool big) {
    if (!_hat)
        return;
    _bigTip = big;
    if (!_tip) {
        _tip = new ClockAnimation(kHatTipMs, this);
        connect(_tip, &ClockAnimation::ticked, this, qOverload<>(&QWidget::update));
    }
    _tip->start();
}

double HatOverlay::tipValue() const {
    return _tip ? hatTipStrength(_tip->progress()) : 0.0;
}

QTransform HatOverlay::tipTransform() const {
    return _hat ? hatTipTransform(*_hat, _size, tipValue(), _bigTip) : QTransform();
}

void HatOverlay::paintEvent(QPaintEvent*) {
    if (!_hat)
        return;
    QPainter painter(this);
    paintHatFront(painter, QRectF(_avatarOrigin, QSizeF(_size, _size)), *_hat, _tint, _options.glow, tipTransform());
}

void HatOverlay::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (_tippedOnShow || !_hat || !(_options.tipNow || _options.tapToTip))
        return;
    _tippedOnShow = true;
    // The tip waits for a frame, during which the widget may be deleted or hidden; the guarded
    // pointer and isVisible() cover both. The flag is already set, so another show meanwhile
    // queues no second tip.
    QPointer<HatOverlay> self(this);
    afterNextFrame(this, [self] {
        if (self && self->isVisible())
            self->playTip(true);
    });
}

void HatOverlay::enterEvent(QEnterEvent* event) {
    QWidget::enterEvent(event);
    if (_hat && (_options.hoverTip || _options.tapToTip))
        playTip(_options.tapToTip);
}

void HatOverlay::mousePressEvent(QMouseEvent* event) {
    // The widget is larger than the art by its margin, so presses there go to the base class,
    // which leaves them for the parent. The square tested is the untipped one.
    if (_hat && _options.tapToTip && artSquare().contains(event->position())) {
        playTip(true);
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

} // namespace belmiq
