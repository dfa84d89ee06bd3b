#pragma once

// The world game's marble board: the player's own marble falling to the slot the server chose,
// the others' marbles of the last volley, lit pegs, the slot just hit and the landing's effects
// (coins, a pop-up sign, a jackpot glow with rays, a shake and red flash for the bad slots).
// Stateless: every frame is drawn from the controller's drop and volley times.

#include "features/voice/games/marble_world/engine/world_slot.h"

class QPainter;
class QSizeF;

namespace belmiq {

class MarbleWorldController;

class WorldBoardPainter {
public:
    explicit WorldBoardPainter(const MarbleWorldController& world)
        : m_world(world) {}

    void paint(QPainter& painter, const QSizeF& size) const;

    static int coinsFor(WorldSlot slot);
    // Effects grow on small boards.
    static double effectScale(double boardScale);

private:
    const MarbleWorldController& m_world;
};

} // namespace belmiq
