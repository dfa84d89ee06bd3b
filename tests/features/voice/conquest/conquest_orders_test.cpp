/*
 * Checks which orders a kingdom may give and what they change: the queries that list sources,
 * targets and paths, and the move, attack and muster calls that have to agree with them. The
 * boards are small hand-made positions, and some tests write straight into the clock, the round,
 * the sieges or the set of players who are out, to reach a state without playing up to it. An
 * accepted move takes its marbles from the source at once.
 */
#include "features/voice/games/conquest/engine/conquest_game.h"
#include "tests/features/voice/conquest/conquest_fixture.h"

#include <gtest/gtest.h>

namespace belmiq {
namespace {

using namespace conquest_test;

TEST(ConquestOrdersTest, ASourceAlwaysKeepsOneMarble) {
    struct Case {
        int garrison;
        int asked;
        bool sent;
    };
    // From a garrison of 2, one marble may go; asking for 2 is refused outright, not trimmed to 1.
    for (const Case& c : {Case{1, 1, false}, Case{2, 1, true}, Case{2, 2, false}, Case{6, 5, true},
                          Case{6, 0, false}, Case{6, -3, false}}) {
        SCOPED_TRACE(::testing::Message() << c.garrison << " asked " << c.asked);
        ConquestGame game = gameOn(rowBoard(3), {"ann", "ann", "bob"}, {c.garrison, 3, 3});
        EXPECT_EQ(game.moveMost(0), std::max(c.garrison - 1, 0));
        // City 1, with 3 marbles and an own neighbour, is a source in each case, so the list is
        // never empty here. Only its first entry tells whether city 0 qualifies.
        EXPECT_EQ(!game.moveSources("ann").empty() && game.moveSources("ann")[0] == 0, c.garrison > 1);
        const int version = game.version;
        const auto army = game.move("ann", 0, 1, c.asked);
        EXPECT_EQ(army.has_value(), c.sent);
        EXPECT_EQ(game.garrisons[0], c.sent ? c.garrison - c.asked : c.garrison);
        EXPECT_EQ(game.version, c.sent ? version + 1 : version);
        EXPECT_EQ(game.events.size(), c.sent ? 1u : 0u);
    }
    ConquestGame game = gameOn(rowBoard(3), {"ann", "ann", "bob"}, {5, 3, 3});
    EXPECT_EQ(game.moveMost(-1), 0);
    EXPECT_EQ(game.moveMost(3), 0);
    EXPECT_FALSE(game.move("ann", 7, 1, 1));
    EXPECT_FALSE(game.move("ann", 2, 1, 1)) << "a foreign source";
    EXPECT_FALSE(game.attack("ann", 0, 1, 1)) << "an own target";
    EXPECT_TRUE(game.moveTargets("ann", 9).empty());
    EXPECT_TRUE(game.attackTargets("ann", -2).empty());
    EXPECT_FALSE(game.muster("ann", 2, 3)) << "a foreign city";
    EXPECT_FALSE(game.muster("ann", 0, 0));
}

TEST(ConquestOrdersTest, WaysEndInABesiegedCityButNeverPassThroughOne) {
    ConquestGame game = gameOn(rowBoard(4), {"ann", "ann", "ann", "bob"}, {5, 0, 4, 5});
    // The siege runs until clock 20, and the garrison of city 1 stays 0 until then because its
    // defenders are counted in the siege.
    game.sieges.push_back(siegeOf(1, "bob", 4, "ann", 3, false, 2, 0, 20));
    EXPECT_EQ(game.moveTargets("ann", 0), std::vector<int>{1});
    EXPECT_FALSE(game.move("ann", 0, 2, 2));
    EXPECT_EQ(game.movePath("ann", 0, 1), (std::vector<int>{0, 1}));
    ASSERT_TRUE(game.move("ann", 0, 1, 2));
    // The besieged city is itself no source; city 2 may move into it but reaches no further.
    EXPECT_EQ(game.moveSources("ann"), (std::vector<int>{0, 2}));
    EXPECT_EQ(game.moveTargets("ann", 2), std::vector<int>{1});
    EXPECT_EQ(game.attackTargets("ann", 2), std::vector<int>{3});
    EXPECT_EQ(game.musterCities("ann"), (std::vector<int>{0, 1, 2}));

    // The 90 units of road take 5 s, so 6 s is past the arrival but well before the siege ends; 15
    // s more brings the clock to 21.
    BoardRandom random(1);
    runFor(game, random, 6);
    ASSERT_EQ(game.armies.size(), 1u) << "the army waits at the besieged city";
    EXPECT_EQ(game.armies[0].progress, 1);
    runFor(game, random, 15);
    EXPECT_TRUE(game.armies.empty());
    EXPECT_EQ(game.garrisons[1], 4); // 2 survivors held it, 2 marbles joined
}

TEST(ConquestOrdersTest, AnAttackMarchesThroughOwnLandToTheNearestCityBesideTheTarget) {
    // 0 reaches the target 3 through 1 (a long way) or through 2 (a short one).
    const auto board = boardOf({{0, 0}, {10, 0}, {5, 5}, {10, 10}}, {{0, 1}, {0, 2}, {1, 3}, {2, 3}});
    ConquestGame game = gameOn(board, {"ann", "ann", "ann", "bob"}, {8, 2, 2, 3});
    EXPECT_EQ(game.attackTargets("ann", 0), std::vector<int>{3});
    // By city 2 the way is about 71 + 71 = 141 map units, by city 1 it is 100 + 100 = 200. The
    // army's `to` is then the end of its first road, and `route` holds what follows.
    EXPECT_EQ(game.attackPath("ann", 0, 3), (std::vector<int>{0, 2, 3}));
    const auto army = game.attack("ann", 0, 3, 7);
    ASSERT_TRUE(army);
    EXPECT_EQ(army->from, 0);
    EXPECT_EQ(army->to, 2);
    EXPECT_EQ(army->route, std::vector<int>{3});
    EXPECT_FALSE(army->isMove);
    EXPECT_EQ(game.events.back(), eventOf(ConquestEventKind::attack, 0, "ann", 7, 3));

    // A city with no own neighbour can attack but sends no move.
    ConquestGame lone = gameOn(rowBoard(3), {"ann", "bob", "ann"}, {4, 3, 4});
    EXPECT_EQ(lone.moveSources("ann"), std::vector<int>{});
    EXPECT_EQ(lone.attackSources("ann"), (std::vector<int>{0, 2}));
}

TEST(ConquestOrdersTest, OneOrderARoundWithinItsFirstTwentySeconds) {
    ConquestGame game = gameOn(rowBoard(3), {"ann", "ann", "bob"}, {5, 3, 3});
    game.clock = 19.9;
    EXPECT_TRUE(game.canMove("ann"));
    game.markMoved("ann");
    EXPECT_TRUE(game.hasMoved("ann"));
    EXPECT_FALSE(game.canMove("ann"));
    EXPECT_TRUE(game.canMove("bob"));
    game.clock = 20;
    EXPECT_FALSE(game.canMove("bob")) << "the round's time is up";
    // The mark left by markMoved counts for one round only, so a new round with a fresh start time
    // frees ann again.
    game.round = 2;
    game.roundStart = 20;
    EXPECT_TRUE(game.canMove("ann"));
    EXPECT_FALSE(game.canMove("cat")) << "not a player";

    // bob still owns city 2 with 3 marbles beside ann's land; being in `out` is enough to empty
    // his lists.
    game.out.insert("bob");
    EXPECT_TRUE(game.moveSources("bob").empty());
    EXPECT_TRUE(game.attackSources("bob").empty());
    EXPECT_TRUE(game.musterCities("bob").empty());
    game.over = true;
    EXPECT_FALSE(game.canAct("ann"));
    EXPECT_TRUE(game.musterCities("ann").empty());
    EXPECT_FALSE(game.muster("ann", 0, 2));
}

} // namespace
} // namespace belmiq
