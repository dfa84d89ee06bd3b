/*
 * Keeps at most one strike widget laid over the wrapped content, in step with the current credit
 * of the celebrations queue. The queue's changed signal drives sync(), which swaps the widget when
 * the credit differs. A strike that is done calls finish() on the queue for its own credit.
 */
#include "features/sparks/widgets/sparks_strike_host.h"

#include "core/sound/sound_notification_service.h"
#include "core/utils/spawn.h"
#include "features/sparks/widgets/sparks_strike.h"

namespace belmiq {

SparksStrikeHost::SparksStrikeHost(QWidget* child, QWidget* parent)
    : ChildHost(child, parent) {
    setObjectName(QStringLiteral("sparks_strike_host"));
    SparksCelebrations& queue = SparksCelebrations::instance();
    queue.observeLifecycle();
    connect(&queue, &SparksCelebrations::changed, this, &SparksStrikeHost::sync);
    // The signal tells only of later changes, so a credit that is current already is picked up
    // here.
    sync();
}

void SparksStrikeHost::sync() {
    SparksCelebrations& queue = SparksCelebrations::instance();
    const SparksCreditRef current = queue.current();
    // With the same credit but a strike that has been destroyed, _strike reads null and a new one
    // is built.
    if (current == _shown && (_strike || !current))
        return;
    // A different credit (or none) always ends the strike on screen; the same one keeps running.
    if (_strike)
        _strike->deleteLater();
    // deleteLater() leaves the old widget alive until the event loop runs, so the pointer is
    // cleared by hand.
    _strike = nullptr;
    _shown = current;
    if (!current)
        return;
    SparksStrike::Hooks hooks;
    // The credit is captured by value, so a late call finishes the strike's own credit and not the
    // one current by then.
    hooks.onDone = [this, credit = current] { SparksCelebrations::instance().finish(credit); };
    hooks.play = [this](SoundType sound) {
        spawn(SoundNotificationService::instance().play(sound), this,
              QStringLiteral("playing the Sparks strike"));
    };
    hooks.silence = [] { SoundNotificationService::instance().stop(); };
    _strike = new SparksStrike(current, std::move(hooks), this);
    _strike->setGeometry(rect());
    _strike->show();
    _strike->raise();
}

SparksStrike* SparksStrikeHost::strike() const {
    return _strike;
}

void SparksStrikeHost::resizeEvent(QResizeEvent* event) {
    ChildHost::resizeEvent(event);
    if (_strike)
        _strike->setGeometry(rect());
}

} // namespace belmiq
