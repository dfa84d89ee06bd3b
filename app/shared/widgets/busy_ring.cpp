/*
 * Paints a turning arc over a faint full circle. A periodic timer only requests repaints; the
 * angle comes from the clock, so late ticks do not slow the ring and all rings turn in step.
 */
#include "shared/widgets/busy_ring.h"

#include "core/constants/app_colors.h"
#include "core/utils/clock.h"

#include <QPainter>

namespace belmiq {

namespace {

constexpr qint64 kRingTurnMs = 900;

} // namespace

BusyRing::BusyRing(int diameter, int stroke, QWidget* parent)
    : QWidget(parent), _diameter(diameter), _stroke(stroke) {
    setFixedSize(diameter, diameter);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

// Once this destructor is done, a hide event no longer reaches this class, so a ring destroyed
// while shown must cancel its timer here.
BusyRing::~BusyRing() {
    stop();
}

void BusyRing::setArcColor(const QColor& color) {
    _arcColor = color;
    update();
}

void BusyRing::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // A second show event without a hide between must not start another timer.
    if (_timer == 0)
        _timer = Clock::instance().periodic(16, this, [this] { update(); });
}

void BusyRing::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    stop();
}

void BusyRing::stop() {
    if (_timer != 0)
        Clock::instance().cancel(_timer);
    _timer = 0;
}

void BusyRing::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double turn = double(Clock::instance().monotonicMs() % kRingTurnMs) / kRingTurnMs;
    const double across = _diameter - _stroke;
    // Inset by half the stroke so the outline is not cut off: diameter 20 and stroke 2 give a
    // circle from 1 to 19.
    const QRectF ring(QPointF(width() - across, height() - across) / 2, QSizeF(across, across));
    painter.setPen(QPen(AppColors::onSurface12(), _stroke));
    painter.drawEllipse(ring);
    painter.setPen(QPen(_arcColor.value_or(AppColors::primary()), _stroke, Qt::SolidLine, Qt::RoundCap));
    // Angles are in sixteenths of a degree and negative is clockwise: 225 ms into a turn gives
    // -1440, a quarter turn.
    painter.drawArc(ring, int(-turn * 360 * 16), 100 * 16);
}

} // namespace belmiq
