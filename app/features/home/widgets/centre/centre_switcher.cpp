/*
 * Replaces one owned view with another, either at once or with a short cross-fade. switchTo moves
 * the current view to the outgoing slot and starts the clock; each tick goes to place, and the
 * tick that reaches 1 also runs finish, which removes the old view. An immediate switch goes
 * straight to finish, so both ways end in the same state.
 */
#include "features/home/widgets/centre/centre_switcher.h"

#include "shared/utils/clock_animation.h"
#include "shared/widgets/fading_picture.h"

#include <QGraphicsOpacityEffect>

namespace belmiq {

namespace {

double easeOutCubic(double t) {
    const double rest = 1 - t;
    return 1 - rest * rest * rest;
}

// Reuses the widget's effect from tick to tick. The widget owns its effect, so clearing it in
// finish also destroys it.
void setOpacity(QWidget* widget, double opacity) {
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(widget->graphicsEffect());
    if (!effect) {
        effect = new QGraphicsOpacityEffect(widget);
        widget->setGraphicsEffect(effect);
    }
    effect->setOpacity(opacity);
}

} // namespace

CentreSwitcher::CentreSwitcher(QWidget* parent)
    : QWidget(parent)
    , _outgoingPicture(new FadingPicture(this))
    , _transition(new ClockAnimation(kTransitionMs, this)) {
    _outgoingPicture->hide();
    connect(_transition, &ClockAnimation::ticked, this, [this](double progress) {
        place(progress);
        if (progress >= 1)
            finish();
    });
}

CentreSwitcher::~CentreSwitcher() = default;

bool CentreSwitcher::isTransitioning() const {
    return _transition->isRunning();
}

void CentreSwitcher::switchTo(QWidget* next, bool animate) {
    if (_outgoing)
        delete _outgoing.data(); // a third view arrived mid-switch: the oldest goes at once
    _outgoing = _current;
    _current = next;
    if (next) {
        next->setParent(this);
        next->setGeometry(rect());
        next->show();
    }
    if (animate && _outgoing && next && window()->isVisible()) {
        // The old view's picture paints over the new one while it fades, but the user already
        // acts on the new one: clicks go through to it.
        _outgoing->setGraphicsEffect(nullptr); // a view switched away mid-fade is pictured whole
        _outgoingPicture->setPicture(_outgoing->grab());
        _outgoingPicture->setGeometry(_outgoing->geometry());
        _outgoingPicture->raise();
        _outgoingPicture->show();
        _outgoing->hide();
        // Sets the starting offset and opacity before the clock runs, so the new view is not first
        // seen opaque and in place.
        place(0);
        _transition->start();
    } else {
        // A clock left running from an earlier switch would go on moving and fading the new view.
        _transition->stop();
        finish();
    }
}

// At width 1000 and progress 0.5, slide is 20 and eased is 0.875: the new view sits at x 2, the
// old picture at x 17, and both are half opaque.
void CentreSwitcher::place(double progress) {
    const double slide = kSlideFraction * width();
    const double eased = easeOutCubic(progress);
    if (_current) {
        _current->setGeometry(rect().translated(int(slide * (1 - eased)), 0));
        setOpacity(_current, progress);
    }
    if (_outgoing) {
        _outgoingPicture->move(int(slide * eased), 0);
        _outgoingPicture->setOpacity(1 - progress);
    }
}

void CentreSwitcher::finish() {
    _outgoingPicture->hide();
    _outgoingPicture->setPicture(QPixmap());
    if (_outgoing) {
        _outgoing->hide();
        // Deferred, so a view whose own handler asked for the switch is not destroyed while that
        // handler still runs.
        _outgoing->deleteLater();
        _outgoing = nullptr;
    }
    if (_current) {
        _current->setGraphicsEffect(nullptr); // plain painting again once in place
        _current->setGeometry(rect());
    }
}

void CentreSwitcher::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The slide distance depends on the width, so a resize during a switch places both again at
    // the present progress.
    if (isTransitioning())
        place(_transition->progress());
    else if (_current)
        _current->setGeometry(rect());
}

} // namespace belmiq
