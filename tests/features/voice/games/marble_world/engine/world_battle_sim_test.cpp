/*
 * Checks a seeded battle between two sides: how it is set up, how it advances in time and how its
 * outcome is worked out. siege builds the fighters and rocks from gear, side sizes and a seed;
 * advanceTo then moves the simulation to a given time, and result reads the winner and survivors
 * from the state reached. Since the same seed must give the same battle, states are compared by
 * the bits of their doubles. Several tests skip the fighting and write health or positions
 * directly, to reach an exact case.
 */
#include "features/voice/games/marble_world/engine/world_battle_sim.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <string>

namespace belmiq {
namespace {

// Comparing bits is stricter than comparing values: 0.0 and -0.0 count as different, and a NaN
// equals itself if its bits match.
std::uint64_t simTestBits(double value) { return std::bit_cast<std::uint64_t>(value); }

// The arguments are written out again in the failure message, so pass expressions without side
// effects.
#define EXPECT_SAME_DOUBLE(a, b) EXPECT_EQ(simTestBits(a), simTestBits(b)) << (a) << " vs " << (b)

WorldBattleSim referenceBattle() {
    const WorldGear bare = worldGearOf(std::nullopt, std::nullopt);
    return WorldBattleSim::siege(bare, 10, bare, 10, 1);
}

// The generator state is compared too, because two battles that look alike but have drawn a
// different number of values would drift apart later. A failed size check leaves this helper only;
// the calling test goes on.
void expectSameState(const WorldBattleSim& a, const WorldBattleSim& b) {
    EXPECT_SAME_DOUBLE(a.elapsed(), b.elapsed());
    EXPECT_EQ(a.rand().state(), b.rand().state());
    ASSERT_EQ(a.fighters().size(), b.fighters().size());
    for (std::size_t i = 0; i < a.fighters().size(); ++i) {
        const WorldFighter& fa = a.fighters()[i];
        const WorldFighter& fb = b.fighters()[i];
        for (auto field : {&WorldFighter::hp, &WorldFighter::x, &WorldFighter::y, &WorldFighter::vx,
                           &WorldFighter::vy, &WorldFighter::facing, &WorldFighter::cooldown}) {
            EXPECT_SAME_DOUBLE(fa.*field, fb.*field);
        }
    }
}

struct CountsCase {
    std::string name;
    std::array<std::int64_t, 2> sizes;
    std::array<int, 2> counts;
};

class FighterCountsTest : public ::testing::TestWithParam<CountsCase> {};

TEST_P(FighterCountsTest, SharesTwelveFighters) {
    EXPECT_EQ(WorldBattleSim::fighterCounts(GetParam().sizes), GetParam().counts);
}

// Up to twelve soldiers in total get a fighter each. Above that, twelve fighters are shared in
// proportion, and a side with any soldiers keeps at least one. For 5 and 8 the first share is 12 *
// 5 / 13 = 4.6, rounded to 5, and the other side takes the remaining 7. For 1 and 100 the share of
// 0.1 is raised to 1. A negative size counts as 0.
INSTANTIATE_TEST_SUITE_P(
    Sizes, FighterCountsTest,
    ::testing::Values(CountsCase{"ThreeThree", {3, 3}, {3, 3}}, CountsCase{"OneHundred", {1, 100}, {1, 11}},
                      CountsCase{"FiftyFifty", {50, 50}, {6, 6}}, CountsCase{"SevenFive", {7, 5}, {7, 5}},
                      CountsCase{"NoAttacker", {0, 9}, {0, 9}}, CountsCase{"Nobody", {0, 0}, {0, 0}},
                      CountsCase{"NegativeSide", {-4, 20}, {0, 12}},
                      CountsCase{"RoundingUp", {5, 8}, {5, 7}}),
    [](const ::testing::TestParamInfo<CountsCase>& info) { return info.param.name; });

// Pins the starting state of one seed to exact values, so a change in the order or number of
// random draws during setup shows up here, before any fighting.
TEST(WorldBattleSimTest, ReferenceBattleStartsWhereItShould) {
    const WorldBattleSim sim = referenceBattle();
    ASSERT_EQ(sim.fighters().size(), 12u);
    const WorldFighter& f = sim.fighters()[0];
    EXPECT_SAME_DOUBLE(f.x, 14.704441467194606);
    EXPECT_SAME_DOUBLE(f.y, 100.47295563698492);
    EXPECT_SAME_DOUBLE(f.vx, 158.0715195262078);
    EXPECT_SAME_DOUBLE(f.vy, 122.52915863040808);
    EXPECT_SAME_DOUBLE(f.cooldown, 0.19996164767509744);
    ASSERT_EQ(sim.rocks().size(), 5u);
    EXPECT_SAME_DOUBLE(sim.rocks()[0].x, 168.2970040838302);
    EXPECT_SAME_DOUBLE(sim.rocks()[0].y, 72.95387028604033);
    EXPECT_SAME_DOUBLE(sim.rocks()[0].r, 22.86497212782804);
    EXPECT_EQ(sim.rocks()[0].shape, 1030416632);
    for (const WorldFighter& fighter : sim.fighters())
        EXPECT_DOUBLE_EQ(fighter.damageScale, 1.0);
}

// A side's scales add up to 6 however many fighters it has, so the one attacker hits with 6 and
// each of the eleven defenders with 6 / 11. Attackers come first in the list, which makes index 1
// the first defender.
TEST(WorldBattleSimTest, LoneFighterDealsTheSharedDamage) {
    const WorldGear bare = worldGearOf(std::nullopt, std::nullopt);
    const WorldBattleSim sim = WorldBattleSim::siege(bare, 1, bare, 100, 3);
    ASSERT_EQ(sim.fighters().size(), 12u);
    EXPECT_EQ(sim.fighters()[0].damageScale, 6.0);
    EXPECT_EQ(sim.fighters()[1].damageScale, 6.0 / 11);
    std::int64_t defenders = 0;
    for (std::size_t i = 1; i < sim.fighters().size(); ++i)
        defenders += sim.fighters()[i].soldiers;
    EXPECT_EQ(defenders, 100);
    EXPECT_EQ(sim.fighters()[1].soldiers, 10); // 100 / 11 rounded down, plus one for the first
}

TEST(WorldBattleSimTest, WholeFramesMakeTheStepSequenceIrrelevant) {
    WorldBattleSim atOnce = referenceBattle();
    atOnce.advanceTo(25);
    WorldBattleSim inSmallSteps = referenceBattle();
    // 0.01 s is not a multiple of the 1/120 s substep, so these calls would drift from the single
    // jump if a partial substep were ever taken. Multiplying, instead of adding 0.01 each time,
    // keeps rounding errors out of the target times.
    for (int i = 1; i <= 2500; ++i)
        inSmallSteps.advanceTo(i * 0.01);
    expectSameState(atOnce, inSmallSteps);
    EXPECT_TRUE(atOnce.finished());
}

TEST(WorldBattleSimTest, AdvancingToThePastDoesNothing) {
    WorldBattleSim sim = referenceBattle();
    sim.advanceTo(1);
    const WorldBattleSim before = sim;
    sim.advanceTo(0.5);
    // Asking for the time already reached must not run another substep either.
    sim.advanceTo(sim.elapsed());
    expectSameState(before, sim);
}

TEST(WorldBattleSimTest, AFullLengthBattleStopsAfter3001Substeps) {
    // Heavy armour and regeneration on both sides keep everyone standing to the cap.
    WorldGear tank = worldGearOf("halo", std::nullopt);
    tank.hat.armor = 99.9;
    WorldBattleSim sim = WorldBattleSim::siege(tank, 40, tank, 40, 11);
    sim.advanceTo(1000);
    ASSERT_EQ(sim.sidesLeft(), 2);
    // 3001 substeps of 1/120 s. The value is slightly below 3001 / 120 because rounding errors
    // pile up as the time is summed, so it has to be compared as it stands.
    EXPECT_SAME_DOUBLE(sim.elapsed(), 25.008333333332555);
    const WorldBattleSim capped = sim;
    sim.advanceTo(2000);
    expectSameState(capped, sim);
}

TEST(WorldBattleSimTest, OutcomeTiesFollowTheSoldierCounts) {
    const WorldGear bare = worldGearOf(std::nullopt, std::nullopt);
    // With nobody left standing, the larger side wins and the attacker wins a tie.
    for (auto [attackers, defenders, attackerWins] :
         {std::tuple{5, 5, true}, std::tuple{5, 6, false}, std::tuple{6, 5, true}}) {
        WorldBattleSim sim = WorldBattleSim::siege(bare, attackers, bare, defenders, 9);
        for (WorldFighter& f : sim.fighters())
            f.hp = 0;
        EXPECT_EQ(sim.sidesLeft(), 0);
        EXPECT_TRUE(sim.finished());
        EXPECT_EQ(sim.attackerWon(), attackerWins) << attackers << " vs " << defenders;
        // A wiped-out winner still keeps one soldier.
        EXPECT_EQ(sim.result(), (WorldBattleResult{attackerWins, 1}));
    }
}

TEST(WorldBattleSimTest, SurvivorsRoundTheStandingHealthAndStayWithinTheSide) {
    const WorldGear bare = worldGearOf(std::nullopt, std::nullopt);
    WorldBattleSim sim = WorldBattleSim::siege(bare, 4, bare, 4, 2);
    for (WorldFighter& f : sim.fighters())
        f.hp = f.side == 0 ? f.maxHp * 0.5 : 0;
    // Four fighters of one soldier at half health: 2.0 standing.
    EXPECT_EQ(sim.survivors(), (std::array<std::int64_t, 2>{2, 0}));
    // This fighter now counts for 3 soldiers and its three comrades for 1.5, which makes 4.5. The
    // limit is the side's 4 soldiers and not one soldier per fighter, since that would leave just
    // 2.5.
    sim.fighters()[0].hp = sim.fighters()[0].maxHp * 3;
    EXPECT_EQ(sim.survivors()[0], 4);
    EXPECT_EQ(sim.result(), (WorldBattleResult{true, 4}));
}

TEST(WorldBattleSimTest, SideWithoutSoldiersGivesAFinishedBattle) {
    const WorldGear bare = worldGearOf(std::nullopt, std::nullopt);
    // No fighting takes place: the battle is over from the start, so advancing leaves the clock at
    // 0 and the defender wins.
    WorldBattleSim sim = WorldBattleSim::siege(bare, 0, bare, 9, 5);
    EXPECT_EQ(sim.sidesLeft(), 1);
    sim.advanceTo(25);
    EXPECT_EQ(sim.elapsed(), 0.0);
    EXPECT_FALSE(sim.attackerWon());
}

// The distance is passed in separately, so the calls vary it without moving the fighters; the
// positions supply the direction, here straight along x at angle 0.
TEST(WorldBattleSimTest, StrikeReachCoversCloseRangeAndTheFacingCone) {
    const WorldGear bare = worldGearOf(std::nullopt, std::nullopt);
    const WorldBattleSim sim = WorldBattleSim::siege(bare, 1, bare, 1, 1);
    WorldFighter striker = sim.fighters()[0];
    WorldFighter other = sim.fighters()[1];
    striker.x = 100;
    striker.y = 100;
    striker.facing = 0;
    other.y = 100;
    other.x = 129; // touching: any facing
    // 3 radians points almost directly away from the target. It still hits at 29, but not at 30,
    // where facing begins to count. A margin of 6 stretches that close range, so 35 is treated
    // like 29.
    striker.facing = 3;
    EXPECT_TRUE(sim.canStrike(striker, other, 29, 0));
    EXPECT_FALSE(sim.canStrike(striker, other, 30, 0));
    EXPECT_TRUE(sim.canStrike(striker, other, 35, 6)); // the counter-strike's margin
    // At 31 the target is within reach but not touching. An angle of 0.9 is inside the cone and
    // 1.1 is outside.
    striker.facing = 0.9;
    EXPECT_TRUE(sim.canStrike(striker, other, 31, 0));
    striker.facing = 1.1;
    EXPECT_FALSE(sim.canStrike(striker, other, 31, 0));
    striker.facing = 0;
    EXPECT_FALSE(sim.canStrike(striker, other, 32.5, 0)); // beyond the bare reach of 32
}

// An unknown id is treated like a missing one and does not raise an error.
TEST(WorldGearTest, UnknownAndMissingIdsFallBackToTheBaseline) {
    EXPECT_EQ(worldGearOf(std::nullopt, std::nullopt), (WorldGear{HatStats{}, WeaponStats::baseline()}));
    EXPECT_EQ(worldGearOf("no_such_hat", "no_such_weapon"), (WorldGear{HatStats{}, WeaponStats::baseline()}));
    const WorldGear gear = worldGearOf("fedora", "war_hammer");
    EXPECT_EQ(gear.hat.armor, 0.75);
    EXPECT_EQ(gear.weapon, (WeaponStats{11, 2, 2}));
}

} // namespace
} // namespace belmiq
