/*
 * Sets up a battle between two sides and moves it forward in fixed time slices. siege() spreads
 * the soldiers over at most twelve fighters, with attackers on the left and defenders on the
 * right, and then places the rocks. advanceTo() runs substep() until the wanted time or the end of
 * the battle, and result() reads the outcome from the health that remains. One random stream,
 * m_rand, feeds placement, rocks, strikes and bounces, so adding, dropping or reordering a draw
 * changes everything after it. Fallen fighters stay in m_fighters, because a fighter's id is its
 * index there.
 */
#include "features/voice/games/marble_world/engine/world_battle_sim.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace belmiq {

namespace {

using namespace battle_constants;

double battleClamp(double v, double lo, double hi) { return std::max(lo, std::min(hi, v)); }

// Corrects by a single turn, which is enough because callers pass an angle in (-pi, pi] plus a
// small step.
double battleWrap(double a) {
    if (a > pi)
        return a - twoPi;
    if (a <= -pi)
        return a + twoPi;
    return a;
}

// The shortest turn of an angle difference, in (-pi, pi].
double battleTurn(double a) {
    // fmod keeps the sign of its input, so a negative remainder is lifted first: -1.5 pi becomes
    // 0.5 pi.
    double d = std::fmod(a, twoPi);
    if (d < 0)
        d = d + twoPi;
    if (d > pi)
        d = d - twoPi;
    return d;
}

double strikeInterval(const WeaponStats& weapon, const HatStats& hat) {
    return ((0.08 * weapon.weight + 0.5) * 1.8) * (1 - hat.speed / 100);
}

double runSpeed(const WeaponStats& weapon, const HatStats& hat) {
    return (200 - weapon.weight * 8) * (hat.speed / 100 + 1);
}

// Limits for a fighter's centre, one radius inside the arena: x from 14 to 386 and y from 14 to
// 222.
constexpr double kMinX = WorldBattleSim::kFighterRadius;
constexpr double kMaxX = WorldBattleSim::kArenaWidth - WorldBattleSim::kFighterRadius;
constexpr double kMinY = WorldBattleSim::kFighterRadius;
constexpr double kMaxY = WorldBattleSim::kArenaHeight - WorldBattleSim::kFighterRadius;

} // namespace

// Shares the twelve places in proportion to the sizes, but a side with soldiers gets at least one
// fighter and no side gets more fighters than soldiers. Sizes 100 and 60 have shares 7.5 and 4.5,
// so the counts start at 7 and 4 and one place is left over. The fractions tie, and the first side
// takes it: 8 and 4.
std::array<int, 2> WorldBattleSim::fighterCounts(const std::array<std::int64_t, 2>& sizes) {
    std::array<int, 2> counts{0, 0};
    std::int64_t total = 0;
    for (std::int64_t size : sizes)
        total += std::max<std::int64_t>(0, size);
    if (total <= 0)
        return counts;
    std::array<double, 2> frac{-1, -1};
    for (std::size_t j = 0; j < 2; ++j) {
        if (sizes[j] <= 0)
            continue;
        const double share = (12.0 * double(sizes[j])) / double(total);
        counts[j] = int(std::min<double>(double(sizes[j]), std::max(1.0, std::floor(share))));
        frac[j] = share - std::floor(share);
    }
    int left = kFighters - counts[0] - counts[1];
    // Leftover places go to the larger fraction among sides that can still grow. Sizes 5 and 3 are
    // already fully used, so the loop stops with eight fighters.
    while (left > 0) {
        int best = -1;
        for (int j = 0; j < 2; ++j) {
            if (counts[j] < sizes[j] && (best < 0 || frac[j] > frac[best]))
                best = j;
        }
        if (best < 0)
            break;
        ++counts[best];
        frac[best] -= 1;
        --left;
    }
    // The minimum of one can push the sum past twelve: with 1 against a huge size, the larger
    // share rounds to 12 and the counts become 13. The larger side gives a place back, but keeps
    // at least one.
    while (left < 0) {
        int best = -1;
        for (int j = 0; j < 2; ++j) {
            if (counts[j] > 1 && (best < 0 || counts[j] > counts[best]))
                best = j;
        }
        if (best < 0)
            break;
        --counts[best];
        ++left;
    }
    return counts;
}

WorldBattleSim WorldBattleSim::siege(const WorldGear& attackerGear, std::int64_t attackers,
                                     const WorldGear& defenderGear, std::int64_t defenders, std::int64_t seed) {
    WorldBattleSim sim(seed);
    sim.m_sizes = {attackers, defenders};
    const std::array<int, 2> counts = fighterCounts(sim.m_sizes);
    const std::array<const WorldGear*, 2> gears = {&attackerGear, &defenderGear};
    for (int i = 0; i < 2; ++i) {
        const int n = counts[std::size_t(i)];
        const std::int64_t s = sim.m_sizes[std::size_t(i)];
        const WeaponStats& weapon = gears[std::size_t(i)]->weapon;
        const HatStats& hat = gears[std::size_t(i)]->hat;
        // The angle is pi for side 0 and two pi for side 1, which puts the group centres near (64,
        // 118) and (336, 118).
        const double a = (i * twoPi) / 2 + pi;
        const double cx = battleCos(a) * 400 * 0.34 + 200;
        const double cy = battleSin(a) * 236 * 0.3 + 118;
        const double spread = (std::sqrt(double(n)) * 1.25 + 1.4) * 14;
        const double interval = ((weapon.weight * 0.08 + 0.5) * 1.8) * (1 - hat.speed / 100);
        const double speed = runSpeed(weapon, hat);
        const double hpFactor = hat.health / 100 + 1;
        for (int j = 0; j < n; ++j) {
            WorldFighter f;
            // The first s % n fighters take one extra soldier, so the sum stays s: 14 soldiers
            // over 4 fighters make 4, 4, 3 and 3.
            f.soldiers = s / n + (j < s % n ? 1 : 0);
            const double ang = (sim.u() * 2) * pi;
            // The square root spreads fighters evenly over the disc's area; a plain draw would
            // crowd them at the centre.
            const double rad = std::sqrt(sim.u()) * spread;
            const double head = battleAtan2(118 - cy, 200 - cx);
            const double launch = head + ((sim.u() * 2) - 1) * 0.7;
            f.maxHp = double(f.soldiers * 45) * hpFactor;
            f.x = battleClamp(battleCos(ang) * rad + cx, kMinX, kMaxX);
            f.y = battleClamp((battleSin(ang) * rad) * 0.8 + cy, kMinY, kMaxY);
            f.facing = battleAtan2(118 - cy, 200 - cx);
            // A random start of up to half an interval keeps the fighters from all striking at the
            // same moment.
            f.cooldown = (sim.u() * interval) * 0.5;
            f.id = int(sim.m_fighters.size());
            f.side = i;
            f.weapon = weapon;
            f.hat = hat;
            f.hp = f.maxHp;
            f.vx = battleCos(launch) * speed;
            f.vy = battleSin(launch) * speed;
            sim.m_fighters.push_back(f);
        }
    }
    // Evens out unequal fighter counts, so it has to wait until both sides are counted. With 8
    // against 4, the scales are 0.75 and 1.5, and count times scale is 6 on both sides. Soldier
    // numbers still tell, because strike() multiplies by them.
    for (WorldFighter& f : sim.m_fighters)
        f.damageScale = (double(counts[0] + counts[1]) / 2) / counts[std::size_t(f.side)];
    // Rocks come after the fighters, since makeRocks() keeps clear of their positions.
    sim.makeRocks();
    sim.m_alive.reserve(sim.m_fighters.size());
    return sim;
}

// Aims for three to six rocks, and settles for fewer when the tries run out.
void WorldBattleSim::makeRocks() {
    const std::int64_t k = m_rand.nextInt(4);
    const std::size_t wanted = std::size_t(k + 3);
    const std::int64_t tries = k * 80 + 240;
    for (std::int64_t i = 0; m_rocks.size() < wanted && i < tries; ++i) {
        // The radius starts between 11 and 24 and shrinks towards half of that as tries are used
        // up, so later rocks fit into tighter gaps.
        const double r = (u() * 13 + 11) * (1 - (double(i) * 0.5) / double(tries));
        const double margin = (r + 28) + 6;
        const double x = (u() * 400) * 0.4 + 120;
        const double y = margin + u() * (236 - margin * 2);
        // Drawn before the position is checked, so a refused try uses as many draws as an accepted
        // one.
        const std::int64_t shape = m_rand.nextInt(std::int64_t(1) << 30);
        const double fighterGap = (r + 14) + 6;
        const bool clearOfFighters = std::all_of(m_fighters.begin(), m_fighters.end(), [&](const WorldFighter& f) {
            const double dx = f.x - x;
            const double dy = f.y - y;
            return dx * dx + dy * dy >= fighterGap * fighterGap;
        });
        const bool clearOfRocks = std::all_of(m_rocks.begin(), m_rocks.end(), [&](const WorldRock& rock) {
            const double dx = rock.x - x;
            const double dy = rock.y - y;
            // Leaves a fighter's diameter of 28 plus 6 between two rocks, so a fighter can pass.
            const double gap = ((rock.r + r) + 28) + 6;
            return dx * dx + dy * dy >= gap * gap;
        });
        if (clearOfFighters && clearOfRocks)
            m_rocks.push_back({x, y, r, shape});
    }
}

// Time moves in frames of 0.05 seconds, so a call can run past t: advanceTo(0.12) from the start
// ends near 0.15. The frames don't depend on t, so several small calls lead to the same state as
// one large call.
void WorldBattleSim::advanceTo(double t) {
    constexpr double dt = 0.05 / 6;
    while (!(m_elapsed >= kMaxSeconds || sidesLeft() <= 1 || m_elapsed >= t)) {
        for (int s = 0; s < 6; ++s) {
            if (m_elapsed >= kMaxSeconds || sidesLeft() < 2)
                break;
            substep(dt);
        }
    }
}

// Can return 0, because thorns or a counter-strike can bring down the last fighters of both sides
// in one exchange.
int WorldBattleSim::sidesLeft() const {
    std::array<bool, 2> present{false, false};
    for (const WorldFighter& f : m_fighters) {
        if (f.alive())
            present[std::size_t(f.side)] = true;
    }
    return int(present[0]) + int(present[1]);
}

void WorldBattleSim::substep(double dt) {
    m_elapsed += dt;
    // This list is fixed for the whole substep. A fighter who falls during it no longer acts or
    // gets chosen as a strike target, but still attracts steering, moves and collides until the
    // next substep.
    m_alive.clear();
    for (const WorldFighter& f : m_fighters) {
        if (f.alive())
            m_alive.push_back(f.id);
    }
    const double aliveShare = double(m_alive.size()) / double(std::max<std::size_t>(1, m_fighters.size()));
    // Velocity turns faster as fighters fall: 0.5 radians per second with all alive, 0.95 with
    // half of them, and towards 1.4 at the end.
    const double turnMax = ((((1 - aliveShare) * 1.8) + 1) * 0.5) * dt;
    const double blend = std::min(1.0, 1.6 * dt);
    const double swingDrop = dt / 0.45;
    const double flashDrop = 5 * dt;
    const double faceMax = dt * 6;

    for (int fi : m_alive) {
        WorldFighter& f = m_fighters[std::size_t(fi)];
        // Skips fighters struck down earlier in this loop; without it, regeneration could bring
        // them back to life.
        if (!f.alive())
            continue;
        f.swing = std::max(0.0, f.swing - swingDrop);
        f.flash = std::max(0.0, f.flash - flashDrop);
        f.cooldown = std::max(0.0, f.cooldown - dt);
        // Regen is a percentage of maxHp per ten seconds: regen 5 with maxHp 900 heals 4.5 a
        // second.
        if (f.hat.regen > 0)
            f.hp = std::min(f.maxHp, f.hp + (((f.hat.regen * f.maxHp) / 100) * dt) / 10);

        WorldFighter* enemy = nullptr;
        double enemyD2 = 0;
        for (int oi : m_alive) {
            WorldFighter& other = m_fighters[std::size_t(oi)];
            if (other.side == f.side)
                continue;
            const double dx = other.x - f.x;
            const double dy = other.y - f.y;
            const double d2 = dx * dx + dy * dy;
            if (!enemy || d2 < enemyD2) {
                enemy = &other;
                enemyD2 = d2;
            }
        }

        double spd = std::sqrt(f.vx * f.vx + f.vy * f.vy);
        // A nearly still fighter has no usable heading, so it gets a random one.
        if (spd < 1) {
            const double a = (u() * 2) * pi;
            f.vx = battleCos(a);
            f.vy = battleSin(a);
            spd = 1;
        }
        double heading = battleAtan2(f.vy, f.vx);
        // Speed closes a small part of its gap to the running speed each substep, which also wears
        // off the push of a strike gradually.
        spd = spd + (runSpeed(f.weapon, f.hat) - spd) * blend;
        if (!enemy) {
            f.vx = battleCos(heading) * spd;
            f.vy = battleSin(heading) * spd;
            continue;
        }
        const double ang = battleAtan2(enemy->y - f.y, enemy->x - f.x);
        const double turn = battleClamp(battleTurn(ang - heading), -turnMax, turnMax);
        heading = battleWrap(heading + turn);
        f.vx = battleCos(heading) * spd;
        f.vy = battleSin(heading) * spd;
        // The facing turns at up to 6 radians per second, much faster than the velocity, so a
        // fighter can aim at an enemy while still drifting elsewhere.
        const double face = battleClamp(battleTurn(ang - f.facing), -faceMax, faceMax);
        f.facing = battleWrap(f.facing + face);

        if (f.cooldown <= 0) {
            WorldFighter* target = nullptr;
            double targetDistance = std::numeric_limits<double>::infinity();
            for (int oi : m_alive) {
                WorldFighter& other = m_fighters[std::size_t(oi)];
                if (other.side == f.side || !other.alive())
                    continue;
                const double dx = other.x - f.x;
                const double dy = other.y - f.y;
                const double distance = std::sqrt(dx * dx + dy * dy);
                // The distance is compared first, so the angle test runs just for enemies nearer
                // than the best so far.
                if (distance < targetDistance && canStrike(f, other, distance, 0)) {
                    target = &other;
                    targetDistance = distance;
                }
            }
            if (target) {
                strike(f, *target, targetDistance);
                // The counter-strike does not look at the target's health.
                if (target->cooldown <= 0 && canStrike(*target, f, targetDistance, 6))
                    strike(*target, f, targetDistance);
            }
        }
    }

    // Positions change after all decisions are made, so no fighter gains from coming earlier in
    // the list.
    for (int fi : m_alive) {
        WorldFighter& f = m_fighters[std::size_t(fi)];
        f.x += f.vx * dt;
        f.y += f.vy * dt;
        if (f.x < kMinX || f.x > kMaxX) {
            f.x = battleClamp(f.x, kMinX, kMaxX);
            if (f.x < 200)
                bounceWall(f, 1, 0);
            else
                bounceWall(f, -1, 0);
        }
        if (f.y < kMinY || f.y > kMaxY) {
            f.y = battleClamp(f.y, kMinY, kMaxY);
            if (f.y < 118)
                bounceWall(f, 0, 1);
            else
                bounceWall(f, 0, -1);
        }
    }
    // Handles each pair once. The order matters, because collide() moves both fighters and draws
    // random numbers.
    for (std::size_t k = 0; k < m_alive.size(); ++k) {
        for (std::size_t l = k + 1; l < m_alive.size(); ++l)
            collide(m_fighters[std::size_t(m_alive[k])], m_fighters[std::size_t(m_alive[l])]);
    }
    for (int fi : m_alive) {
        WorldFighter& f = m_fighters[std::size_t(fi)];
        for (const WorldRock& rock : m_rocks)
            bounceOff(f, rock);
        // Collisions and rocks may have pushed the fighter out of the arena.
        f.x = battleClamp(f.x, kMinX, kMaxX);
        f.y = battleClamp(f.y, kMinY, kMaxY);
    }
}

// Bodies within 29 can strike whatever their facing. Farther away, the target must be in reach and
// within one radian of the facing. A total reach of 20 allows 46, or 52 with extra 6.
bool WorldBattleSim::canStrike(const WorldFighter& f, const WorldFighter& other, double distance, double extra) const {
    if (distance <= 29 + extra)
        return true;
    if (distance > ((f.weapon.reach + f.hat.reach) * 0.7 + 32) + extra)
        return false;
    const double ang = battleAtan2(other.y - f.y, other.x - f.x);
    // Adding three pi before fmod and taking pi off afterwards brings the difference into [-pi,
    // pi). Angle 3 and facing -3 differ by 6, which becomes about -0.28, so the target counts as
    // in front.
    double q = std::fmod((ang - f.facing) + threePi, twoPi);
    if (q < 0)
        q = q + twoPi;
    q = q - pi;
    return std::fabs(q) <= 1;
}

void WorldBattleSim::strike(WorldFighter& f, WorldFighter& target, double distance) {
    double nx = 1;
    double ny = 0;
    if (distance > 0) {
        nx = (target.x - f.x) / distance;
        ny = (target.y - f.y) / distance;
    }
    // Set before the miss and dodge rolls, so a failed strike costs the full wait too.
    f.cooldown = strikeInterval(f.weapon, f.hat);
    f.swing = 0.75;
    if (u() < 0.2)
        return;
    // The dodge and crit numbers are drawn just for hats that have the bonus, so gear also affects
    // how far the random stream advances.
    if (target.hat.dodge > 0 && u() < target.hat.dodge / 100)
        return;
    const double roll = u() * 0.6 + 0.7;
    const double mult = (f.hat.crit > 0 && u() < f.hat.crit / 100) ? 2 : 1;
    // Weapon damage counts at 40 percent of its distance from 10: damage 10 gives 26 and damage 20
    // gives 36.4, before the roll, crit, armor, soldiers and scale.
    const double dmg = ((((((f.weapon.damage - 10) * 0.4) + 10) * 2.6) * roll) * mult) *
                       (1 - target.hat.armor / 100) * double(f.soldiers) * f.damageScale;
    target.hp -= dmg;
    target.flash = 1;
    if (target.hat.thorns > 0)
        f.hp -= (dmg * target.hat.thorns) / 100;
    const double push = f.weapon.weight * 20 + 160;
    target.vx += nx * push;
    target.vy += ny * push;
    f.vx -= nx * 30;
    f.vy -= ny * 30;
}

double WorldBattleSim::restitution() { return u() * 0.15 + 0.85; }

// Turns the velocity by up to 0.35 radians either way without changing the speed. Both components
// are copied first, because the second formula needs the old vx.
void WorldBattleSim::scatter(WorldFighter& f) {
    const double a = ((u() * 2) - 1) * 0.35;
    const double c = battleCos(a);
    const double s = battleSin(a);
    const double vx = f.vx;
    const double vy = f.vy;
    f.vx = vx * c - vy * s;
    f.vy = vx * s + vy * c;
}

void WorldBattleSim::collide(WorldFighter& a, WorldFighter& b) {
    const double dx = b.x - a.x;
    const double dy = b.y - a.y;
    const double d2 = dx * dx + dy * dy;
    // 784 is 28 squared, two radii touching, so the square root is spared for pairs that are
    // apart.
    if (d2 >= 784)
        return;
    const double dist = std::sqrt(d2);
    // Fallback direction for two centres on the same spot, where the division would fail.
    double nx = 1;
    double ny = 0;
    if (dist > 0) {
        nx = dx / dist;
        ny = dy / dist;
    }
    const double e = (28 - dist) / 2;
    a.x -= nx * e;
    a.y -= ny * e;
    b.x += nx * e;
    b.y += ny * e;
    // The closing speed along the line between the centres. Pairs already separating keep their
    // velocities and use no draws.
    const double rel = (a.vx - b.vx) * nx + (a.vy - b.vy) * ny;
    if (rel <= 0)
        return;
    // Equal masses share the impulse: closing at 100 with restitution 0.9 gives j = 95, and the
    // pair separates at 90.
    const double j = (rel * (restitution() + 1)) / 2;
    a.vx -= nx * j;
    a.vy -= ny * j;
    b.vx += nx * j;
    b.vy += ny * j;
    scatter(a);
    scatter(b);
}

void WorldBattleSim::bounceOff(WorldFighter& f, const WorldRock& rock) {
    const double dx = f.x - rock.x;
    const double dy = f.y - rock.y;
    const double reach = rock.r + 14;
    const double d2 = dx * dx + dy * dy;
    if (d2 >= reach * reach)
        return;
    const double dist = std::sqrt(d2);
    double nx = 1;
    double ny = 0;
    if (dist > 0) {
        nx = dx / dist;
        ny = dy / dist;
    }
    f.x = rock.x + nx * reach;
    f.y = rock.y + ny * reach;
    double vn = f.vx * nx + f.vy * ny;
    if (vn >= 0)
        return;
    // vn is negative here, so subtracting k pushes outwards: vn = -100 with restitution 0.9 gives
    // k = -190 and leaves +90.
    const double k = (restitution() + 1) * vn;
    f.vx -= nx * k;
    f.vy -= ny * k;
    scatter(f);
    // Measured again because scatter() may have turned the fighter back towards the rock.
    vn = f.vx * nx + f.vy * ny;
    if (vn < 0) {
        // No motion into the rock survives.
        f.vx -= nx * vn;
        f.vy -= ny * vn;
    }
}

// The normal (nx, ny) points into the arena.
void WorldBattleSim::bounceWall(WorldFighter& f, double nx, double ny) {
    const double vn = f.vx * nx + f.vy * ny;
    if (vn < 0) {
        const double k = (restitution() + 1) * vn;
        f.vx -= nx * k;
        f.vy -= ny * k;
    }
    scatter(f);
    const double spd = std::sqrt(f.vx * f.vx + f.vy * f.vy);
    // At least 40 percent of the speed must lead away from the wall, which keeps fighters from
    // sliding along it. At speed 100, h is 40 and r about 91.7.
    const double h = 0.4 * spd;
    if (f.vx * nx + f.vy * ny >= h)
        return;
    // Sent off the wall at exactly h, keeping the speed and the direction along the wall.
    const double tx = -ny;
    const double ty = nx;
    double r = std::sqrt(std::max(0.0, spd * spd - h * h));
    if (f.vx * tx + f.vy * ty < 0)
        r = -r;
    f.vx = nx * h + tx * r;
    f.vy = ny * h + ty * r;
}

std::array<double, 2> WorldBattleSim::healthLeft() const {
    std::array<double, 2> health{0, 0};
    for (const WorldFighter& f : m_fighters) {
        // A fallen fighter's hp can be below zero and would lower its side's sum.
        if (f.alive())
            health[std::size_t(f.side)] += f.hp;
    }
    return health;
}

bool WorldBattleSim::attackerWon() const {
    const std::array<double, 2> health = healthLeft();
    if (health[0] > health[1])
        return true;
    // Equal health, such as zero on both sides, goes to the larger army, and to the attacker when
    // the sizes are equal.
    if (health[0] == health[1])
        return !(m_sizes[1] > m_sizes[0]);
    return false;
}

std::array<std::int64_t, 2> WorldBattleSim::survivors() const {
    std::array<double, 2> standing{0, 0};
    for (const WorldFighter& f : m_fighters) {
        // A fighter's soldiers count in proportion to its health. Rounding waits for the side's
        // sum: two fighters with 1.5 soldiers each make 3, not 4.
        if (f.alive())
            standing[std::size_t(f.side)] += (double(f.soldiers) * f.hp) / f.maxHp;
    }
    return {std::min(m_sizes[0], std::int64_t(std::llround(standing[0]))),
            std::min(m_sizes[1], std::int64_t(std::llround(standing[1])))};
}

WorldBattleResult WorldBattleSim::result() const {
    const bool won = attackerWon();
    // The winner is reported with at least one survivor, even when the sum rounds to zero.
    return {won, std::max<std::int64_t>(1, survivors()[won ? 0 : 1])};
}

} // namespace belmiq
