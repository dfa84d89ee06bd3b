/*
 * Keeps one clock per row key while its hat tip runs and passes each tick on with the key, so the
 * owner can repaint that row at the current `strength`.
 */
#include "features/chat/widgets/bubble/hat_tip_animations.h"

#include "shared/hats/hat_overlay.h"
#include "shared/utils/clock_animation.h"

namespace belmiq {

HatTipAnimations::HatTipAnimations(QObject* parent) : QObject(parent) {}

void HatTipAnimations::play(const QString& key) {
    _played.insert(key);
    ClockAnimation*& run = _running[key];
    if (!run) {
        run = new ClockAnimation(kHatTipMs, this);
        connect(run, &ClockAnimation::ticked, this, [this, key, run](double progress) {
            emit ticked(key);
            // A finished tip is at rest: nothing keeps its run.
            if (progress >= 1 && _running.value(key) == run) {
                // The entry goes before the delayed delete, so a later `play` makes a new clock.
                _running.remove(key);
                run->deleteLater();
            }
        });
    }
    run->start();
}

void HatTipAnimations::playOnce(const QString& key) {
    if (!_played.contains(key))
        play(key);
}

double HatTipAnimations::strength(const QString& key) const {
    // A key without a run gives null here and reads as at rest.
    const ClockAnimation* run = _running.value(key);
    return run ? hatTipStrength(run->progress()) : 0.0;
}

} // namespace belmiq
