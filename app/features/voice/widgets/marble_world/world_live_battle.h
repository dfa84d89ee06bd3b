#pragma once

// One battle as a viewer sees it: the announced record with its own replay, advanced in step
// with the clock and, once the server's verdict arrives, brought in line with it.

#include "features/voice/games/marble_world/engine/world_battle_sim.h"
#include "features/voice/widgets/marble_world/marble_world_models.h"

#include <QDateTime>

#include <array>
#include <optional>

namespace belmiq {

class WorldLiveBattle {
public:
    explicit WorldLiveBattle(WorldBattle battle);

    const WorldBattle& battle() const { return m_battle; }
    const WorldBattleSim& sim() const { return m_sim; }

    // Seconds since the battle's start; may be negative or past the end.
    void playTo(double t);
    // The server's end message. A cancelled end leaves the replay to its own course;
    // otherwise the replay jumps to its end and, where it disagrees, the loser is struck down.
    void end(const QDateTime& at, bool attackerWon, bool cancelled, qint64 survivors);

    std::optional<WorldBattleResult> verdict() const;
    // Soldiers still standing on each side, for the counters beside the arena.
    std::array<qint64, 2> standing() const;
    // From when the viewer's closing delay runs: the later of the end and the first showing.
    std::optional<QDateTime> closingFrom() const;

    // Set once by the controller when the battle is first shown.
    std::optional<QDateTime> shownAt;

private:
    struct Ending {
        bool attackerWon;
        bool cancelled;
        qint64 survivors;
    };

    WorldBattle m_battle;
    WorldBattleSim m_sim;
    std::optional<Ending> m_ending;
    std::optional<QDateTime> m_endedAt;
};

} // namespace belmiq
