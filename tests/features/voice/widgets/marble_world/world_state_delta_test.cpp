/*
 * Checks how WorldState::apply folds a JSON delta into a state: the version decides whether it
 * counts, then cities, players, clans and armies each follow their own rule. Every test starts
 * from the same version 7 state, so 8 is the first version that changes anything, and further
 * deltas in a test must go up by one.
 */
#include "features/voice/widgets/marble_world/marble_world_models.h"

#include <gtest/gtest.h>

namespace belmiq {
namespace {

WorldState deltaTestState() {
    std::vector<WorldCityState> cities(5, WorldCityState{-1, 2, false, false});
    std::vector<WorldPlayer> players = {WorldPlayer::placeholder(0), WorldPlayer::placeholder(1),
                                        WorldPlayer::placeholder(2)};
    WorldState state(7, std::move(players), std::move(cities), {WorldArmy::fromJson({{"id", 1}})},
                     {WorldClan::fromJson({{"serverId", "s1"}})});
    // The number is never read: a non-null pointer is enough to tell a kept cache from a dropped
    // one.
    state.shadeCache = std::make_shared<int>(1);
    return state;
}

TEST(WorldStateDeltaTest, OnlyTheNextVersionIsApplied) {
    WorldState state = deltaTestState();
    const Json change = {{"cities", Json::array({{3, 1, 12, 0}})}};
    // The current version and an older one both return true while changing nothing.
    for (int stale : {7, 5}) {
        Json delta = change;
        delta["v"] = stale;
        EXPECT_TRUE(state.apply(delta));
        EXPECT_EQ(state.v, 7);
        EXPECT_EQ(state.cities[3].owner, -1);
    }
    // 9 skips 8, so apply returns false and leaves the state at 7, which lets version 8 still go
    // in below.
    Json gap = change;
    gap["v"] = 9;
    EXPECT_FALSE(state.apply(gap));
    EXPECT_EQ(state.v, 7);
    EXPECT_EQ(state.cities[3].owner, -1);

    Json next = change;
    next["v"] = 8;
    EXPECT_TRUE(state.apply(next));
    EXPECT_EQ(state.v, 8);
    EXPECT_EQ(state.cities[3], (WorldCityState{1, 12, false, false}));
    EXPECT_TRUE(state.apply(Json::object())); // no version reads as 0: stale
    EXPECT_EQ(state.v, 8);
}

TEST(WorldStateDeltaTest, CityEntriesNeedFourItemsAndAnIndexInRange) {
    WorldState state = deltaTestState();
    // Bad entries are skipped one by one: the last entry still lands after a short one, two
    // indexes outside 0 to 4 and a string.
    EXPECT_TRUE(state.apply({{"v", 8},
                             {"cities", Json::array({{3, 1, 12, 0, 1}, {2, 1, 12}, {40, 1, 12, 0}, {-1, 1, 1, 1},
                                                     "junk", {0, 2, 3.9, 1}})}}));
    // The optional fifth item sets the last flag, the fourth the one before it.
    EXPECT_EQ(state.cities[3], (WorldCityState{1, 12, false, true}));
    EXPECT_EQ(state.cities[2], (WorldCityState{-1, 2, false, false}));
    // 3.9 is cut to 3, not rounded to 4.
    EXPECT_EQ(state.cities[0], (WorldCityState{2, 3, true, false}));
    EXPECT_EQ(state.cities.size(), 5u);
}

TEST(WorldStateDeltaTest, PlayersArePutAtTheirIndexAndDropTheShadeCache) {
    WorldState state = deltaTestState();
    // Index 5 on three players fills 3 and 4 with placeholders; the bare 3 is skipped.
    EXPECT_TRUE(state.apply({{"v", 8}, {"players", Json::array({{{"i", 5}, {"name", "Ada"}}, 3})}}));
    ASSERT_EQ(state.players.size(), 6u);
    EXPECT_EQ(state.players[3].status, "left");
    EXPECT_EQ(state.players[4].i, 4);
    EXPECT_EQ(state.players[5].name, "Ada");
    EXPECT_EQ(state.shadeCache, nullptr);

    state.shadeCache = std::make_shared<int>(2);
    EXPECT_TRUE(state.apply({{"v", 9}, {"players", Json::array({{{"i", -1}}, {{"i", kMaxWorldPlayers}}})}}));
    EXPECT_EQ(state.players.size(), 6u); // out-of-range indexes are dropped, not filled up to
    // The list's presence drops the cache, even when no player in it was stored.
    EXPECT_EQ(state.shadeCache, nullptr);

    state.shadeCache = std::make_shared<int>(3);
    EXPECT_TRUE(state.apply({{"v", 10}}));
    EXPECT_NE(state.shadeCache, nullptr);
}

TEST(WorldStateDeltaTest, AnEmptyClanListKeepsTheClansAndAnEmptyArmyListClearsTheArmies) {
    WorldState state = deltaTestState();
    EXPECT_TRUE(state.apply({{"v", 8}, {"clans", Json::array()}, {"armies", Json::array()}}));
    EXPECT_EQ(state.clans.size(), 1u);
    EXPECT_TRUE(state.armies.empty());

    // A list with entries replaces the old one instead of merging, so s1 is gone.
    EXPECT_TRUE(state.apply({{"v", 9},
                             {"clans", Json::array({{{"serverId", "s2"}}, "junk", {{"serverId", "s3"}}})},
                             {"armies", Json::array({{{"id", 4}}})}}));
    ASSERT_EQ(state.clans.size(), 2u);
    EXPECT_NE(state.clan("s3"), nullptr);
    EXPECT_EQ(state.clan("s1"), nullptr);
    ASSERT_EQ(state.armies.size(), 1u);

    EXPECT_TRUE(state.apply({{"v", 10}}));
    EXPECT_EQ(state.clans.size(), 2u);
    EXPECT_EQ(state.armies.size(), 1u);
}

} // namespace
} // namespace belmiq
