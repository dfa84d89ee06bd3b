#include "core/utils/platform/freed_memory_return.h"

#include "core/utils/clock.h"
#include "core/utils/platform/app_sight.h"

#include <utility>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace belmiq {

namespace {

FreedMemoryReturn* installedReturn = nullptr;

} // namespace

FreedMemoryReturn::FreedMemoryReturn(std::function<void()> giveBack, QObject* parent)
    : QObject(parent)
    , _giveBack(std::move(giveBack)) {
    if (!installedReturn)
        installedReturn = this;
    connect(&AppSight::instance(), &AppSight::inSightChanged, this, &FreedMemoryReturn::onInSightChanged);
    arm();
}

FreedMemoryReturn::~FreedMemoryReturn() {
    if (installedReturn == this)
        installedReturn = nullptr;
}

void FreedMemoryReturn::noteFreed() {
    // Each freeing starts the wait over, so a spell gives back once, after its last one.
    if (installedReturn)
        installedReturn->arm();
}

void FreedMemoryReturn::giveBackAllocatorsFreedMemory() {
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}

void FreedMemoryReturn::onInSightChanged(bool inSight) {
    if (!inSight)
        arm();
}

void FreedMemoryReturn::arm() {
    // One wait at a time, from the latest reason; the timer goes with this object. A timer
    // number means something only to the clock that gave it.
    Clock& clock = Clock::instance();
    if (_timer != 0 && _timerClock == &clock)
        clock.cancel(_timer);
    _timerClock = &clock;
    _timer = clock.singleShot(kSettleMs, this, [this] {
        _timer = 0;
        _giveBack();
    });
}

} // namespace belmiq
