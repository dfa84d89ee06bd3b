/*
 * Checks the marble board's geometry and physics, the seeded drop paths that end in its slots, and
 * the slot effects that change a number. Marbles go from volley to stepAll, which moves the bodies
 * in place and hands back those that landed during the call; both draw on the same random source.
 * Drop paths need no such loop: a slot, a seed and a start x give a finished list of points, which
 * is then sampled by time. The slot effects are tested apart from the physics, as a table of cases
 * and a label round trip.
 */
#include "features/voice/games/marble_world/engine/marble_kingdom_board.h"
#include "features/voice/games/marble_world/engine/world_drop_path.h"
#include "features/voice/games/marble_world/engine/world_slot.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace belmiq {
namespace {

// Nine slots, 0 to 8, span x from 0 to 640. Positions outside are pulled to an end slot, and x =
// 640 itself belongs to slot 8, not to a tenth one. insideSlot keeps a marble 12 away from the
// ends of the board: 3 becomes 12 in slot 0, and 640 becomes 628 in slot 8.
TEST(MarbleBoardTest, SlotGeometryClampsToTheBoard) {
    EXPECT_EQ(MarbleBoard::slotAt(-5), 0);
    EXPECT_EQ(MarbleBoard::slotAt(640), 8);
    EXPECT_EQ(MarbleBoard::slotAt(700), 8);
    EXPECT_EQ(MarbleBoard::slotAt(MarbleBoard::kSlotWidth * 4 + 1), 4);
    EXPECT_EQ(MarbleBoard::insideSlot(0, 3), 12);
    EXPECT_EQ(MarbleBoard::insideSlot(8, 640), 628);
    EXPECT_DOUBLE_EQ(MarbleBoard::slotCentre(4), 320);
}

TEST(MarbleBoardTest, VolleySpacesMarblesAroundTheCentre) {
    BoardRandom random(5);
    const std::vector<MarbleBody> one = MarbleBoard::volley({"solo"}, random);
    ASSERT_EQ(one.size(), 1u);
    // A lone marble has no neighbours to be spaced from, so it starts at the centre, 320, give or
    // take a random jitter of up to 2.
    EXPECT_GE(one[0].x, 318);
    EXPECT_LT(one[0].x, 322);
    EXPECT_EQ(one[0].y, 44);
    EXPECT_EQ(one[0].vy, 0);

    std::vector<std::string> owners;
    for (int i = 0; i < 40; ++i)
        owners.push_back("p" + std::to_string(i));
    const std::vector<MarbleBody> many = MarbleBoard::volley(owners, random);
    ASSERT_EQ(many.size(), 40u);
    // Counting distinct owners proves that nobody is lost or doubled, without fixing which marble
    // belongs to whom.
    std::set<std::string> seen;
    for (std::size_t i = 0; i < many.size(); ++i) {
        seen.insert(many[i].owner);
        // Odd marbles start 12 higher than even ones, so neighbours are not side by side.
        EXPECT_EQ(many[i].y, i % 2 == 1 ? 32 : 44);
        // Indices 0 to 39 have their middle at 19.5, which keeps the row symmetric about 320:
        // marble 0 sits near 31.4 and marble 39 near 608.6. The tolerance of 2 below leaves room
        // for the jitter.
        const double slotX = (double(i) - 19.5) * 14.8 + 320;
        EXPECT_NEAR(many[i].x, slotX, 2.0) << i;
        EXPECT_TRUE(many[i].dir == 1 || many[i].dir == -1);
    }
    EXPECT_EQ(seen.size(), 40u);
}

TEST(MarbleBoardTest, StepClampsTheTimeAndSplitsItIntoSmallSubsteps) {
    BoardRandom random(1);
    std::vector<MarbleBody> bodies = {MarbleBody("a", 320, 44, 0, 0, 1)};
    MarbleBoard::stepAll(bodies, nullptr, random, 0.2);
    // 12 substeps of 1/240 s of gravity: the clamped 0.05 s, in free fall above the pegs.
    const double h = 0.05 / 12;
    double vy = 0;
    double y = 44;
    // Velocity is updated before position, and that order shows in the result: the marble falls
    // 1.21875 this way, while moving it first would give 1.03125.
    for (int i = 0; i < 12; ++i) {
        vy = vy + 900 * h;
        y = y + vy * h;
    }
    EXPECT_DOUBLE_EQ(bodies[0].vy, vy);
    EXPECT_DOUBLE_EQ(bodies[0].y, y);

    std::vector<MarbleBody> still = {MarbleBody("b", 320, 44, 0, 0, 1)};
    MarbleBoard::stepAll(still, nullptr, random, 0);
    EXPECT_EQ(still[0].vy, 0);
    EXPECT_EQ(still[0].y, 44);
}

// A marble exactly on a peg centre has no direction to be pushed in, so the random source picks
// one. The push is 15.5 along x, from 32 to 16.5 or 47.5, and leaves y alone. It happens even with
// a time step of 0, so contacts are resolved without any motion.
TEST(MarbleBoardTest, AMarbleOnAPegCentreFallsToARandomSide) {
    std::set<double> sides;
    // Sixteen seeds are enough for both sides to turn up; a single seed would show one of them.
    for (std::uint64_t seed = 0; seed < 16; ++seed) {
        BoardRandom random(seed);
        std::vector<MarbleBody> bodies = {MarbleBody("a", 32, 96, 0, 0, 1)};
        MarbleBoard::stepAll(bodies, nullptr, random, 0);
        EXPECT_EQ(bodies[0].y, 96);
        sides.insert(bodies[0].x);
    }
    EXPECT_EQ(sides, (std::set<double>{16.5, 47.5}));
}

TEST(MarbleBoardTest, LandedMarblesAreReportedOnceAndThenFrozen) {
    BoardRandom random(3);
    std::vector<MarbleBody> bodies = MarbleBoard::volley({"a", "b", "c", "d"}, random);
    // A multiset keeps repeated owners, so a marble reported twice would spoil the comparison
    // after the loop.
    std::multiset<std::string> landed;
    // Ten seconds of frames at 60 per second is the upper limit, so a marble that never lands ends
    // in a failed comparison and not in an endless loop.
    for (int frame = 0; frame < 60 * 10 && landed.size() < bodies.size(); ++frame) {
        for (MarbleBody* body : MarbleBoard::stepAll(bodies, [](const std::string&) { return 2.0; }, random, 1.0 / 60)) {
            landed.insert(body->owner);
            ASSERT_TRUE(body->slot);
            EXPECT_EQ(body->y, MarbleBoard::kFloor);
        }
    }
    EXPECT_EQ(landed, (std::multiset<std::string>{"a", "b", "c", "d"}));
    const std::vector<MarbleBody> frozen = bodies;
    // With all four landed, a further step has nothing to report and must not move anything.
    EXPECT_TRUE(MarbleBoard::stepAll(bodies, nullptr, random, 0.05).empty());
    for (std::size_t i = 0; i < bodies.size(); ++i) {
        EXPECT_EQ(bodies[i].x, frozen[i].x);
        EXPECT_EQ(bodies[i].slot, frozen[i].slot);
    }
}

class DropPathTest : public ::testing::TestWithParam<int> {};

TEST_P(DropPathTest, EveryPathLandsInItsSlot) {
    const int slot = GetParam();
    for (std::int64_t seed = 0; seed < 12; ++seed) {
        // 7919 leaves 8 when divided by 9, so seeds 0 to 8 go through all nine start positions
        // from 284 to 356, in steps of 9. Seed 0 gives 320 - 36 = 284 and seed 1 gives 356.
        const double startX = 320 + double((seed * 7919) % 9 - 4) * 9;
        const WorldDropPath path = WorldDropPath::to(slot, 1765000000000 + seed * 7919, startX);
        ASSERT_GE(path.points().size(), 2u);
        // Points are 1/60 s apart, so this bound holds a path to about six seconds.
        EXPECT_LE(path.points().size(), 362u);
        EXPECT_EQ(MarbleBoard::slotAt(path.points().back().x), slot) << "seed " << seed;
        EXPECT_EQ(path.points().back().y, MarbleBoard::kFloor) << "seed " << seed;
        EXPECT_NEAR(path.points().front().x, startX, 2.0);
    }
}

INSTANTIATE_TEST_SUITE_P(Slots, DropPathTest, ::testing::Range(0, 9),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return "Slot" + std::to_string(info.param);
                         });

TEST(WorldDropPathTest, SameSeedGivesTheSamePath) {
    EXPECT_EQ(WorldDropPath::to(2, 99, 320).points(), WorldDropPath::to(2, 99, 320).points());
}

// Slot 12 does not exist, so the path ends at the centre of slot 8, the nearest one.
TEST(WorldDropPathTest, ASlotOffTheBoardIsShearedOntoTheNearestEnd) {
    const WorldDropPath path = WorldDropPath::to(12, 7, 320);
    EXPECT_DOUBLE_EQ(path.points().back().x, MarbleBoard::slotCentre(8));
    EXPECT_EQ(path.points().front().x, WorldDropPath::to(12, 7, 320).points().front().x);
}

TEST(WorldDropPathTest, SamplesAreInterpolatedBetweenFrames) {
    const WorldDropPath path = WorldDropPath::to(4, 11, 320);
    const std::vector<BoardPoint>& p = path.points();
    // Times before the start or after the end are held at the first or last point, with no
    // extrapolation.
    EXPECT_EQ(path.at(-1), p.front());
    EXPECT_EQ(path.at(0), p.front());
    EXPECT_EQ(path.at(100), p.back());
    // Half of a 1/60 s frame, hence the midpoint of the first two points.
    const BoardPoint half = path.at(1.0 / 120);
    EXPECT_DOUBLE_EQ(half.x, (p[0].x + p[1].x) / 2);
    EXPECT_DOUBLE_EQ(half.y, (p[0].y + p[1].y) / 2);
}

TEST(WorldDropPathTest, SeedsCountWholeMillisecondsAlsoBefore1970) {
    using namespace std::chrono;
    // 1,500,999 microseconds are 1500 whole milliseconds; the rest is dropped. The second argument
    // adds 7919 per unit.
    const system_clock::time_point after(microseconds(1'500'999));
    EXPECT_EQ(WorldDropPath::seedFor(after, 2), 1500 + 2 * 7919);
    // -1.5 ms must round down to -2. Plain integer division would round towards zero and give -1.
    const system_clock::time_point before(microseconds(-1'500));
    EXPECT_EQ(WorldDropPath::seedFor(before, 0), -2);
}

struct SlotCase {
    std::string name;
    std::int64_t n;
    WorldSlot slot;
    std::int64_t expected;
};

class WorldApplySlotTest : public ::testing::TestWithParam<SlotCase> {};

TEST_P(WorldApplySlotTest, AppliesTheEffectWithinBounds) {
    EXPECT_EQ(worldApplySlot(GetParam().n, GetParam().slot), GetParam().expected);
}

// Results stay within 1 and 400, and divisions round down. An input below 1 counts as 1 before the
// effect, which is why 0 doubled gives 2. The upper limit applies to the result and not to the
// input: cutting INT64_MAX to 400 first would make its quarter 100, not 400. Quadrupling INT64_MAX
// must reach 400 without overflowing on the way.
INSTANTIATE_TEST_SUITE_P(Effects, WorldApplySlotTest,
                         ::testing::Values(SlotCase{"ZeroDoubled", 0, WorldSlot::double_, 2},
                                           SlotCase{"OneHalved", 1, WorldSlot::halve, 1},
                                           SlotCase{"SevenHalved", 7, WorldSlot::halve, 3},
                                           SlotCase{"ThreeQuartered", 3, WorldSlot::quarter, 1},
                                           SlotCase{"QuadrupleCapped", 150, WorldSlot::quadruple, 400},
                                           SlotCase{"PlusThreeCapped", 399, WorldSlot::plusThree, 400},
                                           SlotCase{"Same", 5, WorldSlot::same, 5},
                                           SlotCase{"PlusTwo", 5, WorldSlot::plusTwo, 7},
                                           SlotCase{"HugeQuadrupled", INT64_MAX, WorldSlot::quadruple, 400},
                                           SlotCase{"HugeQuartered", INT64_MAX, WorldSlot::quarter, 400},
                                           SlotCase{"NegativeHalved", -50, WorldSlot::halve, 1}),
                         [](const ::testing::TestParamInfo<SlotCase>& info) { return info.param.name; });

// Labels are matched exactly, including case: "x2" is known, "X2" is not. An unknown label gives
// nullopt, not a default effect.
TEST(WorldSlotTest, LabelsRoundTripExactly) {
    for (WorldSlot slot : {WorldSlot::double_, WorldSlot::halve, WorldSlot::quarter, WorldSlot::same,
                           WorldSlot::quadruple, WorldSlot::plusTwo, WorldSlot::plusThree})
        EXPECT_EQ(worldSlotFromLabel(worldSlotLabel(slot)), slot);
    EXPECT_EQ(worldSlotLabel(WorldSlot::double_), "x2");
    EXPECT_EQ(worldSlotFromLabel("x3"), std::nullopt);
    EXPECT_EQ(worldSlotFromLabel("X2"), std::nullopt);
    EXPECT_EQ(worldSlotFromLabel(""), std::nullopt);
}

} // namespace
} // namespace belmiq
