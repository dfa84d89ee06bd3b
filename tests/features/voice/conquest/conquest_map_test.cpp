#include "features/voice/games/conquest/engine/conquest_map.h"
#include "tests/features/voice/conquest/conquest_fixture.h"

#include <cmath>
#include <gtest/gtest.h>
#include <set>

namespace belmiq {
namespace {

using conquest_test::boardOf;

// n cities round a circle of radius 12 cells, each joined to the `reach` next ones.
ConquestMap::Ptr circleBoard(int n, int reach) {
    std::vector<std::pair<int, int>> cells;
    std::vector<std::pair<int, int>> roads;
    for (int i = 0; i < n; ++i) {
        const double angle = 6.283185307179586 * i / n;
        cells.emplace_back(int(std::lround(18 + 12 * std::cos(angle))),
                           int(std::lround(18 + 12 * std::sin(angle))));
        for (int k = 1; k <= reach; ++k)
            roads.emplace_back(i, (i + k) % n);
    }
    return boardOf(cells, roads);
}

TEST(ConquestMapTest, CityCountAndSizeFollowThePlayers) {
    const std::vector<std::pair<int, int>> counts = {{0, 12}, {1, 12}, {4, 12}, {5, 15}, {6, 18}, {20, 18}};
    for (auto [players, cities] : counts)
        EXPECT_EQ(ConquestMap::cityCountFor(players), cities) << players << " players";
    const std::vector<std::tuple<int, int, int>> sizes = {
        {12, 30, 19}, {13, 32, 20}, {15, 34, 21}, {18, 37, 23}};
    for (auto [cities, w, h] : sizes)
        EXPECT_EQ(ConquestMap::sizeFor(cities), std::pair(w, h)) << cities << " cities";
}

TEST(ConquestMapTest, RingsAreCutWhereTwoRoadsSplitTheNet) {
    // A plain ring of 12 falls into halves of 6 when two roads go.
    EXPECT_FALSE(circleBoard(12, 1)->wellJoined());
    // Joining each city to its three next ones leaves no cut of two roads.
    EXPECT_TRUE(circleBoard(12, 3)->wellJoined());

    // A city hanging on one road is a part of one, below every threshold.
    std::vector<std::pair<int, int>> cells;
    std::vector<std::pair<int, int>> roads;
    for (int i = 0; i < 12; ++i) {
        const double angle = 6.283185307179586 * i / 12;
        cells.emplace_back(int(std::lround(18 + 12 * std::cos(angle))),
                           int(std::lround(18 + 12 * std::sin(angle))));
        for (int k = 1; k <= 3; ++k)
            roads.emplace_back(i, (i + k) % 12);
    }
    cells.emplace_back(18, 18);
    roads.emplace_back(12, 0);
    EXPECT_TRUE(boardOf(cells, roads)->wellJoined());

    // Two rings of 6 joined by two roads split into 6 and 6 (threshold 3).
    std::vector<std::pair<int, int>> twin;
    std::vector<std::pair<int, int>> twinRoads;
    for (int i = 0; i < 12; ++i) {
        twin.emplace_back(i < 6 ? 2 + i * 2 : 22 + (i - 6) * 2, i % 2 ? 6 : 2);
        const int base = i < 6 ? 0 : 6;
        for (int k = 1; k <= 2; ++k)
            twinRoads.emplace_back(i, base + (i - base + k) % 6);
    }
    twinRoads.emplace_back(5, 6);
    twinRoads.emplace_back(4, 7);
    EXPECT_FALSE(boardOf(twin, twinRoads)->wellJoined());
}

TEST(ConquestMapTest, RoadsDistancesAndSpreadingCapitals) {
    const auto map = boardOf({{0, 0}, {9, 0}, {9, 12}, {30, 30}}, {{0, 1}, {1, 2}});
    EXPECT_EQ(map->links(), (std::vector<std::vector<int>>{{1}, {0, 2}, {1}, {}}));
    EXPECT_EQ(map->roadIndex(1, 2), 1);
    EXPECT_EQ(map->roadIndex(2, 1), 1);
    EXPECT_EQ(map->roadIndex(0, 2), -1);
    EXPECT_DOUBLE_EQ(map->distance(0, 1), 90);

    for (double d : map->roadDistances({}))
        EXPECT_TRUE(std::isinf(d));
    const std::vector<double> fromBothEnds = map->roadDistances({0, 2});
    EXPECT_EQ(fromBothEnds[0], 0);
    EXPECT_EQ(fromBothEnds[1], 90);
    EXPECT_EQ(fromBothEnds[2], 0);
    EXPECT_TRUE(std::isinf(fromBothEnds[3]));

    BoardRandom random(3);
    EXPECT_TRUE(map->spreadOut(0, random).empty());
    const std::vector<int> all = map->spreadOut(9, random);
    ASSERT_EQ(all.size(), 4u);
    EXPECT_EQ(std::set<int>(all.begin(), all.end()).size(), 4u);
    // The city no road reaches is farther than any reachable one and comes next; from it
    // every other city is out of reach, so the lowest index follows.
    EXPECT_EQ(all[1], all[0] == 3 ? 0 : 3);
}

TEST(ConquestMapTest, PeersRebuildTheSameMapAndTheCacheKeepsFour) {
    ConquestMap::clearCache();
    const auto built = ConquestMap::build(424242, 12);
    const auto again = ConquestMap::build(424242, 12);
    EXPECT_EQ(built->xs(), again->xs());
    EXPECT_EQ(built->ys(), again->ys());
    EXPECT_EQ(built->roads(), again->roads());
    EXPECT_EQ(built->links(), again->links());
    EXPECT_GT(built->length(), 0);

    const auto first = ConquestMap::of(1, 12);
    EXPECT_EQ(ConquestMap::of(1, 12), first);
    for (int seed = 2; seed <= 5; ++seed)
        ConquestMap::of(seed, 12);
    EXPECT_FALSE(ConquestMap::isCached(1, 12));
    // Reading seed 2 makes it the newest, so rebuilding seed 1 evicts seed 3.
    ConquestMap::of(2, 12);
    const auto rebuilt = ConquestMap::of(1, 12);
    EXPECT_NE(rebuilt, first);
    EXPECT_EQ(rebuilt->xs(), first->xs());
    EXPECT_TRUE(ConquestMap::isCached(2, 12));
    EXPECT_FALSE(ConquestMap::isCached(3, 12));
}

TEST(ConquestMapTest, GenerationTakesTheFirstQualifyingTryElseTheFullest) {
    ConquestMap::clearCache();
    for (int players : {2, 6}) {
        const int n = ConquestMap::cityCountFor(players);
        // Replays the host's draws: each try's seed is the next 31-bit value of its generator.
        BoardRandom replay(std::uint64_t(players) * 97);
        std::int64_t expected = -1;
        int fullest = -1;
        for (int attempt = 0; attempt < 16 && expected < 0; ++attempt) {
            const auto seed = std::int64_t(replay.nextDouble() * 2147483648.0);
            const auto tried = ConquestMap::build(seed, n);
            if (tried->length() == n && tried->wellJoined())
                expected = seed;
            else
                fullest = std::max(fullest, tried->length());
        }
        BoardRandom random(std::uint64_t(players) * 97);
        const auto map = ConquestMap::generate(players, random);
        EXPECT_TRUE(ConquestMap::isCached(map->seed(), n));
        if (expected >= 0) {
            EXPECT_EQ(map->seed(), expected);
            EXPECT_EQ(map->length(), n);
            EXPECT_TRUE(map->wellJoined());
        } else {
            EXPECT_EQ(map->length(), fullest);
        }
    }
}

} // namespace
} // namespace belmiq
