/*
 * Checks the seeded random generator, the cell hash and the battle's own sine, cosine and
 * arctangent. Battles and maps are rebuilt from a seed, so most results are compared bit for bit
 * and not within a tolerance. Many tests run two generators from the same seed side by side: one
 * supplies the raw 64-bit draws, and the other must turn the same draws into integers or doubles.
 */
#include "features/voice/games/marble_world/engine/world_rand.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <string>

namespace belmiq {
namespace {

std::uint64_t randTestBits(double value) { return std::bit_cast<std::uint64_t>(value); }
double randTestDouble(std::uint64_t bits) { return std::bit_cast<double>(bits); }

// These are the first outputs of the SplitMix64 generator for seed 0.
TEST(WorldRandTest, SeedZeroGivesTheReferenceStream) {
    WorldRand rand(0);
    EXPECT_EQ(rand.next64(), 0xE220A8397B1DCDAFull);
    EXPECT_EQ(rand.next64(), 0x6E789E6AA1B965F4ull);
    EXPECT_EQ(rand.next64(), 0x06C45D188009454Full);
}

// The upper half of the state is the seed divided by 2^32, rounded towards zero, and the lower
// half is the seed's low 32 bits. For -1 the quotient is 0, so the state is 0x00000000FFFFFFFF and
// not all ones. For -0x100000001 the quotient is -1, where a right shift would give -2. A plain
// cast agrees for the two non-negative seeds but not for all the negative ones.
TEST(WorldRandTest, ASeedIsSplitIntoItsTruncatedQuotientAndItsLowBits) {
    const struct {
        std::int64_t seed;
        std::uint64_t state;
    } cases[] = {
        {0, 0},
        {0x123456789, 0x123456789},
        {-1, 0x00000000FFFFFFFFull},
        {-0x100000000, 0xFFFFFFFF00000000ull},
        {-0x100000001, 0xFFFFFFFFFFFFFFFFull},
        {-0x123456789, 0xFFFFFFFFDCBA9877ull},
        {INT64_MIN, 0x8000000000000000ull},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WorldRand(c.seed).state(), c.state) << c.seed;
}

TEST(WorldRandTest, NextIntBelowTwoDrawsNothing) {
    WorldRand probe(42);
    WorldRand reference(42);
    EXPECT_EQ(probe.nextInt(1), 0);
    EXPECT_EQ(probe.nextInt(0), 0);
    EXPECT_EQ(probe.nextInt(-5), 0);
    // Had one of the calls above used up a draw, the two streams would now differ. Code that picks
    // from a single option therefore does not shift the later draws.
    EXPECT_EQ(probe.next64(), reference.next64());
}

TEST(WorldRandTest, NextIntIsTheUnsignedRemainder) {
    // Find draws with the top bit set: there the signed remainder would differ.
    WorldRand draws(7);
    WorldRand rand(7);
    int highDraws = 0;
    for (int i = 0; i < 64; ++i) {
        // Both generators take exactly one draw per round, which keeps them in step.
        const std::uint64_t z = draws.next64();
        const std::int64_t got = rand.nextInt(3);
        EXPECT_EQ(got, std::int64_t(z % 3));
        if (z >> 63) {
            ++highDraws;
            EXPECT_GE(got, 0);
        }
    }
    // Makes sure the loop met at least one draw with the top bit set; without one it would prove
    // nothing about signedness.
    EXPECT_GT(highDraws, 0);
}

TEST(WorldRandTest, NextDoubleIsTheTop53BitsOfADraw) {
    WorldRand draws(0);
    WorldRand rand(0);
    for (int i = 0; i < 8; ++i) {
        const double got = rand.nextDouble();
        // The divisor is 2^53, so the largest result is (2^53 - 1) / 2^53 and 1.0 is never
        // reached.
        EXPECT_EQ(randTestBits(got), randTestBits(double(draws.next64() >> 11) / 9007199254740992.0));
        EXPECT_GE(got, 0.0);
        EXPECT_LT(got, 1.0);
    }
}

TEST(WorldRandTest, HashIsPureAndMatchesTheReference) {
    EXPECT_EQ(randTestBits(worldHash2(1, 2, 3)), randTestBits(0.9430377970810206));
    EXPECT_EQ(worldHash2(1, 2, 3), worldHash2(1, 2, 3));
    // The order of the arguments matters, so mirrored cells do not share a value.
    EXPECT_NE(worldHash2(1, 2, 3), worldHash2(3, 2, 1));
}

struct TrigVector {
    std::string name;
    double got;
    double expected;
};

class BattleTrigTest : public ::testing::TestWithParam<TrigVector> {};

// An ordinary comparison would accept 0.0 for -0.0, and several vectors exist to tell those two
// apart.
TEST_P(BattleTrigTest, MatchesBitForBit) {
    EXPECT_EQ(randTestBits(GetParam().got), randTestBits(GetParam().expected))
        << GetParam().got << " vs " << GetParam().expected;
}

using namespace battle_constants;

// The sine of pi is not 0, because the double nearest to pi is slightly off; the result is about
// 1.2e-16 and is given as bits. The arctangent must respect the sign of zero: with x = -1, a y of
// 0.0 gives pi and a y of -0.0 gives -pi. For (-1, -1) the result is -3/4 of pi.
INSTANTIATE_TEST_SUITE_P(
    Vectors, BattleTrigTest,
    ::testing::Values(TrigVector{"CosPi", battleCos(pi), -1.0}, TrigVector{"CosTwoPi", battleCos(twoPi), 1.0},
                      TrigVector{"SinPi", battleSin(pi), randTestDouble(0x3CA1A62633145C00ull)},
                      TrigVector{"SinOne", battleSin(1), 0.8414709848078965},
                      TrigVector{"CosOne", battleCos(1), 0.5403023058681398},
                      TrigVector{"SinMinusZero", battleSin(-0.0), -0.0},
                      TrigVector{"SinPlusZero", battleSin(0.0), 0.0},
                      TrigVector{"CosMinusZero", battleCos(-0.0), 1.0},
                      TrigVector{"SinIsOdd", battleSin(-1), -0.8414709848078965},
                      TrigVector{"Atan2PlusZeroMinusOne", battleAtan2(0.0, -1), pi},
                      TrigVector{"Atan2MinusZeroMinusOne", battleAtan2(-0.0, -1), -pi},
                      TrigVector{"Atan2Zeros", battleAtan2(0.0, 0.0), 0.0},
                      TrigVector{"Atan2MinusZeroPlusZero", battleAtan2(-0.0, 0.0), -0.0},
                      TrigVector{"Atan2PlusZeroMinusZero", battleAtan2(0.0, -0.0), pi},
                      TrigVector{"Atan2HalfZero", battleAtan2(0.5, 0), halfPi},
                      TrigVector{"Atan2MinusHalfZero", battleAtan2(-0.5, 0), -halfPi},
                      TrigVector{"Atan2MinusOneMinusOne", battleAtan2(-1, -1),
                                 randTestDouble(0xC002D97C7F3321D2ull)},
                      TrigVector{"Atan2OneTwo", battleAtan2(1, 2), 0.4636476090008061},
                      TrigVector{"Atan2OneOne", battleAtan2(1, 1), quarterPi}),
    [](const ::testing::TestParamInfo<TrigVector>& info) { return info.param.name; });

// Doubling or halving changes just the exponent, so the first four share their lower digits;
// threePi has digits of its own.
TEST(BattleTrigConstantsTest, PlainConstantsHaveTheirBits) {
    EXPECT_EQ(randTestBits(pi), 0x400921FB54442D18ull);
    EXPECT_EQ(randTestBits(halfPi), 0x3FF921FB54442D18ull);
    EXPECT_EQ(randTestBits(quarterPi), 0x3FE921FB54442D18ull);
    EXPECT_EQ(randTestBits(twoPi), 0x401921FB54442D18ull);
    EXPECT_EQ(randTestBits(threePi), 0x4022D97C7F3321D2ull);
}

TEST(BattleTrigTest, StaysCloseToTheTrueFunctionsOverTheBattleRange) {
    // 0.0625 is a power of two, so the sum stays exact and the loop meets both 0 and 8 precisely.
    for (double x = -8; x <= 8; x += 0.0625) {
        EXPECT_NEAR(battleSin(x), std::sin(x), 1e-15) << x;
        EXPECT_NEAR(battleCos(x), std::cos(x), 1e-15) << x;
        // This call sweeps the right half of the plane and the next one the lower half, including
        // x = 0.
        EXPECT_NEAR(battleAtan2(x, 1.5), std::atan2(x, 1.5), 1e-15) << x;
        EXPECT_NEAR(battleAtan2(-1.5, x), std::atan2(-1.5, x), 1e-15) << x;
    }
}

} // namespace
} // namespace belmiq
