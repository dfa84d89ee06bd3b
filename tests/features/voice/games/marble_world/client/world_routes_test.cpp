/*
 * Checks which cities can be reached, attacked or used as a start on a map of five cities small
 * enough to add up by hand. The fixture holds the map, the state and the user, and routes() builds
 * a new WorldRoutes from them at each call. A test can therefore change one of the three and see
 * the effect in its next call.
 */
#include "features/voice/games/marble_world/client/world_routes.h"

#include <gtest/gtest.h>

namespace belmiq {
namespace {

using Cities = WorldRoutes::Cities;

// A (own, 0), B and C (a clan mate's, 1 and 2), N (neutral, 3), E (another clan's, 4).
// Roads: A-B 3, B-C 4, A-C 8, C-N 2, B-E 5.
class WorldRoutesTest : public ::testing::Test {
protected:
    WorldRoutesTest() {
        std::vector<WorldCity> cities;
        // A city's number is also its index in the state's list of cities, so both lists must keep
        // the same order.
        for (int i = 0; i < 5; ++i)
            cities.push_back({i, 0, "c" + std::to_string(i)});
        map = std::make_shared<WorldMap>(5, 1, std::vector<std::uint8_t>(5, 3), std::vector<WorldRiver>{}, cities,
                                         std::vector<WorldRoad>{{0, 1, 3, false}, {1, 2, 4, false}, {0, 2, 8, false},
                                                                {2, 3, 2, false}, {1, 4, 5, false}});
        std::vector<WorldPlayer> players(3);
        const char* clans[] = {"s1", "s1", "s2"};
        for (int i = 0; i < 3; ++i) {
            players[i].i = i;
            players[i].clanServerId = QString::fromLatin1(clans[i]);
        }
        // Each pair is the owner's index and the garrison, with -1 for a city that nobody owns.
        state = std::make_shared<WorldState>(
            1, players, std::vector<WorldCityState>{{0, 5}, {1, 3}, {1, 3}, {-1, 2}, {2, 4}},
            std::vector<WorldArmy>{}, std::vector<WorldClan>{});
        me.joined = true;
        me.index = 0;
        me.clanServerId = QStringLiteral("s1");
        me.number = 4;
    }

    // It gets plain pointers, so the fixture must keep the state and the map alive while the
    // result is in use.
    WorldRoutes routes(bool canAct = true) const { return WorldRoutes(state.get(), map.get(), me, canAct); }

    std::shared_ptr<WorldMap> map;
    std::shared_ptr<WorldState> state;
    WorldMe me;
};

TEST_F(WorldRoutesTest, AMoveTakesTheShortestFriendlyWayAndStopsAtABesiegedCity) {
    // Through B the sum is 3 + 4 = 7, which beats the direct road of 8.
    EXPECT_EQ(routes().movePath(0, 2), (Cities{0, 1, 2}));
    EXPECT_EQ(routes().moveTargets(0), (Cities{1, 2}));
    state->cities[1].besieged = true;
    EXPECT_EQ(routes().moveTargets(0), (Cities{1, 2}));
    // A besieged city can end a move but not be passed through, so the way to C falls back to the
    // direct road.
    EXPECT_EQ(routes().movePath(0, 2), (Cities{0, 2}));
    EXPECT_EQ(routes().movePath(0, 1), (Cities{0, 1}));
    EXPECT_EQ(routes().movePath(0, 3), std::nullopt) << "a neutral city is no move target";
}

TEST_F(WorldRoutesTest, AttacksReachWhatNoClanMateHoldsBeyondFriendlyRoads) {
    // E costs 3 + 5 = 8 by way of B and N costs 7 + 2 = 9 by way of C, so E stands first despite
    // its higher number.
    EXPECT_EQ(routes().attackTargets(0), (Cities{4, 3}));
    EXPECT_EQ(routes().attackPath(0, 3), (Cities{0, 1, 2, 3}));
    EXPECT_EQ(routes().attackPath(0, 2), std::nullopt) << "a clan mate's city";
    // N's only road leads to C, so it drops out, while E is still reached from B.
    state->cities[2].besieged = true;
    EXPECT_EQ(routes().attackTargets(0), (Cities{4})) << "no attack goes out of a besieged city";
}

TEST_F(WorldRoutesTest, OnEqualSumsTheLowerCityLaunches) {
    // N joined to A by a road of 9: by A 0 + 9 and by C 7 + 2 tie; A launches.
    std::vector<WorldRoad> roads = map->roads();
    roads.push_back({0, 3, 9, false});
    // The old map stays alive until the assignment, so its parts can be read while the new one is
    // built.
    map = std::make_shared<WorldMap>(5, 1, map->terrain(), map->rivers(), map->cities(), roads);
    EXPECT_EQ(routes().attackPath(0, 3), (Cities{0, 3}));
}

TEST_F(WorldRoutesTest, SourcesAndMusterNeedAFreeHand) {
    // Moves and attacks start from the user's own cities only, while a muster may also use those
    // of clan mates.
    EXPECT_EQ(routes().moveSources(), (Cities{0}));
    EXPECT_EQ(routes().attackSources(), (Cities{0}));
    EXPECT_EQ(routes().musterCities(), (Cities{0, 1, 2}));
    EXPECT_TRUE(routes(false).moveSources().empty());
    EXPECT_TRUE(routes(false).musterCities().empty());
    state->cities[0].garrison = 1;
    EXPECT_TRUE(routes().moveSources().empty()) << "the last soldier stays";
    me.number = 1;
    EXPECT_TRUE(routes().musterCities().empty());
    // Put back so that the next check depends on joined alone.
    me.number = 4;
    me.joined = false;
    EXPECT_TRUE(routes().musterCities().empty());
}

TEST_F(WorldRoutesTest, GarrisonsOutsideTheCitiesAreZero) {
    EXPECT_EQ(routes().garrisonOf(4), 4);
    EXPECT_EQ(routes().garrisonOf(-1), 0);
    // With five cities, 5 is the first index past the end.
    EXPECT_EQ(routes().garrisonOf(5), 0);
    EXPECT_EQ(WorldRoutes(nullptr, nullptr, me, true).garrisonOf(0), 0);
}

} // namespace
} // namespace belmiq
