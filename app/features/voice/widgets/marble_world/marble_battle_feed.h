#pragma once

// What the battle window reads of a marble game's battles, so both marble games share it.
// Read at paint or build time, never cached between frames; answered on the UI thread.

#include "features/voice/widgets/marble_world/marble_world_models.h"
#include "features/voice/widgets/marble_world/world_live_battle.h"

namespace belmiq {

class MarbleBattleFeed {
public:
    virtual ~MarbleBattleFeed() = default;

    // The battle to show now; null when none is queued.
    virtual WorldLiveBattle* shownBattle() const = 0;
    // How many more battles wait behind the shown one; 0 when the queue is empty.
    virtual int battlesQueued() const = 0;
    // The player behind a side's player index; null for an index that names no player.
    virtual const WorldPlayer* battlePlayer(qint64 index) const = 0;
};

} // namespace belmiq
