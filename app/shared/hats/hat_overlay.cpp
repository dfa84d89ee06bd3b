#include "shared/hats/hat_overlay.h"

#include "core/constants/app_colors.h"
#include "core/theme/color_math.h"
#include "core/theme/shadow_painter.h"
#include "core/utils/after_next_frame.h"
#include "shared/hats/hat_catalog.h"
#include "shared/utils/clock_animation.h"
#include "shared/utils/svg_picture.h"

#include <QEasingCurve>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

#include <cmath>

namespace belmiq {

namespace {

constexpr qint64 kHatTipMs = 900;
constexpr double kGlowSigma = 5;

// The parent-relative origin of art placed at a fractional offset from an avatar box: the
// widget sits on whole pixels and paints the rest of the offset itself.
QPoint hatWholePart(QPointF point, QPointF& fraction) {
    const QPoint whole(int(std::floor(point.x())), int(std::floor(point.y())));
    fraction = point - QPointF(whole);
    return whole;
}

double hatTipCurve(double progress) {
    static const QEasingCurve curve = [] {
        QEasingCurve c(QEasingCurve::BezierSpline);
        c.addCubicBezierSegment(QPointF(0.3, 0.5), QPointF(0.25, 1.0), QPointF(1, 1));
        return c;
    }();
    const double eased = curve.valueForProgress(progress);
    return eased < 0.5 ? eased * 2 : (1 - eased) * 2;
}

} // namespace

std::pair<QColor, QColor> wornHatColours(const std::optional<HatTint>& tint) {
    if (tint)
        return {tint->accent, tint->second};
    return {AppColors::primary(), AppColors::secondary()};
}

HatBackdrop::HatBackdrop(double size, const std::optional<QString>& hatId, const std::optional<HatTint>& tint,
                         QWidget* parent)
    : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_TranslucentBackground);
    if (const Hat* hat = hatById(hatId)) {
        const auto [accent, second] = wornHatColours(tint);
        _document = hat->backSvgIn(accent, second);
        if (_document)
            _placement = wornPlacement(*hat, size);
    }
    resize(0, 0);
}

void HatBackdrop::placeOn(QPointF avatarTopLeft) {
    if (!_placement)
        return;
    const QPoint origin = hatWholePart(avatarTopLeft + QPointF(_placement->left, _placement->top), _fraction);
    setGeometry(QRect(origin, QSize(int(std::ceil(_placement->size + _fraction.x())),
                                    int(std::ceil(_placement->size + _fraction.y())))));
}

void HatBackdrop::paintEvent(QPaintEvent*) {
    if (!_document || !_placement)
        return;
    QPainter painter(this);
    painter.drawImage(_fraction, svgPicture(*_document, {_placement->size, _placement->size}, devicePixelRatioF()));
}

HatOverlay::HatOverlay(double size, const std::optional<QString>& hatId, HatOverlayOptions options,
                       const std::optional<HatTint>& tint, QWidget* parent)
    : QWidget(parent), _hat(hatById(hatId)), _size(size), _options(options) {
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_TransparentForMouseEvents, !options.tapToTip && !options.hoverTip && !options.showName);
    std::tie(_accent, _second) = wornHatColours(tint);
    if (!_hat) {
        resize(0, 0);
        return;
    }
    _placement = wornPlacement(*_hat, size);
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
    const QPoint origin = hatWholePart(artTopLeft - QPointF(_margin, _margin), _fraction);
    const int side = int(std::ceil(_placement->size + 2 * _margin + 1));
    setGeometry(QRect(origin, QSize(side, side)));
}

QRectF HatOverlay::artSquare() const {
    return QRectF(_fraction + QPointF(_margin, _margin), QSizeF(_placement->size, _placement->size));
}

void HatOverlay::setTipNow(bool tipNow) {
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
    return _tip ? hatTipCurve(_tip->progress()) : 0.0;
}

QTransform HatOverlay::tipTransform() const {
    if (!_hat)
        return {};
    const double a = tipValue();
    const bool backed = _hat->backArt.has_value();
    const double lift = (backed ? 0.05 : (_bigTip ? 0.22 : 0.09)) * _size * a;
    const double tilt = backed ? 0.0 : (_bigTip ? -18.0 : -9.0) * a;
    const QPointF pivot = _placement->offset;
    QTransform transform;
    transform.translate(pivot.x(), pivot.y());
    transform.translate(0, -lift);
    transform.rotate(tilt);
    transform.translate(-pivot.x(), -pivot.y());
    return transform;
}

void HatOverlay::paintEvent(QPaintEvent*) {
    if (!_hat)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF square = artSquare();
    painter.translate(square.topLeft());
    painter.setTransform(tipTransform(), true);
    const QImage picture = svgPicture(_hat->svgIn(_accent, _second), square.size(), devicePixelRatioF());
    if (_options.glow && _hat->rarity == HatRarity::legendary && !picture.isNull()) {
        if (_glowOf != picture.cacheKey()) {
            int margin = 0;
            _glow = blurredSilhouette(picture, kGlowSigma * devicePixelRatioF(), withAlpha(QColor(0xFFF4D06A), 0.75),
                                      margin);
            _glow.setDevicePixelRatio(devicePixelRatioF());
            _glowOf = picture.cacheKey();
        }
        const double logicalMargin = (_glow.width() / devicePixelRatioF() - square.width()) / 2;
        painter.drawImage(QPointF(-logicalMargin, -logicalMargin), _glow);
    }
    painter.drawImage(QPointF(0, 0), picture);
}

void HatOverlay::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (_tippedOnShow || !_hat || !(_options.tipNow || _options.tapToTip))
        return;
    _tippedOnShow = true;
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
    if (_hat && _options.tapToTip && artSquare().contains(event->position())) {
        playTip(true);
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

} // namespace belmiq
