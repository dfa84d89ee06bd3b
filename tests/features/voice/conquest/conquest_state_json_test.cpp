/*
 * Checks the text form of a conquest game by building one crowded game, writing it to JSON and
 * reading it back. midGame() supplies the state for the four game tests, which either compare the
 * copy with the original or edit the JSON before ConquestGame::fromJson sees it. That reader
 * returns a ConquestRead holding a game, or no game and an error text. Numbers out of range are
 * pulled back into range, while broken structure is refused. The last test covers ConquestEvent,
 * whose reader answers differently: an unknown kind gives an empty result and a malformed array
 * throws ConquestStateError.
 */
#include "features/voice/games/conquest/engine/conquest_game.h"

#include <functional>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace belmiq {
namespace {

using Json = nlohmann::ordered_json;

// A started game of three with an army on a road, a siege with gear and reinforcements, and
// orders in this and an earlier round: every part of the state the wire carries.
ConquestGame midGame() {
    BoardRandom random(2024);
    ConquestGame game = ConquestGame::start(4, {"ann", "bob", "cat"}, random);
    const int annCity = *game.capitalOf("ann");
    const int bobCity = *game.capitalOf("bob");
    // The destination has to be a linked neighbour of ann's city, because the reader refuses an
    // army whose two ends share no road.
    const int road = game.map->links()[std::size_t(annCity)].front();
    ConquestArmy army;
    army.id = 3;
    army.owner = "ann";
    army.count = 4;
    army.from = annCity;
    army.to = road;
    // The fractions here and below have more digits than the wire keeps, so that rounding shows:
    // 0.123456 comes back as 0.123, 7.0004 as 7.0, the clock 12.34567 as 12.346 and spawnIn 47.666
    // as 47.67.
    army.progress = 0.123456;
    army.startedAt = 7.0004;
    army.isMove = true;
    game.armies.push_back(army);
    ConquestSiege siege;
    siege.id = "4:2";
    siege.city = bobCity;
    siege.attacker = "cat";
    siege.attackerCount = 6;
    siege.defender = "bob";
    siege.defenderCount = 5;
    siege.seed = 99;
    siege.startedAt = 3.25;
    siege.duration = 4.5;
    siege.attackerWon = true;
    siege.survivors = 2;
    siege.attackerGear = {"crown", "sword"};
    siege.reinforcements = {{"bob", 3}};
    game.sieges.push_back(siege);
    // The five defenders are counted in the siege, so the city itself holds none while it lasts.
    game.garrisons[std::size_t(bobCity)] = 0;
    game.out.insert("dan");
    game.clock = 12.34567;
    game.round = 2;
    game.roundStart = 10;
    // With round at 2, bob's move in round 1 is out of date and ann's is current, so the copy is
    // expected to hold ann's entry alone.
    game.movedIn = {{"bob", 1}, {"ann", 2}};
    game.spawnIn = 47.666;
    game.nextArmyId = 4;
    game.nextSiegeNo = 3;
    return game;
}

TEST(ConquestStateJsonTest, AGameReadsBackAsItWasWritten) {
    const ConquestGame game = midGame();
    const Json written = game.toJson();
    // Going through dump and parse tests the text itself, so a value that survives in memory but
    // not as text would be caught.
    const ConquestRead read = ConquestGame::fromJson(Json::parse(written.dump()));
    ASSERT_TRUE(read.game) << read.error;
    const ConquestGame& copy = *read.game;
    EXPECT_EQ(copy.id, 4);
    // The map is held by pointer, so equality here means both games share one map object, not
    // merely two maps with equal roads.
    EXPECT_EQ(copy.map, game.map) << "the peer's map comes from the cache";
    EXPECT_EQ(copy.owners, game.owners);
    EXPECT_EQ(copy.garrisons, game.garrisons);
    EXPECT_EQ(copy.capitals, game.capitals);
    EXPECT_EQ(copy.capitalCities, game.capitalCities);
    ASSERT_EQ(copy.armies.size(), 1u);
    EXPECT_DOUBLE_EQ(copy.armies[0].progress, 0.123);
    EXPECT_DOUBLE_EQ(copy.armies[0].startedAt, 7.0);
    EXPECT_TRUE(copy.armies[0].isMove);
    EXPECT_EQ(copy.armies[0].owner, "ann");
    // Whole sieges can be compared because their times, 3.25 and 4.5, lose nothing to rounding.
    EXPECT_EQ(copy.sieges, game.sieges);
    EXPECT_EQ(copy.out, game.out);
    EXPECT_DOUBLE_EQ(copy.clock, 12.346);
    EXPECT_DOUBLE_EQ(copy.spawnIn, 47.67);
    EXPECT_EQ(copy.round, 2);
    EXPECT_EQ(copy.roundStart, 10);
    EXPECT_EQ(copy.nextArmyId, 4);
    EXPECT_EQ(copy.nextSiegeNo, 3);
    EXPECT_EQ(copy.movedIn, (std::vector<std::pair<std::string, int>>{{"ann", 2}}));
    // Version and pending events have no key on the wire, so a game that was read starts with zero
    // and none.
    EXPECT_EQ(copy.version, 0);
    EXPECT_TRUE(copy.events.empty());
    // Writing the copy gives the same JSON again, so rounding a rounded number changes nothing. It
    // also shows that bob's old move was dropped on writing, since the copy could not have
    // reproduced it.
    EXPECT_EQ(copy.toJson(), written);

    // Neutral cities are -1; the identity table holds no empty identity and lists city owners first.
    for (std::size_t c = 0; c < game.owners.size(); ++c) {
        if (game.owners[c].empty()) {
            EXPECT_EQ(written["o"][c], -1);
        }
    }
    for (const Json& name : written["pl"])
        EXPECT_NE(name, "");
    // Element 4 of a siege is its defender, written as an index into the same identity table as
    // the city owners, so both places must carry bob's one index.
    EXPECT_EQ(written["sg"][0][4], written["o"][std::size_t(*game.capitalOf("bob"))]);
    std::vector<std::string> keys;
    for (const auto& item : written.items())
        keys.push_back(item.key());
    // An ordered_json keeps keys in the order they were added, so this pins the order as well as
    // the names.
    EXPECT_EQ(keys, (std::vector<std::string>{"id", "m",  "o",  "g",  "cp", "cc", "a",  "out", "ko", "ov",
                                              "w",  "sg", "cl", "sp", "na", "ns", "rd", "rs",  "mv", "pl"}));
}

TEST(ConquestStateJsonTest, AbsentKeysTakeTheirStartingValues) {
    Json state = midGame().toJson();
    for (const char* key : {"sg", "cl", "sp", "na", "ns", "rd", "rs", "mv", "ko", "ov", "w"})
        state.erase(key);
    // A six-element army starts at 0, has no further route and attacks.
    state["a"][0] =
        Json::array({state["a"][0][0], state["a"][0][1], 4, state["a"][0][3], state["a"][0][4], 0.5});
    const ConquestRead read = ConquestGame::fromJson(state);
    ASSERT_TRUE(read.game) << read.error;
    const ConquestGame& game = *read.game;
    EXPECT_TRUE(game.sieges.empty());
    EXPECT_EQ(game.clock, 0);
    // The starting value of 60 is also the upper limit, to which the range test below brings 1e9.
    EXPECT_EQ(game.spawnIn, 60);
    EXPECT_EQ(game.nextArmyId, 0);
    EXPECT_EQ(game.nextSiegeNo, 0);
    EXPECT_EQ(game.round, 1);
    EXPECT_EQ(game.roundStart, 0);
    EXPECT_TRUE(game.movedIn.empty());
    EXPECT_FALSE(game.over);
    EXPECT_FALSE(game.winner);
    EXPECT_EQ(game.armies[0].startedAt, 0);
    EXPECT_TRUE(game.armies[0].route.empty());
    EXPECT_FALSE(game.armies[0].isMove);
}

// Messages are compared in full, so a state must break exactly one rule; a second fault could be
// reported first and hide the one meant.
TEST(ConquestStateJsonTest, EachBrokenStateIsRefusedWithItsReason) {
    const Json good = midGame().toJson();
    // Cities count from 0, so lastCity + 1 is the first index off this map.
    const int lastCity = int(good["o"].size()) - 1;
    struct Case {
        const char* name;
        std::function<void(Json&)> spoil;
        std::string message;
    };
    // Limits are probed right at the edge: seeds -1 and 2147483648 lie one step outside 0 to
    // 2147483647. In an army, elements 3, 4 and 7 are the two ends and the further route; a road
    // from a city to itself does not exist, which is how two cases break it. In a siege, elements
    // 1, 3 and 5 are the city, the attackers and the defenders.
    const std::vector<Case> cases = {
        {"nineteen cities", [](Json& s) { s["m"]["n"] = 19; }, "bad map"},
        {"no cities", [](Json& s) { s["m"]["n"] = 0; }, "bad map"},
        {"a negative seed", [](Json& s) { s["m"]["s"] = -1; }, "bad map"},
        {"a seed of 2^31", [](Json& s) { s["m"]["s"] = 2147483648LL; }, "bad map"},
        {"an owner short", [](Json& s) { s["o"].erase(s["o"].size() - 1); }, "cities do not match the map"},
        {"a garrison more", [](Json& s) { s["g"].push_back(3); }, "cities do not match the map"},
        {"a capital off the map", [&](Json& s) { s["cp"]["ann"] = lastCity + 1; }, "no such city"},
        {"a capital city off the map", [](Json& s) { s["cc"].push_back(-1); }, "no such city"},
        {"an army from nowhere", [](Json& s) { s["a"][0][3] = 40; }, "no such city"},
        {"an army off its road", [](Json& s) { s["a"][0][4] = s["a"][0][3]; }, "no such road"},
        {"a route off the roads", [](Json& s) { s["a"][0][7] = Json::array({s["a"][0][4]}); },
         "no such road"},
        {"a siege without defenders", [](Json& s) { s["sg"][0][5] = 0; }, "a siege needs both sides"},
        {"a siege without attackers", [](Json& s) { s["sg"][0][3] = -4; }, "a siege needs both sides"},
        {"a siege of a city off the map", [](Json& s) { s["sg"][0][1] = 18; }, "no such city"},
        {"an owner beyond the table", [](Json& s) { s["o"][0] = 9; }, "no such player"},
        {"no identity table", [](Json& s) { s.erase("pl"); }, "missing \"pl\""},
        {"no armies", [](Json& s) { s.erase("a"); }, "missing \"a\""},
        {"a short army",
         [](Json& s) {
             // Three elements are too few; the shortest army accepted in the test above has six.
             s["a"][0] = Json::array({1, 0, 3});
         },
         "short array"},
        {"a winner that is a number", [](Json& s) { s["w"] = 3; }, "expected a string"},
        {"a garrison that is text", [](Json& s) { s["g"][0] = "5"; }, "expected a number"},
        {"armies beyond any game",
         [](Json& s) {
             // The entries are bare numbers, which would not read as armies either. The expected
             // message is about their quantity, so the length has to be checked before any entry
             // is read.
             s["a"] = Json::array();
             for (int i = 0; i < 2000; ++i)
                 s["a"].push_back(s["a"].size());
         },
         "too many entries"},
    };
    for (const Case& c : cases) {
        // Each case spoils its own copy, so faults do not pile up from one case to the next.
        Json state = good;
        c.spoil(state);
        const ConquestRead read = ConquestGame::fromJson(state);
        EXPECT_FALSE(read.game) << c.name;
        EXPECT_EQ(read.error, c.message) << c.name;
    }
    EXPECT_EQ(ConquestGame::fromJson(Json::array()).error, "expected an object");
}

// Values of the right type but out of range are moved to the nearest limit instead of being
// refused, so the state still reads as a game.
TEST(ConquestStateJsonTest, NumbersAreHeldToTheirLegalRanges) {
    Json state = midGame().toJson();
    state["g"][0] = -5;
    // This is far beyond what an int can hold, so it must be limited to 1000000 while still a
    // double; converting first would be undefined behaviour.
    state["g"][1] = 1e300;
    // A fraction is cut off, not rounded: 7.9 becomes 7.
    state["g"][2] = 7.9;
    // Element 2 of an army is its count, at least 1, and element 5 its progress, at most 1. In the
    // siege below, elements 6, 8 and 10 are the seed, the duration and the survivors, which end at
    // 0, 25 and 1.
    state["a"][0][2] = 0;
    state["a"][0][5] = 2.5;
    state["sg"][0][6] = -12;
    state["sg"][0][8] = 600;
    state["sg"][0][10] = 0;
    state["cl"] = -3;
    state["sp"] = 1e9;
    state["rd"] = -1;
    // The largest unsigned 64-bit value would turn into -1 if read as signed and land on the lower
    // limit; it has to end at the upper one, 1000000000.
    state["na"] = 18446744073709551615ULL;
    const ConquestRead read = ConquestGame::fromJson(state);
    ASSERT_TRUE(read.game) << read.error;
    const ConquestGame& game = *read.game;
    EXPECT_EQ(game.garrisons[0], 0);
    EXPECT_EQ(game.garrisons[1], 1000000);
    EXPECT_EQ(game.garrisons[2], 7);
    EXPECT_EQ(game.armies[0].count, 1);
    EXPECT_EQ(game.armies[0].progress, 1);
    EXPECT_EQ(game.sieges[0].seed, 0);
    EXPECT_EQ(game.sieges[0].duration, 25);
    EXPECT_EQ(game.sieges[0].survivors, 1);
    EXPECT_EQ(game.clock, 0);
    EXPECT_EQ(game.spawnIn, 60);
    EXPECT_EQ(game.round, 1);
    EXPECT_EQ(game.nextArmyId, 1000000000);
}

TEST(ConquestStateJsonTest, EventsTravelAsArraysAndUnknownKindsAreSkipped) {
    // The second event has an empty string where the others have nothing. The two mean different
    // things and must not merge on the way.
    const std::vector<ConquestEvent> events = {
        {ConquestEventKind::clash, 2, "ann", 3, 5, std::nullopt, 0.456},
        {ConquestEventKind::conquered, 4, "bob", 0, std::nullopt, "", 0},
        {ConquestEventKind::won, 1, "bob", 0, std::nullopt, std::nullopt, 0},
    };
    for (const ConquestEvent& event : events) {
        const auto back = ConquestEvent::fromJson(Json::parse(event.toJson().dump()));
        ASSERT_TRUE(back);
        EXPECT_EQ(back->kind, event.kind);
        EXPECT_EQ(back->city, event.city);
        EXPECT_EQ(back->player, event.player);
        EXPECT_EQ(back->to, event.to);
        EXPECT_EQ(back->rival, event.rival);
        // The last element is written with two decimals, so 0.456 travels as 0.46 and comes back
        // 0.004 off, within the tolerance of half a hundredth.
        EXPECT_NEAR(back->along, event.along, 0.005);
    }
    EXPECT_EQ(events[0].toJson().dump(), R"(["clash",2,"ann",3,5,null,0.46])");
    // An unknown kind in a well-formed array yields an empty result without throwing, so a caller
    // can skip that event and go on.
    EXPECT_FALSE(ConquestEvent::fromJson(Json::parse(R"(["dance",1,"ann",0,null,null,0])")));
    const auto nullAlong = ConquestEvent::fromJson(Json::parse(R"(["held",1,"",0,null,"cat",null])"));
    ASSERT_TRUE(nullAlong);
    EXPECT_EQ(nullAlong->along, 0);
    // One element too few, a number in place of the player and a value that is no array all throw,
    // unlike a broken game state, which comes back as an error text.
    for (const char* broken :
         {R"(["held",1,"",0,null,"cat"])", R"(["held",1,7,0,null,"cat",0])", R"("held")"})
        EXPECT_THROW(ConquestEvent::fromJson(Json::parse(broken)), ConquestStateError) << broken;
}

} // namespace
} // namespace belmiq
