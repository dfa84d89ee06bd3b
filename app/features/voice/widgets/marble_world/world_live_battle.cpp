/*
 * Runs a simulated siege beside the server's announced battle and reconciles the two. playTo moves
 * the simulation along, and end stores the server's ending, which verdict then prefers over the
 * simulation's own result. standing builds on verdict and estimates from the fighters' health
 * while there is none.
 */
#include "features/voice/widgets/marble_world/world_live_battle.h"

#include <algorithm>
#include <cmath>

namespace belmiq {

namespace {

WorldGear liveBattleGearOf(const WorldBattleSide& side) {
    // These strings must stay in named locals, since the views passed to worldGearOf point into
    // them.
    const std::optional<std::string> hat = side.hat ? std::optional<std::string>(side.hat->toStdString()) : std::nullopt;
    const std::optional<std::string> weapon =
        side.weapon ? std::optional<std::string>(side.weapon->toStdString()) : std::nullopt;
    return worldGearOf(hat ? std::optional<std::string_view>(*hat) : std::nullopt,
                       weapon ? std::optional<std::string_view>(*weapon) : std::nullopt);
}

} // namespace

WorldLiveBattle::WorldLiveBattle(WorldBattle battle)
    : m_battle(std::move(battle)),
      m_sim(WorldBattleSim::siege(liveBattleGearOf(m_battle.attacker), m_battle.attacker.count,
                                  liveBattleGearOf(m_battle.defender), m_battle.defender.count, m_battle.seed)) {}

void WorldLiveBattle::playTo(double t) { m_sim.advanceTo(std::min(t, WorldBattleSim::kMaxSeconds)); }

void WorldLiveBattle::end(const QDateTime& at, bool attackerWon, bool cancelled, qint64 survivors) {
    m_ending = Ending{attackerWon, cancelled, survivors};
    m_endedAt = at;
    if (cancelled)
        return;
    m_sim.advanceTo(WorldBattleSim::kMaxSeconds);
    if (m_sim.attackerWon() == attackerWon)
        return;
    // Side 0 attacks and side 1 defends, the same order as in standing.
    const int loser = attackerWon ? 1 : 0;
    for (WorldFighter& f : m_sim.fighters()) {
        if (f.side == loser)
            f.hp = 0;
    }
}

std::optional<WorldBattleResult> WorldLiveBattle::verdict() const {
    // A server ending wins even if the replay has finished; a cancelled one gives no verdict, so
    // standing keeps counting fighters.
    if (m_ending) {
        if (m_ending->cancelled)
            return std::nullopt;
        return WorldBattleResult{m_ending->attackerWon, m_ending->survivors};
    }
    if (m_sim.finished())
        return m_sim.result();
    return std::nullopt;
}

std::array<qint64, 2> WorldLiveBattle::standing() const {
    if (const std::optional<WorldBattleResult> result = verdict()) {
        return result->attackerWon ? std::array<qint64, 2>{result->survivors, 0}
                                   : std::array<qint64, 2>{0, result->survivors};
    }
    std::array<double, 2> sums{0, 0};
    // Each living fighter counts for its soldiers times its share of health left: 10 soldiers at
    // 30 of 40 health add 7.5, which alone rounds up to 8.
    for (const WorldFighter& f : m_sim.fighters()) {
        if (f.alive())
            sums[std::size_t(f.side)] += (double(f.soldiers) * f.hp) / f.maxHp;
    }
    std::array<qint64, 2> standing{};
    for (std::size_t side = 0; side < 2; ++side) {
        // The 1e-9 keeps a sum that is whole up to rounding from counting one soldier too many.
        const qint64 counted = qint64(std::max(0.0, std::ceil(sums[side] - 1e-9)));
        standing[side] = std::min<qint64>(m_sim.sizes()[side], counted);
    }
    return standing;
}

// Empty until end has been called; a battle that ended but has not been shown yet gives its end
// time.
std::optional<QDateTime> WorldLiveBattle::closingFrom() const {
    if (!m_endedAt)
        return std::nullopt;
    if (!shownAt || *m_endedAt > *shownAt)
        return m_endedAt;
    return shownAt;
}

} // namespace belmiq
