/*
 * Animates a widget's height between 0 and its open height. setOpen notes the present height and
 * starts the run, each tick reaches follow, which sets the next height, and resizeEvent lays out
 * the content and settles the height when no run is going.
 */
#include "shared/widgets/size_reveal.h"

#include "shared/utils/clock_animation.h"

#include <QEasingCurve>
#include <cmath>

namespace belmiq {

SizeReveal::SizeReveal(QWidget* content, int gap, int durationMs, QWidget* parent)
    : QWidget(parent)
    , _content(content)
    , _gap(gap)
    , _run(new ClockAnimation(durationMs, this)) {
    _content->setParent(this);
    setFixedHeight(0);
    connect(_run, &ClockAnimation::ticked, this, &SizeReveal::follow);
}

void SizeReveal::setOpen(bool open) {
    if (open == _open)
        return;
    _open = open;
    // Starting from the present height lets a reversal half way continue without a jump.
    _from = height();
    _run->start();
}

int SizeReveal::openHeight() const {
    const int contentHeight =
        _content->hasHeightForWidth() ? _content->heightForWidth(width()) : _content->sizeHint().height();
    return _gap + contentHeight;
}

void SizeReveal::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    _content->setGeometry(0, _gap, width(), openHeight() - _gap);
    if (!_run->isRunning())
        follow();
}

// Between the height the run started from and the target, eased out; the target follows the width.
void SizeReveal::follow() {
    const int target = _open ? openHeight() : 0;
    const double eased = QEasingCurve(QEasingCurve::OutCubic).valueForProgress(_run->progress());
    // Opening from 0 to 100, progress 0.5 eases to 0.875 and gives 88.
    const int now = _run->isRunning() ? int(std::lround(_from + (target - _from) * eased)) : target;
    if (now != height())
        setFixedHeight(now);
}

} // namespace belmiq
