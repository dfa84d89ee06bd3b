/*
 * Pins the choices of MarbleBot::decide on small boards where the right move can be worked out by
 * hand. Each game sets owners and garrisons by city index, and botChoice() turns the decision into
 * text to compare. One rule runs through the numbers: a city keeps one marble back, and what it
 * can send must exceed 1.3 times what the target shows.
 */
#include "features/voice/games/conquest/engine/conquest_game.h"
#include "features/voice/games/conquest/engine/marble_bot.h"
#include "tests/features/voice/conquest/conquest_fixture.h"

#include <gtest/gtest.h>

namespace belmiq {
namespace {

using namespace conquest_test;

// The text names the order and its cities, so one comparison covers both.
std::string botChoice(const ConquestGame& game, int pool) {
    const auto choice = MarbleBot::decide(game, pool);
    return choice ? choice->text() : "none";
}

TEST(MarbleBotTest, AttacksOnlyWhatItBeatsByAThirdElseMustersOrWaits) {
    struct Case {
        int front;
        int shown;
        int pool;
        std::string choice;
    };
    // Against 10 the bot needs more than 13: a garrison of 14 can send just 13, while 15 can send
    // 14.
    for (const Case& c : {Case{14, 10, 5, "muster(0)"}, Case{14, 10, 1, "muster(0)"}, Case{14, 10, 0, "none"},
                          Case{15, 10, 0, "attack(0 -> 1)"}, Case{15, 10, 9, "attack(0 -> 1)"}}) {
        ConquestGame game = gameOn(rowBoard(2), {"bot", ""}, {c.front, c.shown});
        EXPECT_EQ(botChoice(game, c.pool), c.choice)
            << c.front << " against " << c.shown << ", pool " << c.pool;
    }
}

TEST(MarbleBotTest, CountsASiegesDefendersAndAttacksOnlyRoadNeighbours) {
    // Its neighbour holds 0 marbles while cat besieges it with 20 defenders inside.
    ConquestGame besieged = gameOn(rowBoard(3), {"bot", "ann", "cat"}, {15, 0, 5});
    besieged.sieges.push_back(siegeOf(1, "cat", 9, "ann", 20, false, 3, 0, 20));
    // Twenty defenders demand more than 26 and only 14 can go; judged by its garrison of 0, the
    // city would look open.
    EXPECT_EQ(botChoice(besieged, 0), "none");
    EXPECT_EQ(botChoice(besieged, 20), "muster(0)");

    // City 2 (1 marble) lies beyond the bot's own city 1; the bot attacks its own neighbour 3.
    const auto board = boardOf({{9, 0}, {18, 0}, {27, 0}, {0, 0}}, {{0, 1}, {1, 2}, {0, 3}});
    // City 0 can send 19 against the 13 needed for city 3. City 1 can send 1, short of the 1.3
    // needed for city 2.
    ConquestGame far = gameOn(board, {"bot", "bot", "", ""}, {20, 2, 1, 10});
    EXPECT_EQ(botChoice(far, 0), "attack(0 -> 3)");
}

TEST(MarbleBotTest, BringsInlandMarblesToTheFrontWhenTheyCanSpareThree) {
    struct Case {
        int inland;
        std::string choice;
    };
    // One marble stays behind, so 3 can spare 2 and 4 can spare 3.
    for (const Case& c : {Case{3, "none"}, Case{4, "move(0 -> 1)"}}) {
        ConquestGame game = gameOn(rowBoard(3), {"bot", "bot", ""}, {c.inland, 2, 50});
        EXPECT_EQ(botChoice(game, 0), c.choice) << c.inland << " inland";
    }
    // Two front cities: the stronger one attacks when it can, else another city may donate.
    ConquestGame donor = gameOn(rowBoard(4), {"", "bot", "bot", ""}, {9, 4, 9, 3});
    EXPECT_EQ(botChoice(donor, 0), "attack(2 -> 3)");
    donor.garrisons = {12, 4, 9, 12};
    EXPECT_EQ(botChoice(donor, 0), "none") << "no donation lifts 8 above 15.6";
    donor.garrisons = {12, 9, 9, 12};
    EXPECT_EQ(botChoice(donor, 0), "move(2 -> 1)") << "8 + 8 beats 15.6; ties go to the lower city";
}

TEST(MarbleBotTest, AnIdleBotMustersAPoolOfEightIntoItsWeakestBorder) {
    ConquestGame game = gameOn(rowBoard(4), {"", "bot", "bot", ""}, {50, 2, 5, 50});
    EXPECT_EQ(botChoice(game, 7), "none");
    EXPECT_EQ(botChoice(game, 8), "muster(1)");

    game.out.insert("bot");
    EXPECT_EQ(botChoice(game, 8), "none");
    ConquestGame over = gameOn(rowBoard(2), {"bot", ""}, {15, 1});
    // Fifteen against 1 would normally be an attack, so the finished game alone explains the
    // silence.
    over.over = true;
    EXPECT_EQ(botChoice(over, 8), "none");
}

} // namespace
} // namespace belmiq
