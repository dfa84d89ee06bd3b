/*
 * Repeats a callback at a fixed interval while the app is in sight. restart() sets the due time
 * and arms a one-shot timer; losing sight cancels the timer but keeps the due time, from which the
 * return works out the rest.
 */
#include "core/utils/platform/sighted_poll.h"

#include "core/utils/clock.h"
#include "core/utils/platform/app_sight.h"

#include <utility>

namespace belmiq {

SightedPoll::SightedPoll(Clock& clock, qint64 intervalMs, std::function<void()> round, QObject* parent)
    : QObject(parent)
    , _clock(clock)
    , _intervalMs(intervalMs)
    , _round(std::move(round)) {
    connect(&AppSight::instance(), &AppSight::inSightChanged, this, &SightedPoll::onInSightChanged);
}

SightedPoll::~SightedPoll() {
    disarm();
}

void SightedPoll::restart() {
    _dueMs = _clock.monotonicMs() + _intervalMs;
    disarm();
    if (AppSight::instance().isInSight())
        arm(_intervalMs);
}

void SightedPoll::stop() {
    _dueMs.reset();
    disarm();
}

void SightedPoll::onInSightChanged(bool inSight) {
    if (!_dueMs)
        return;
    disarm();
    if (!inSight)
        return;
    // With a 60000 ms interval, a return 45000 ms after the restart arms 15000 ms; after 70000 ms
    // the round runs at once.
    const qint64 left = *_dueMs - _clock.monotonicMs();
    if (left <= 0)
        runRound();
    else
        arm(left);
}

void SightedPoll::arm(qint64 inMs) {
    _timer = _clock.singleShot(inMs, this, [this] {
        // This shot is spent, so its id is cleared before restart() gets to cancel the timer.
        _timer = 0;
        runRound();
    });
}

void SightedPoll::disarm() {
    _clock.cancel(std::exchange(_timer, 0));
}

void SightedPoll::runRound() {
    // The next round is scheduled before the callback runs, so a callback that calls stop() has
    // the last word.
    restart();
    _round();
}

} // namespace belmiq
