/*
 * Draws a hat's preview picture, either through a painter the caller supplies or as a widget that
 * can pop in. The widget looks its hat up by id at each paint and derives scale and rotation from
 * the progress of one clock animation, whose ticks only request repaints. That animation is
 * created at the first pop, so a glyph that never animates has none.
 */
#include "shared/hats/hat_glyph.h"

#include "core/constants/app_colors.h"
#include "shared/hats/hat_catalog.h"
#include "shared/utils/clock_animation.h"
#include "shared/utils/svg_picture.h"

#include <QEasingCurve>
#include <QPainter>
#include <QPaintDevice>

namespace belmiq {

namespace {

constexpr qint64 kHatPopMs = 620;
constexpr double kPopSplit = 0.55;

QEasingCurve hatPopBezier(QPointF c1, QPointF c2) {
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(c1, c2, QPointF(1, 1));
    return curve;
}

const QEasingCurve& hatPopEaseOut() {
    static const QEasingCurve curve = hatPopBezier({0, 0}, {0.58, 1});
    return curve;
}

const QEasingCurve& hatPopEaseInOut() {
    static const QEasingCurve curve = hatPopBezier({0.42, 0}, {0.58, 1});
    return curve;
}

// Two legs from `from` to `peak` (55 % of the time) and on to `to` (45 %).
double hatPopLegs(double t, double from, double peak, double to, const QEasingCurve& first,
                  const QEasingCurve& second) {
    // At t = 0.55 the second leg takes over exactly at the peak, so there is no jump. For the
    // scale, t = 0.775 is halfway through that leg and gives 1.28 - 0.14 = 1.14.
    if (t < kPopSplit)
        return from + (peak - from) * first.valueForProgress(t / kPopSplit);
    return peak + (to - peak) * second.valueForProgress((t - kPopSplit) / (1 - kPopSplit));
}

} // namespace

void paintHatGlyph(QPainter& painter, const QRectF& square, const std::optional<QString>& hatId) {
    const Hat* hat = hatById(hatId);
    if (!hat)
        return;
    const qreal dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    painter.drawImage(square.topLeft(),
                      svgPicture(hat->previewSvgIn(AppColors::primary(), AppColors::secondary()), square.size(), dpr));
}

HatGlyph::HatGlyph(const std::optional<QString>& hatId, double size, bool animate, QWidget* parent)
    : QWidget(parent), _hatId(hatId), _size(size), _animate(animate) {
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedSize(sizeHint());
    // The members already hold these values, so this call sets the accessible name but starts no
    // pop; showEvent() does that.
    setHat(hatId, animate);
}

QSize HatGlyph::sizeHint() const {
    return QSize(int(std::ceil(_size)), int(std::ceil(_size)));
}

void HatGlyph::setHat(const std::optional<QString>& hatId, bool animate) {
    // Must be worked out before the members are overwritten, since it compares the new values with
    // the old.
    const bool replay = animate && (!_animate || hatId != _hatId);
    _hatId = hatId;
    _animate = animate;
    const Hat* hat = hatById(hatId);
    setAccessibleName(hat ? hatDisplayName(*hat) : QString());
    update();
    if (replay)
        play();
}

double HatGlyph::popScale() const {
    if (!_pop || !_animate)
        return 1;
    return hatPopLegs(_pop->progress(), 0, 1.28, 1.0, hatPopEaseOut(), hatPopEaseInOut());
}

double HatGlyph::popRotation() const {
    if (!_pop || !_animate)
        return 0;
    // Here the whole run is eased and the legs are linear. Ease-out runs ahead of the clock, so
    // -12 degrees is reached before 55 % of the time has passed.
    const double t = hatPopEaseOut().valueForProgress(_pop->progress());
    const QEasingCurve linear(QEasingCurve::Linear);
    return hatPopLegs(t, 0, -12, 0, linear, linear);
}

void HatGlyph::play() {
    if (!_pop) {
        _pop = new ClockAnimation(kHatPopMs, this);
        connect(_pop, &ClockAnimation::ticked, this, qOverload<>(&QWidget::update));
    }
    _pop->start();
}

void HatGlyph::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Only the first show pops. The flag is set even without animation, so later pops come from
    // setHat().
    if (!_shownOnce && _animate)
        play();
    _shownOnce = true;
}

void HatGlyph::paintEvent(QPaintEvent*) {
    if (!hatById(_hatId))
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QPointF centre(_size / 2, _size / 2);
    // Moves the origin to the centre and back, so the hat grows and turns about its middle and not
    // its corner.
    painter.translate(centre);
    painter.scale(popScale(), popScale());
    painter.rotate(popRotation());
    painter.translate(-centre);
    paintHatGlyph(painter, QRectF(0, 0, _size, _size), _hatId);
}

} // namespace belmiq
