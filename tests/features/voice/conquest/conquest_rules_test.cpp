/*
 * Checks how a conquest game runs on the host: marching, clashes, sieges, growth, rounds,
 * knockouts, and players joining or leaving. Most tests place armies and sieges directly into the
 * game, advance it with step or runFor, then compare owners, garrisons and the drained events and
 * returns. Draining empties the queue, so a test that drains first sees only what happened
 * afterwards. A step of zero seconds applies the rules to the position as placed, without moving
 * anything. Randomness comes from seeded generators, which keeps every outcome repeatable.
 */
#include "features/voice/games/conquest/engine/conquest_game.h"
#include "tests/features/voice/conquest/conquest_fixture.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <set>

namespace belmiq {
namespace {

using namespace conquest_test;

// Builds an army already on the road, bypassing the checks and the garrison deduction of a real
// order. `progress` is the share of the road from `from` to `to` already covered, so 1 means it
// stands at `to`.
ConquestArmy armyOf(int id, const std::string& owner, int count, int from, int to, double progress,
                    bool isMove = false, double startedAt = 0) {
    ConquestArmy army;
    army.id = id;
    army.owner = owner;
    army.count = count;
    army.from = from;
    army.to = to;
    army.progress = progress;
    army.isMove = isMove;
    army.startedAt = startedAt;
    return army;
}

TEST(ConquestRulesTest, StepsAreClampedGlidesAreNotAndArmiesCoverEighteenUnitsASecond) {
    BoardRandom random(1);
    ConquestGame game = gameOn(rowBoard(3), {"ann", "ann", ""}, {6, 2, 3});
    // One step advances the clock by at most a quarter second, however much is asked; glide takes
    // the full second, giving 0.25 + 1 = 1.25.
    game.step(random, 1.0);
    EXPECT_DOUBLE_EQ(game.clock, 0.25);
    game.glide(1.0);
    EXPECT_DOUBLE_EQ(game.clock, 1.25);

    // 90 map units take 5 s.
    ASSERT_TRUE(game.move("ann", 0, 1, 3));
    // 4.75 s at 18 units a second is 85.5 of 90 units, a progress of 0.95.
    runFor(game, random, 4.75);
    ASSERT_EQ(game.armies.size(), 1u);
    EXPECT_NEAR(game.armies[0].progress, 0.95, 1e-9);
    // Discards the event of the order itself, so that the arrival is the only one left to count
    // below.
    game.drainEvents();
    runFor(game, random, 0.5);
    EXPECT_TRUE(game.armies.empty());
    EXPECT_EQ(game.garrisons[1], 5);
    const auto events = game.drainEvents();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0], eventOf(ConquestEventKind::muster, 1, "ann", 3));
}

TEST(ConquestRulesTest, ArmiesMeetingOnARoadTradeMarbles) {
    struct Case {
        const char* name;
        ConquestArmy first;
        ConquestArmy second;
        std::vector<int> left; // counts of the armies that remain
        std::optional<ConquestEvent> clash;
    };
    // Two armies have met once their progress from opposite ends adds up to 1: 0.6 and 0.4 meet,
    // 0.5 and 0.4 do not. Both then lose as many marbles as the smaller one has, so 5 against 3
    // leaves 2. The event carries that loss, and its last number is the meeting point measured
    // from city 0, which is why the second case expects 0.6 although the winner came from city 1.
    const std::vector<Case> cases = {
        {"five beat three",
         armyOf(0, "ann", 5, 0, 1, 0.5),
         armyOf(1, "bob", 3, 1, 0, 0.5),
         {2},
         eventOf(ConquestEventKind::clash, 0, "ann", 3, 1, std::nullopt, 0.5)},
        {"three lose to five",
         armyOf(0, "ann", 3, 0, 1, 0.6),
         armyOf(1, "bob", 5, 1, 0, 0.4),
         {2},
         eventOf(ConquestEventKind::clash, 0, "bob", 3, 1, std::nullopt, 0.6)},
        {"equals both fall, the later owner named",
         armyOf(0, "ann", 4, 0, 1, 0.5),
         armyOf(1, "bob", 4, 1, 0, 0.5),
         {},
         eventOf(ConquestEventKind::clash, 0, "bob", 4, 1, std::nullopt, 0.5)},
        {"not met yet", armyOf(0, "ann", 5, 0, 1, 0.5), armyOf(1, "bob", 3, 1, 0, 0.4), {5, 3}, std::nullopt},
        {"one owner", armyOf(0, "ann", 5, 0, 1, 0.5), armyOf(1, "ann", 3, 1, 0, 0.5), {5, 3}, std::nullopt},
        {"same way", armyOf(0, "ann", 5, 0, 1, 0.5), armyOf(1, "bob", 3, 0, 1, 0.7), {5, 3}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BoardRandom random(1);
        ConquestGame game = gameOn(rowBoard(2), {"ann", "bob"}, {5, 5});
        game.armies = {c.first, c.second};
        game.step(random, 0);
        std::vector<int> left;
        for (const ConquestArmy& army : game.armies)
            left.push_back(army.count);
        EXPECT_EQ(left, c.left);
        const auto events = game.drainEvents();
        if (c.clash) {
            ASSERT_EQ(events.size(), 1u);
            EXPECT_EQ(events[0], *c.clash);
        } else {
            EXPECT_TRUE(events.empty());
        }
    }
}

TEST(ConquestRulesTest, AnArmyAtABesiegedCityWaitsForTheSiegeThenFacesTheHolder) {
    struct Case {
        const char* name;
        std::string waiting; // owner of the army waiting at city 1
        bool joins;          // it joins the garrison instead of laying a siege
    };
    for (const Case& c : {Case{"a stranger attacks the new holder", "ann", false},
                          Case{"the new holder's own army joins", "cat", true}}) {
        SCOPED_TRACE(c.name);
        BoardRandom random(5);
        ConquestGame game = gameOn(rowBoard(3), {"ann", "bob", "cat"}, {5, 0, 5});
        // cat is set to win this siege with 4 survivors at clock 3. The army is placed with
        // progress 1, so it is already at the gate and has to wait.
        game.sieges.push_back(siegeOf(1, "cat", 6, "bob", 3, true, 4, 0, 3));
        game.armies.push_back(c.waiting == "ann" ? armyOf(0, "ann", 3, 0, 1, 1)
                                                 : armyOf(0, "cat", 3, 2, 1, 1));
        // At 2.5 s the siege is still on and the army untouched; at 3.5 s the siege is settled and
        // the army has acted on the new holder.
        runFor(game, random, 2.5);
        ASSERT_EQ(game.armies.size(), 1u);
        EXPECT_EQ(game.sieges.size(), 1u);
        runFor(game, random, 1.0);
        EXPECT_EQ(game.owners[1], "cat");
        EXPECT_TRUE(game.armies.empty());
        if (c.joins) {
            // 4 survivors plus the 3 that waited.
            EXPECT_EQ(game.garrisons[1], 7);
            EXPECT_TRUE(game.sieges.empty());
        } else {
            ASSERT_EQ(game.sieges.size(), 1u);
            const ConquestSiege& siege = game.sieges[0];
            EXPECT_EQ(siege.attacker, "ann");
            EXPECT_EQ(siege.defender, "cat");
            EXPECT_EQ(siege.defenderCount, 4);
            // The siege placed by hand did not use up a number of the game's own, so the first
            // siege the game lays gets this same id.
            EXPECT_EQ(siege.id, "1:0");
            // The 4 defenders moved into the siege's count, so the garrison reads 0 while it
            // lasts.
            EXPECT_EQ(game.garrisons[1], 0);
            // The outcome is the battle of the siege's own seed, and it lasts 3 to 25 s.
            const ConquestFight fight = ConquestGame::fight({}, 3, {}, 4, siege.seed);
            EXPECT_EQ(siege.attackerWon, fight.attackerWon);
            EXPECT_EQ(siege.survivors, fight.survivors);
            EXPECT_DOUBLE_EQ(siege.duration, std::clamp(fight.seconds, 3.0, 25.0));
        }
        // bob lost his only city with nothing on the road: out.
        EXPECT_TRUE(game.isOut("bob"));
    }
}

TEST(ConquestRulesTest, ReinforcementsOfABesiegedCityJoinWhenItHoldsAndGoBackWhenItFalls) {
    struct Case {
        bool attackerWon;
        int survivors;
        std::string owner;
        int garrison;
        std::vector<std::pair<std::string, int>> returns;
    };
    for (const Case& c : {Case{false, 2, "bob", 5, {}}, Case{true, 4, "cat", 4, {{"bob", 3}}}}) {
        SCOPED_TRACE(c.attackerWon ? "falls" : "holds");
        BoardRandom random(2);
        ConquestGame game = gameOn(rowBoard(3), {"bob", "bob", "cat"}, {5, 0, 5});
        game.sieges.push_back(siegeOf(1, "cat", 6, "bob", 3, c.attackerWon, c.survivors, 0, 3));
        // Marbles mustered into a besieged city do not enter the garrison or the fight; they are
        // kept in the siege by player until it ends. If the city holds, 2 survivors + 3 make 5. If
        // it falls, cat has only its 4 survivors and bob's 3 are handed back through drainReturns.
        ASSERT_TRUE(game.muster("bob", 1, 3));
        EXPECT_EQ(game.garrisons[1], 0);
        EXPECT_EQ(game.sieges[0].reinforcements, (std::vector<std::pair<std::string, int>>{{"bob", 3}}));
        // Twelve quarter-second steps add up to exactly 3, so a siege must end on the step that
        // reaches its full duration, not on the one after.
        runFor(game, random, 3.0);
        EXPECT_EQ(game.owners[1], c.owner);
        EXPECT_EQ(game.garrisons[1], c.garrison);
        EXPECT_EQ(game.drainReturns(), c.returns);
    }
}

TEST(ConquestRulesTest, KnockoutWaitsForArmiesAndTheLastKingdomWins) {
    BoardRandom random(3);
    ConquestGame game = gameOn(rowBoard(3), {"ann", "bob", "bob"}, {2, 5, 5});
    // Takes ann's only city without a siege, leaving her army as the one thing that keeps her in
    // the game.
    game.owners[0] = "bob";
    game.armies.push_back(armyOf(0, "ann", 2, 0, 1, 0.1));
    game.step(random, 0);
    EXPECT_FALSE(game.isOut("ann"));
    EXPECT_FALSE(game.over);
    game.armies.clear();
    game.step(random, 0);
    EXPECT_TRUE(game.isOut("ann"));
    EXPECT_TRUE(game.knockedOut);
    EXPECT_TRUE(game.over);
    EXPECT_EQ(game.winner, "bob");
    const auto events = game.drainEvents();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0], eventOf(ConquestEventKind::out, 0, "ann"));
    // The event names city 1, which is bob's capital, although he now holds city 0 too.
    EXPECT_EQ(events[1], eventOf(ConquestEventKind::won, 1, "bob"));
    // Nothing moves once the game is over.
    game.step(random, 0.25);
    game.glide(1);
    EXPECT_EQ(game.clock, 0);

    // When the rival left instead, the last kingdom wins only once it owns every city.
    ConquestGame left = gameOn(rowBoard(3), {"ann", "bob", ""}, {5, 5, 2});
    // bob is now the only kingdom, but cities 0 and 2 are neutral, so the game goes on until he
    // owns them as well.
    left.leave("ann");
    EXPECT_FALSE(left.over);
    left.owners = {"bob", "bob", "bob"};
    left.step(random, 0);
    EXPECT_TRUE(left.over);
    EXPECT_EQ(left.winner, "bob");
}

TEST(ConquestRulesTest, LeavingNeutralisesCitiesLiftsItsSiegesAndKeepsTheOthers) {
    BoardRandom random(4);
    // Cities 1 and 2 start at 0 because their defenders are in the two sieges below. The 80 in
    // city 0 is above the cap of 60, to which leaving cuts it.
    ConquestGame game = gameOn(rowBoard(4), {"ann", "ann", "bob", "cat"}, {80, 0, 0, 5});
    ConquestSiege onBob = siegeOf(2, "ann", 7, "bob", 6, true, 3, 0, 20);
    onBob.id = "1:0";
    onBob.reinforcements = {{"bob", 3}, {"cat", 2}};
    ConquestSiege onAnn = siegeOf(1, "bob", 4, "ann", 2, true, 2, 0, 20);
    onAnn.id = "1:1";
    game.sieges = {onBob, onAnn};
    game.armies.push_back(armyOf(0, "ann", 3, 0, 1, 0.2, true));
    const int version = game.version;
    game.leave("ann");
    EXPECT_FALSE(game.isPlayer("ann"));
    EXPECT_GT(game.version, version);
    EXPECT_EQ(game.owners[0], "");
    EXPECT_EQ(game.garrisons[0], 60);
    EXPECT_TRUE(game.armies.empty());
    ASSERT_EQ(game.sieges.size(), 1u);
    EXPECT_EQ(game.sieges[0].id, "1:1");
    EXPECT_EQ(game.garrisons[2], 9); // 6 defenders back, bob's 3 relieved
    // Only the owner's reinforcements join the freed garrison; cat's 2 belong to another player
    // and are returned.
    EXPECT_EQ(game.drainReturns(), (std::vector<std::pair<std::string, int>>{{"cat", 2}}));
    game.leave("nobody");
    game.leave("ann");
    // This covers the first departure too: none of the three calls queues an event, neither the
    // real one nor those for someone who is not playing.
    EXPECT_TRUE(game.drainEvents().empty());
}

TEST(ConquestRulesTest, JoiningTakesTheFreeCityFarthestByRoad) {
    BoardRandom random(6);
    ConquestGame game = gameOn(rowBoard(5), {"ann", "", "", "", ""}, {5, 2, 3, 7, 2});
    EXPECT_FALSE(game.join(""));
    EXPECT_FALSE(game.join("ann"));
    // City 4 is 360 units from ann, the farthest free one.
    EXPECT_EQ(game.join("bob"), 4);
    // Joining lifts a weak garrison to 5 but takes nothing from a stronger one: city 4 goes from 2
    // to 5, while city 3 keeps its 7 when dan takes it.
    EXPECT_EQ(game.garrisons[4], 5);
    EXPECT_EQ(game.capitalOf("bob"), 4);
    EXPECT_TRUE(game.capitalCities.count(4));
    game.sieges.push_back(siegeOf(2, "ann", 3, "", 3, false, 1, 0, 20));
    // City 2 is besieged; of 1 and 3 the farther from any owned city is the lower index on a tie.
    EXPECT_EQ(game.join("cat"), 1);
    EXPECT_EQ(game.join("dan"), 3);
    EXPECT_EQ(game.garrisons[3], 7);
    EXPECT_FALSE(game.join("eve")); // nothing free: the last neutral city is besieged
    game.out.insert("fay");
    EXPECT_FALSE(game.join("fay"));
    // Three joins succeeded, so the refused calls left no event behind.
    const auto events = game.drainEvents();
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0], eventOf(ConquestEventKind::joined, 4, "bob"));
}

TEST(ConquestRulesTest, GrowthFeedsTheWeakestFrontAndStopsAtSixty) {
    // Capital 0 is inland between fronts 1 and 2.
    const auto star =
        boardOf({{18, 18}, {9, 18}, {27, 18}, {0, 18}, {36, 18}}, {{0, 1}, {0, 2}, {1, 3}, {2, 4}});
    BoardRandom random(7);
    ConquestGame game = gameOn(star, {"ann", "ann", "ann", "", ""}, {10, 4, 7, 3, 3});
    // The step overshoots the growth time by 0.15 s, and that is carried into the next interval:
    // 0.1 - 0.25 + 60 = 59.85. Resetting to a plain 60 would let the rhythm drift with the step
    // size.
    game.spawnIn = 0.1;
    game.step(random, 0.25);
    // The inland capital stays at 10 and the four new marbles go to the fronts: city 1, the
    // weakest, rises from 4 to 7 and city 2 from 7 to 8.
    EXPECT_EQ(game.garrisons, (std::vector<int>{10, 7, 8, 3, 3}));
    EXPECT_NEAR(game.spawnIn, 59.85, 1e-9);

    struct Case {
        int before;
        int after;
    };
    // The cap limits growth but does not cut what is already there: 59 gains only one, and 75
    // stays 75.
    for (const Case& c : {Case{58, 60}, Case{59, 60}, Case{60, 60}, Case{75, 75}}) {
        ConquestGame capped = gameOn(rowBoard(2), {"ann", ""}, {c.before, 2});
        capped.spawnIn = 0.1;
        capped.step(random, 0.25);
        EXPECT_EQ(capped.garrisons[0], c.after) << c.before;
        EXPECT_EQ(capped.garrisons[1], 2) << "neutral cities do not grow";
    }
}

TEST(ConquestRulesTest, ARoundWaitsForItsFightingButNotPastFortyFiveSeconds) {
    struct Case {
        const char* name;
        int defenders; // at the far neutral city
        double sentAt; // when the attack leaves; negative for none
        int roundAt20;
    };
    // The attack leaves at 10 s and has two roads of 90 units ahead, 10 s in all. It arrives at
    // about 20 s and then lays a siege of at least 3 s, so the round cannot have ended at 20.25.
    for (const Case& c : {Case{"no fighting", 3, -1, 2}, Case{"an attack on its way", 3, 10, 1}}) {
        SCOPED_TRACE(c.name);
        BoardRandom random(8);
        // City 3 stays neutral, so taking city 2 does not end the game.
        ConquestGame game = gameOn(rowBoard(4), {"ann", "ann", "", ""}, {9, 2, c.defenders, 3});
        if (c.sentAt >= 0) {
            runFor(game, random, c.sentAt);
            ASSERT_TRUE(game.attack("ann", 0, 2, 6));
        }
        runFor(game, random, 20.25 - game.clock);
        EXPECT_EQ(game.round, c.roundAt20);
        // The limit of 50 lies past the latest allowed end, so a round that never closes fails the
        // checks below instead of looping forever.
        while (game.round == 1 && game.clock < 50 && !game.over)
            game.step(random, 0.25);
        EXPECT_EQ(game.round, 2);
        EXPECT_LE(game.roundStart, 45.0);
        // A round that ended before the limit of 45 s can only have done so because the fighting
        // was over.
        if (c.sentAt >= 0 && game.roundStart < 45.0) {
            EXPECT_TRUE(game.armies.empty() && game.sieges.empty());
        }
    }
}

TEST(ConquestRulesTest, BattlesAreDecidedBySeedAlone) {
    // With nobody on either side the attacker takes the city, and is credited with one survivor so
    // that it is not left empty.
    const ConquestFight noDefence = ConquestGame::fight({}, 0, {}, 0, 5);
    EXPECT_TRUE(noDefence.attackerWon);
    EXPECT_EQ(noDefence.survivors, 1);
    const ConquestFight noAttack = ConquestGame::fight({}, 0, {}, 4, 5);
    EXPECT_FALSE(noAttack.attackerWon);
    EXPECT_EQ(noAttack.survivors, 4);
    // The defenders' list has two entries for six marbles, so it may be shorter than the count,
    // and an entry may be absent.
    const ConquestFight real = ConquestGame::fight({}, 9, {std::nullopt, "sword"}, 6, 1234);
    const ConquestFight replay = ConquestGame::fight({}, 9, {std::nullopt, "sword"}, 6, 1234);
    EXPECT_EQ(real.attackerWon, replay.attackerWon);
    // Compared exactly, not within a tolerance, since equal inputs must replay to the same value.
    EXPECT_EQ(real.seconds, replay.seconds);
    EXPECT_EQ(real.survivors, replay.survivors);
    EXPECT_GT(real.seconds, 0);
    EXPECT_LE(real.seconds, 25.5);
    EXPECT_GE(real.survivors, 1);
}

TEST(ConquestRulesTest, StartGivesEachPlayerASpreadCapitalAndSeatsNoMoreThanTheMapHolds) {
    std::vector<std::string> crowd;
    for (int i = 0; i < 20; ++i)
        crowd.push_back("p" + std::to_string(i));
    crowd.push_back("p3");
    // The first list repeats ann and so seats two players. The second has 20 distinct names after
    // its repeated p3, more than the 18 cities planned for such a crowd, so some go without a
    // seat.
    for (const auto& identities : {std::vector<std::string>{"ann", "bob", "ann"}, crowd}) {
        BoardRandom random(99);
        const ConquestGame game = ConquestGame::start(3, identities, random);
        std::set<std::string> distinct(identities.begin(), identities.end());
        const auto players = game.players();
        EXPECT_EQ(int(players.size()), std::min(int(distinct.size()), game.map->length()));
        std::set<int> seats;
        for (const auto& [player, city] : game.capitals) {
            EXPECT_TRUE(distinct.count(player));
            EXPECT_EQ(game.owners[std::size_t(city)], player);
            EXPECT_EQ(game.garrisons[std::size_t(city)], 5);
            seats.insert(city);
        }
        EXPECT_EQ(seats, game.capitalCities);
        // As many different cities as players means that no two share a capital.
        EXPECT_EQ(seats.size(), players.size());
        for (int c = 0; c < game.map->length(); ++c)
            if (game.owners[std::size_t(c)].empty()) {
                EXPECT_GE(game.garrisons[std::size_t(c)], 2);
                EXPECT_LE(game.garrisons[std::size_t(c)], 4);
            }
        EXPECT_EQ(game.id, 3);
        EXPECT_EQ(game.round, 1);
        EXPECT_DOUBLE_EQ(game.spawnIn, 60);
        // A second generator with the same seed has to yield the whole state again, compared
        // through its JSON form.
        BoardRandom again(99);
        EXPECT_EQ(ConquestGame::start(3, identities, again).toJson(), game.toJson());
    }
}

} // namespace
} // namespace belmiq
