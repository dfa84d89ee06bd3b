#include "core/services/reward_events.h"

namespace belmiq {

RewardEvents& RewardEvents::instance() {
    static RewardEvents events;
    return events;
}

void RewardEvents::notifyChanged(bool celebrate) {
    emit instance().changed();
    if (celebrate)
        emit instance().celebrate();
}

} // namespace belmiq
