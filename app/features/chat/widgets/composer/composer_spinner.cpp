/*
 * Draws a rotating arc over a faint ring, repainted by a periodic Clock timer that exists just
 * between show and hide. The angle comes from the clock and not from a counter, so late or skipped
 * ticks do not change the speed.
 */
#include "features/chat/widgets/composer/composer_spinner.h"

#include "core/constants/app_colors.h"
#include "core/utils/clock.h"

#include <QPainter>

namespace belmiq {

namespace {

constexpr int kSpinnerDiameter = 18;
constexpr qint64 kSpinnerTurnMs = 900;

} // namespace

ComposerSpinner::ComposerSpinner(const QString& objectName, QWidget* parent) : QWidget(parent) {
    setObjectName(objectName);
    setFixedSize(sizeHint());
}

ComposerSpinner::~ComposerSpinner() {
    stop();
}

void ComposerSpinner::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // A second show event must not start another timer, as the id of the first would be lost.
    if (_timer == 0)
        _timer = Clock::instance().periodic(16, this, [this] { update(); });
}

void ComposerSpinner::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    stop();
}

void ComposerSpinner::stop() {
    if (_timer != 0)
        Clock::instance().cancel(_timer);
    _timer = 0;
}

void ComposerSpinner::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double turn = double(Clock::instance().monotonicMs() % kSpinnerTurnMs) / kSpinnerTurnMs;
    // The 2 px pen straddles the ring's edge, so the ring is inset by 1 px on each side to stay
    // within the diameter.
    const QRectF ring((width() - kSpinnerDiameter) / 2.0 + 1, (height() - kSpinnerDiameter) / 2.0 + 1,
                      kSpinnerDiameter - 2, kSpinnerDiameter - 2);
    painter.setPen(QPen(AppColors::onSurface12(), 2));
    painter.drawEllipse(ring);
    painter.setPen(QPen(AppColors::primary(), 2, Qt::SolidLine, Qt::RoundCap));
    // Qt counts arcs in sixteenths of a degree, counter-clockwise from three o'clock, so the minus
    // sign turns the wheel clockwise. At 225 ms the turn is 0.25 and the 100 degree arc starts at
    // -90, at the bottom.
    painter.drawArc(ring, int(-turn * 360 * 16), 100 * 16);
}

} // namespace belmiq
