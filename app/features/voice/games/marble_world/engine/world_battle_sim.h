#pragma once

// One battle of marbles: a deterministic physics and combat simulation that every client
// replays from the battle's seed to the same frame and the same outcome.

#include "features/voice/games/marble_world/engine/world_gear.h"
#include "features/voice/games/marble_world/engine/world_rand.h"

#include <array>
#include <cstdint>
#include <vector>

namespace belmiq {

struct WorldFighter {
    int id = 0;
    int side = 0; // 0 attacker, 1 defender
    std::int64_t soldiers = 1;
    WeaponStats weapon;
    HatStats hat;
    double maxHp = 0;
    double hp = 0;
    double x = 0;
    double y = 0;
    double vx = 0;
    double vy = 0;
    double facing = 0;
    double cooldown = 0;
    double swing = 0; // 0.75 at a strike, drawn as the weapon's swing arc
    double flash = 0; // 1 when struck, drawn as the hit flash
    double damageScale = 1;

    bool alive() const { return hp > 0; }
};

struct WorldRock {
    double x = 0;
    double y = 0;
    double r = 0;
    std::int64_t shape = 0; // seeds the outline painters draw; no effect on the physics
};

struct WorldBattleResult {
    bool attackerWon = false;
    std::int64_t survivors = 1;

    bool operator==(const WorldBattleResult&) const = default;
};

class WorldBattleSim {
public:
    static constexpr double kArenaWidth = 400;
    static constexpr double kArenaHeight = 236;
    static constexpr double kFighterRadius = 14;
    static constexpr double kMaxSeconds = 25;
    static constexpr int kFighters = 12;

    static WorldBattleSim siege(const WorldGear& attackerGear, std::int64_t attackers,
                                const WorldGear& defenderGear, std::int64_t defenders, std::int64_t seed);
    static std::array<int, 2> fighterCounts(const std::array<std::int64_t, 2>& sizes);

    // Whole frames of six substeps until elapsed >= t, the time cap, or one side left.
    void advanceTo(double t);
    bool finished() const { return m_elapsed >= kMaxSeconds || sidesLeft() <= 1; }

    int sidesLeft() const;
    std::array<double, 2> healthLeft() const;
    bool attackerWon() const;
    std::array<std::int64_t, 2> survivors() const;
    WorldBattleResult result() const;
    bool canStrike(const WorldFighter& f, const WorldFighter& other, double distance, double extra) const;

    const std::array<std::int64_t, 2>& sizes() const { return m_sizes; }
    const std::vector<WorldFighter>& fighters() const { return m_fighters; }
    std::vector<WorldFighter>& fighters() { return m_fighters; }
    const std::vector<WorldRock>& rocks() const { return m_rocks; }
    double elapsed() const { return m_elapsed; }
    const WorldRand& rand() const { return m_rand; }

private:
    explicit WorldBattleSim(std::int64_t seed) : m_rand(seed) {}

    void makeRocks();
    void substep(double dt);
    void strike(WorldFighter& f, WorldFighter& target, double distance);
    void collide(WorldFighter& a, WorldFighter& b);
    void bounceOff(WorldFighter& f, const WorldRock& rock);
    void bounceWall(WorldFighter& f, double nx, double ny);
    void scatter(WorldFighter& f);
    double restitution();
    double u() { return m_rand.nextDouble(); }

    std::array<std::int64_t, 2> m_sizes{};
    std::vector<WorldFighter> m_fighters;
    std::vector<WorldRock> m_rocks;
    WorldRand m_rand;
    double m_elapsed = 0;
    std::vector<int> m_alive; // reused by every substep
};

} // namespace belmiq
