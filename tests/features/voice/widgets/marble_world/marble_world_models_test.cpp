/*
 * Feeds small JSON documents to the readers of the marble world's map, state, army, player and
 * battle models and checks how each treats bad input. The readers answer in three ways: fall back
 * to a default, leave the bad entry out, or throw JsonFormatError, and the tests pin which one
 * applies where. The map tests share one builder for a valid 3 by 2 map and override single keys
 * of it. The others write their JSON inline, so no state passes from test to test.
 */
#include "core/utils/debug_print.h"
#include "features/voice/widgets/marble_world/marble_world_models.h"

#include <gtest/gtest.h>

namespace belmiq {
namespace {

// An override replaces the whole value of its key; nothing is merged or adjusted. A test that
// changes only w or h therefore keeps the six terrain bytes, which then no longer match the grid.
Json mapJson(const Json& overrides) {
    Json map = {{"w", 3}, {"h", 2}, {"terrain", "AAECAwQF"}, {"rivers", Json::array()},
                {"cities", Json::array()}, {"roads", Json::array()}};
    for (auto it = overrides.begin(); it != overrides.end(); ++it)
        map[it.key()] = it.value();
    return map;
}

// The default text decodes to 6 bytes, one for each cell of 3 x 2. "AAECAwQ=" is valid Base64 but
// gives 5 bytes, so the whole terrain becomes zeros instead of keeping the five and padding the
// last.
TEST(WorldMapReadingTest, TerrainOfTheWrongLengthOrNotBase64ReadsAsZeros) {
    EXPECT_EQ(worldMapFromJson(mapJson({})).terrain(), (std::vector<std::uint8_t>{0, 1, 2, 3, 4, 5}));
    for (const char* terrain : {"AAECAwQ=", "not base64 at all!", ""}) {
        EXPECT_EQ(worldMapFromJson(mapJson({{"terrain", terrain}})).terrain(), std::vector<std::uint8_t>(6, 0))
            << terrain;
    }
    EXPECT_EQ(worldMapFromJson(mapJson({{"terrain", 42}})).terrain(), std::vector<std::uint8_t>(6, 0));
}

TEST(WorldMapReadingTest, SizesBeyondTheBoundsFailTheRead) {
    // The 1e15 pair multiplies to 1e30, beyond a 64-bit integer, so a cell count alone can't be
    // relied on to reject it. The last pair has an allowed width but one row more than the cell
    // bound holds.
    for (const Json& size : {Json{{"w", -1}}, Json{{"h", -3}}, Json{{"w", 1025}},
                             Json{{"w", 1e15}, {"h", 1e15}}, Json{{"w", kMaxWorldMapSide + 1}, {"h", 1}},
                             Json{{"w", kMaxWorldMapSide}, {"h", kMaxWorldMapCells / kMaxWorldMapSide + 1}}})
        EXPECT_THROW(worldMapFromJson(mapJson(size)), JsonFormatError) << size.dump();
    // A fractional size is cut, not rounded: 2.9 gives 2.
    EXPECT_EQ(worldMapFromJson(mapJson({{"w", 2.9}})).w(), 2);
    const Json largest = {{"w", kMaxWorldMapSide}, {"h", kMaxWorldMapCells / kMaxWorldMapSide}};
    // Exactly at the bounds the read succeeds. The six default bytes don't fit this grid, so the
    // terrain is zeros at full size.
    EXPECT_EQ(worldMapFromJson(mapJson(largest)).terrain().size(), std::size_t(kMaxWorldMapCells));
}

TEST(WorldMapReadingTest, CitiesRoadsAndRiversPastTheirBoundsAreLeftOutOnceLogged) {
    // The entries are identical and valid, so only their number can make the reader drop some.
    // Repeated roads on one pair each count towards the bound.
    const Json cities = Json(std::vector<Json>(std::size_t(kMaxWorldCities) + 5, Json::array({2, 1, "Far"})));
    const Json roads = Json(std::vector<Json>(std::size_t(kMaxWorldRoads) + 5, Json::array({0, 1, 1.0, 0})));
    const Json longRiver =
        Json(std::vector<Json>(std::size_t(kMaxWorldRiverCells) - 10, Json::array({1, 1})));
    // The cell bound is shared by the rivers together: the first uses all but 10, the second gets
    // 10 of its 20 cells, and the third finds none left.
    const Json rivers = Json::array({longRiver, Json(std::vector<Json>(20, Json::array({0, 0}))), longRiver});
    // The capture has to exist before the read, or the lines logged during it would be missed.
    DebugPrintCapture log;
    const WorldMap map =
        worldMapFromJson(mapJson({{"cities", cities}, {"roads", roads}, {"rivers", rivers}}));
    EXPECT_EQ(map.cities().size(), std::size_t(kMaxWorldCities));
    EXPECT_EQ(map.roads().size(), std::size_t(kMaxWorldRoads));
    ASSERT_EQ(map.rivers().size(), 2u) << "the river past the cells' bound is not read";
    EXPECT_EQ(map.rivers()[1].size(), 10u);
    // One line for each kind that overflowed (cities, roads, rivers), not one for each dropped
    // entry.
    EXPECT_EQ(log.lines().size(), 3) << log.lines().join(u'\n').toStdString();

    // One-cell rivers test the bound on the number of rivers apart from the one on cells.
    const Json many =
        Json(std::vector<Json>(std::size_t(kMaxWorldRivers) + 1, Json::array({Json::array({0, 0})})));
    EXPECT_EQ(worldMapFromJson(mapJson({{"rivers", many}})).rivers().size(), std::size_t(kMaxWorldRivers));
    const Json states = Json(std::vector<Json>(std::size_t(kMaxWorldCities) + 1, Json::array({-1, 3, 0})));
    EXPECT_EQ(WorldState::fromJson({{"cities", states}}).cities.size(), std::size_t(kMaxWorldCities));
}

TEST(WorldMapReadingTest, RoadsAreReadByShapeAndIndexedBothWays) {
    // The last city has a number for a name, which reads as an empty name and keeps the city, so
    // index 5 stays usable by the roads.
    const Json cities = Json::array({{0, 0, "A"}, {1, 0, "B"}, {2, 0, "C"}, {0, 1, "D"}, {1, 1, "E"}, {2, 1, 7}});
    const Json roads = Json::array({{0, 1, 4.25, 1}, {0, 2, 4}, {2, 5, "far", 0}, {1, 9, 3.0, 0}, "junk",
                                    {3, 4, 2.0, 0}, {4, 3, 2.5, 1}});
    const WorldMap map = worldMapFromJson(mapJson({{"cities", cities}, {"roads", roads}}));
    ASSERT_EQ(map.cities().size(), 6u);
    EXPECT_EQ(map.cities()[5].name, "");
    ASSERT_EQ(map.roads().size(), 4u); // the 3-item entry, the text and the road to no city are skipped
    EXPECT_EQ(map.roads()[0], (WorldRoad{0, 1, 4.25, true}));
    EXPECT_EQ(map.road(2, 5), map.road(5, 2));
    // Without this check the comparison above would also pass if both lookups found nothing.
    ASSERT_NE(map.road(2, 5), nullptr);
    EXPECT_EQ(map.road(2, 5)->length, 0.0);
    EXPECT_EQ(map.road(0, 2), nullptr);
    EXPECT_EQ(map.road(3, 4)->length, 2.5); // the later road on one pair wins
    // A city's point is the centre of its cell: cell (1, 0) gives (1.5, 0.5).
    EXPECT_EQ(map.cityAt(1), (MapPoint{1.5, 0.5}));
    EXPECT_EQ(map.cityAt(6), std::nullopt);
    EXPECT_EQ(map.cityAt(-1), std::nullopt);
}

// Roads name cities by index. Skipping the malformed second entry would move "C" from 2 to 1 and
// silently attach roads to the wrong city, so the read throws. The second case is one column too
// far: x runs from 0 to 2 at width 3.
TEST(WorldMapReadingTest, AMalformedCityFailsTheReadInsteadOfRenumberingTheRest) {
    EXPECT_THROW(worldMapFromJson(mapJson({{"cities", Json::array({{0, 0, "A"}, {1, 0}, {2, 1, "C"}})}})),
                 JsonFormatError);
    EXPECT_THROW(worldMapFromJson(mapJson({{"cities", Json::array({{3, 0, "Outside"}})}})), JsonFormatError);
}

TEST(WorldMapReadingTest, RiversKeepTheirPlaceAndOnlyCellsOnTheGrid) {
    // An extra item is ignored, {1} is too short, {5, 5} is off the grid and 2.7 is cut to 2. The
    // text entry stays as an empty river so that later rivers keep their index.
    const Json rivers = Json::array({Json::array({{0, 0}, {1, 0, 9}, {1}, {5, 5}, {2.7, 1}}), "not a river"});
    const WorldMap map = worldMapFromJson(mapJson({{"rivers", rivers}}));
    ASSERT_EQ(map.rivers().size(), 2u);
    EXPECT_EQ(map.rivers()[0], (WorldRiver{{0, 0}, {1, 0}, {2, 1}}));
    EXPECT_TRUE(map.rivers()[1].empty());
}

TEST(WorldStateReadingTest, PlayersLandAtTheirIndexWithPlaceholdersBefore) {
    const Json state = {{"v", 4},
                        {"players", Json::array({{{"i", 3}, {"name", "Ada"}, {"color", "#00ff80"}, {"status", "playing"}},
                                                 "junk", {{"i", -2}, {"name", "Gone"}}, {{"i", 1u << 20}}})}};
    const WorldState read = WorldState::fromJson(state);
    EXPECT_EQ(read.v, 4);
    ASSERT_EQ(read.players.size(), 4u);
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(read.players[std::size_t(k)].i, k);
        EXPECT_EQ(read.players[std::size_t(k)].status, "left");
        EXPECT_EQ(read.players[std::size_t(k)].color, kWorldNeutralColor);
    }
    EXPECT_EQ(read.players[3].name, "Ada");
    EXPECT_EQ(read.players[3].color, qRgb(0, 255, 128));
    EXPECT_EQ(read.player(4), nullptr);
    EXPECT_EQ(read.clanOf(7), "");
}

TEST(WorldStateReadingTest, CityEntriesReadInOrderAndAMalformedOneFailsTheRead) {
    // The fourth item is optional and reads as false when absent; with fewer than three items the
    // whole read throws.
    const WorldState read = WorldState::fromJson({{"cities", Json::array({{2, 7, 1}, {-1, 3, 0, 1}})}});
    EXPECT_EQ(read.cities, (std::vector<WorldCityState>{{2, 7, true, false}, {-1, 3, false, true}}));
    EXPECT_THROW(WorldState::fromJson({{"cities", Json::array({{2, 7, 1}, {2, 7}, {0, 1, 0}})}}), JsonFormatError);
}

TEST(WorldArmyReadingTest, ProgressIsClampedAndTheRouteKeepsWholeNumbers) {
    // Only JSON integers stay in the route, so 3.0 goes as well as 4.5. Likewise move needs a real
    // boolean, and 1 doesn't count as true.
    const WorldArmy army = WorldArmy::fromJson(
        {{"id", 9}, {"progress", 1.7}, {"route", Json::array({3, 4.5, "x", 7, 3.0})}, {"move", 1}});
    EXPECT_EQ(army.progress, 1.0);
    EXPECT_EQ(army.route, (std::vector<qint64>{3, 7}));
    EXPECT_FALSE(army.move);
    EXPECT_EQ(army.owner, -1);
    EXPECT_EQ(WorldArmy::fromJson({{"progress", -0.2}}).progress, 0.0);
}

TEST(WorldMeReadingTest, NumbersIntervalsAndSlotsFallBackToTheirDefaults) {
    // A negative number becomes 0, while a missing one becomes 1.
    EXPECT_EQ(WorldMe::fromJson({{"number", -3}}).number, 0);
    EXPECT_EQ(WorldMe::fromJson(Json::object()).number, 1);
    EXPECT_EQ(WorldMe::fromJson({{"dropEvery", 0}}).dropEvery, std::chrono::seconds(15));
    EXPECT_EQ(WorldMe::fromJson({{"dropEvery", nullptr}}).dropEvery, std::chrono::seconds(15));
    EXPECT_EQ(WorldMe::fromJson({{"dropEvery", 30}}).dropEvery, std::chrono::seconds(30));

    const Json nine = Json::array({"x2", "x2", "/4", "=", "x4", "+2", "+3", "/2", "x2"});
    EXPECT_EQ(WorldMe::fromJson({{"slots", nine}}).slotRow[2], WorldSlot::quarter);
    // One unknown slot, a row of eight or a value that isn't a list each bring back the whole
    // default row; good slots aren't kept from a bad row.
    Json oneWrong = nine;
    oneWrong[4] = "x3";
    Json eight = nine;
    eight.erase(8);
    for (const Json& row : {oneWrong, eight, Json("x2")})
        EXPECT_EQ(WorldMe::fromJson({{"slots", row}}).slotRow, kDefaultWorldSlotRow) << row.dump();
}

TEST(WorldMeReadingTest, AClanIdOfTheWrongTypeFailsTheSnapshot) {
    EXPECT_EQ(WorldMe::fromJson({{"clanServerId", "s1"}}).clanServerId, QString("s1"));
    EXPECT_EQ(WorldMe::fromJson({{"clanServerId", nullptr}}).clanServerId, std::nullopt);
    // Unlike the numbers above, a wrongly typed id has no fallback, and the error passes up
    // through the snapshot's reader.
    EXPECT_THROW(WorldSnapshot::fromJson({{"me", {{"clanServerId", 5}}}}), JsonFormatError);
    EXPECT_THROW(WorldSnapshot::fromJson({{"game", {{"winnerServerId", 5}}}}), JsonFormatError);
}

TEST(WorldBattleReadingTest, InvalidBattlesAreDropped) {
    const Json valid = {{"battleId", 7},
                        {"seed", 11},
                        {"startedAt", "2026-03-01T10:00:00Z"},
                        {"durationMs", 25000},
                        {"attacker", {{"player", 1}, {"count", 4}, {"hat", "crown"}}},
                        {"defender", {{"count", 3}, {"weapon", ""}}}};
    const std::optional<WorldBattle> battle = WorldBattle::fromJson(valid);
    ASSERT_TRUE(battle);
    EXPECT_EQ(battle->endsAt(), QDateTime(QDate(2026, 3, 1), QTime(10, 0, 25), Qt::UTC));
    EXPECT_EQ(battle->attacker.hat, QString("crown"));
    EXPECT_EQ(battle->defender.weapon, std::nullopt);
    EXPECT_EQ(battle->defender.player, -1);

    Json noDefender = valid;
    noDefender["defender"]["count"] = 0;
    Json noStart = valid;
    noStart.erase("startedAt");
    // 7.0 equals 7 in value but is stored as a floating-point number, and the id must be an
    // integer.
    Json realId = valid;
    realId["battleId"] = 7.0;
    for (const Json& invalid : {noDefender, noStart, realId})
        EXPECT_FALSE(WorldBattle::fromJson(invalid)) << invalid.dump();
    const WorldMe me = WorldMe::fromJson({{"battles", Json::array({valid, realId, 3})}});
    EXPECT_EQ(me.battles.size(), 1u);
}

TEST(WorldColorTest, SixHexDigitsWithOrWithoutAHash) {
    EXPECT_EQ(worldColor("#A1b2C3"), qRgb(0xA1, 0xB2, 0xC3));
    EXPECT_EQ(worldColor("a1B2c3"), qRgb(0xA1, 0xB2, 0xC3));
    // "+12345" and "0x1234" have the right length and a lenient hex parser could accept them, so
    // each character must be a hex digit. Only one hash is taken off.
    for (const char* text : {"#a1b2c", "", "+12345", "0x1234", "##a1b2c3"})
        EXPECT_EQ(worldColor(text), kWorldNeutralColor) << text;
}

TEST(WorldSnapshotReadingTest, MissingPartsTakeTheirDefaults) {
    const WorldSnapshot empty = WorldSnapshot::fromJson(Json::object());
    EXPECT_FALSE(empty.game);
    EXPECT_FALSE(empty.map);
    EXPECT_FALSE(empty.state);
    EXPECT_EQ(empty.me.reason, "game_over");
    EXPECT_FALSE(empty.usurper);

    const WorldSnapshot read = WorldSnapshot::fromJson(
        {{"game", {{"status", "running"}, {"now", "2026-03-01T10:00:00+02:00"}}}, {"usurper", {{"userId", ""}}}});
    ASSERT_TRUE(read.game);
    EXPECT_TRUE(read.game->running());
    // The offset is applied: 10:00 at +02:00 is 08:00 UTC. With no end time given, endsAt takes
    // the value of now.
    EXPECT_EQ(read.game->now, QDateTime(QDate(2026, 3, 1), QTime(8, 0), Qt::UTC));
    EXPECT_EQ(read.game->endsAt, read.game->now);
    EXPECT_FALSE(read.usurper);
    EXPECT_EQ(WorldUsurper::fromJson({{"userId", "u1"}, {"streak", 3}})->streak, 3);
}

} // namespace
} // namespace belmiq
