/*
 * Animates a button in and out by driving two factors between 0 and 1, one for the slot's width
 * and one for the child's opacity. setShown() records the target and the starting points and
 * starts both clocks; each tick computes its factor from them. Width ticks go through place(),
 * which resizes the slot while the child keeps its full size and is cut off at the slot's edge.
 */
#include "features/chat/widgets/composer/animated_action_slot.h"

#include "shared/utils/clock_animation.h"

#include <QEasingCurve>
#include <QGraphicsOpacityEffect>

#include <cmath>

namespace belmiq {

AnimatedActionSlot::AnimatedActionSlot(QWidget* child, bool shown, QWidget* parent)
    : QWidget(parent)
    , _child(child)
    , _fade(new QGraphicsOpacityEffect(this))
    , _widthRun(new ClockAnimation(kWidthMs, this))
    , _fadeRun(new ClockAnimation(kFadeMs, this)) {
    _shown = shown;
    // Current and starting values all begin at the final state, so a new slot appears fully open
    // or fully closed without animating.
    _width = _opacity = _widthFrom = _opacityFrom = shown ? 1 : 0;
    _child->setParent(this);
    _fade->setOpacity(_opacity);
    _fade->setEnabled(!shown);
    _child->setVisible(shown);
    _child->setGraphicsEffect(_fade);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);

    connect(_widthRun, &ClockAnimation::ticked, this, [this](double progress) {
        static const QEasingCurve curve(QEasingCurve::InOutCubic);
        const double target = _shown ? 1 : 0;
        // With hiding begun from 1 and a progress of 0.25, the curve gives 0.0625 and the factor
        // becomes 0.9375; a 40 px child then gets a 38 px slot.
        _width = _widthFrom + (target - _widthFrom) * curve.valueForProgress(progress);
        updateGeometry();
        place();
    });
    connect(_fadeRun, &ClockAnimation::ticked, this, [this](double progress) {
        const double target = _shown ? 1 : 0;
        _opacity = _opacityFrom + (target - _opacityFrom) * progress;
        _fade->setOpacity(_opacity);
        _fade->setEnabled(_opacity < 1); // an effect costs a pass of its own; none when opaque
        _child->setVisible(_opacity > 0); // fully faded: out of the focus chain too
    });
    place();
}

// Repeating the current state does nothing, so callers may set it on every update without
// restarting the run.
void AnimatedActionSlot::setShown(bool shown) {
    if (shown == _shown)
        return;
    _shown = shown;
    // From where the slot is now, so a reversal mid-way runs back smoothly.
    _widthFrom = _width;
    _opacityFrom = _opacity;
    _widthRun->start();
    _fadeRun->start();
}

// The child's preferred size kept within its own limits, the maximum winning over the minimum. It
// does not depend on the slot's width, so the child is never squeezed while the slot collapses.
QSize AnimatedActionSlot::childSize() const {
    return _child->sizeHint().expandedTo(_child->minimumSize()).boundedTo(_child->maximumSize());
}

// Only the width shrinks; the height stays that of the child even when hidden, so the surrounding
// row does not jump.
QSize AnimatedActionSlot::sizeHint() const {
    const QSize child = childSize();
    return {int(std::lround(child.width() * _width)), child.height()};
}

void AnimatedActionSlot::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    place();
}

void AnimatedActionSlot::place() {
    // Setting the width can send a resize event that calls place() again. The second call asks for
    // the same width, so it ends there.
    const QSize child = childSize();
    setFixedWidth(int(std::lround(child.width() * _width)));
    // Aligned to the start: the collapsing edge is the end one.
    const int x = layoutDirection() == Qt::RightToLeft ? width() - child.width() : 0;
    // Right to left, a 40 px child in a 10 px slot sits at x = -30, which keeps its right edge on
    // the slot's right edge.
    _child->setGeometry(x, (height() - child.height()) / 2, child.width(), child.height());
}

} // namespace belmiq
