/*
 * Holds the easing and the mouse handling that the rail's stops share. A RailTween drives a number
 * towards its target and repaints its owner, and an item reads that number while painting.
 * RailItem feeds its hover tween from enter and leave events, turns a press and release into
 * activated, and offers subclasses the ring, pill and mirroring helpers for their own paint
 * events.
 */
#include "features/home/widgets/rail/rail_item.h"

#include "core/constants/app_colors.h"

#include <QEnterEvent>
#include <QMouseEvent>
#include <QPainter>

namespace belmiq {

RailTween::RailTween(QWidget* owner, double initial, int durationMs)
    : _owner(owner), _value(initial), _target(initial) {
    _animation.setDuration(durationMs);
    _animation.setEasingCurve(QEasingCurve::InOutQuad);
    connect(&_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        _value = value.toDouble();
        _owner->update();
    });
}

void RailTween::setTarget(double target) {
    // Setting the same target again must not restart a running ease, so callers may repeat it on
    // every refresh.
    if (target == _target)
        return;
    _target = target;
    // Stopped before either branch: a running animation would otherwise overwrite the value that a
    // hidden owner jumps to.
    _animation.stop();
    if (!_owner->isVisible()) {
        _value = target;
        _owner->update();
        return;
    }
    // Starts from the current value, so a reversal does not jump: a hover left at 0.4 eases from
    // 0.4 back to 0.
    _animation.setStartValue(_value);
    _animation.setEndValue(target);
    _animation.start();
}

RailItem::RailItem(QWidget* parent) : QWidget(parent), _hover(this, 0.0, 150) {
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus); // the rail owns the keyboard focus and moves the ring
}

void RailItem::setFocusRing(bool shown) {
    if (shown == _focusRing)
        return;
    _focusRing = shown;
    update();
}

void RailItem::enterEvent(QEnterEvent* event) {
    _hover.setTarget(1.0);
    QWidget::enterEvent(event);
}

void RailItem::leaveEvent(QEvent* event) {
    _hover.setTarget(0.0);
    QWidget::leaveEvent(event);
}

void RailItem::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        _pressed = true;
    // Accepting keeps the press from passing on to the parent widget.
    event->accept();
}

void RailItem::mouseReleaseEvent(QMouseEvent* event) {
    // A click needs a left press that began here and was not forgotten, and a release inside the
    // item. This is worked out before the flag is cleared, and the flag is cleared before the
    // signal, so a slot finds the press already over.
    const bool click = _pressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    if (event->button() == Qt::LeftButton)
        _pressed = false;
    if (click)
        emit activated();
    event->accept();
}

void RailItem::paintFocusRing(QPainter& painter, const QRectF& box, qreal radius) const {
    if (!_focusRing)
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(AppColors::primaryLight(), 2));
    // The radius grows with the box to keep the corners parallel. The 2-pixel pen centred 3 pixels
    // out covers 2 to 4 pixels beyond the shape, leaving a gap of 2.
    painter.drawRoundedRect(box.adjusted(-3, -3, 3, 3), radius + 3, radius + 3);
    painter.restore();
}

void RailItem::paintPill(QPainter& painter, qreal pillHeight) const {
    if (pillHeight <= 0.5)
        return;
    // Twice as wide as shown and half outside, so only the end side shows rounded corners.
    const QRectF pill(-4, (height() - pillHeight) / 2, 8, pillHeight);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(AppColors::secondary());
    painter.drawRoundedRect(directed(pill), 4, 4);
    painter.restore();
}

QRectF RailItem::directed(const QRectF& box) const {
    if (!isRightToLeft())
        return box;
    // In an item 68 wide, the pill from -4 to 4 moves to x = 68 - 4 = 64 and reaches 72, so its
    // outer half is cut off at the right edge instead.
    return {width() - box.right(), box.top(), box.width(), box.height()};
}

} // namespace belmiq
