/*
 * Checks the world map generator stage by stage and then as a whole. Noise and its own maths
 * routines give heights, heights become terrain classes, and on that grid rivers are traced,
 * cities placed and named, and roads laid. The stage tests mostly use small hand-made grids, so
 * that the expected cells can be followed by hand. River tracing writes its marks into the grid,
 * and the road step reads them to tell where a bridge is needed.
 */
#include "features/voice/games/marble_world/engine/world_map_generator.h"
#include "features/voice/games/marble_world/engine/world_map_math.h"

#include <gtest/gtest.h>

#include <bit>
#include <set>

namespace belmiq {
namespace {

using namespace world_map_gen;

std::uint64_t genTestBits(double value) { return std::bit_cast<std::uint64_t>(value); }

// Makes a grid of one class without rivers. Cells are stored row by row, so both vectors need w *
// h entries.
Grid openGrid(std::int64_t w, std::int64_t h, std::uint8_t cls = 3) {
    return Grid{w, h, std::vector<std::uint8_t>(std::size_t(w * h), cls), std::vector<int>(std::size_t(w * h), 0)};
}

// pow16 raises its argument to the power 1.6: 0.5 gives 0.3299. The results are compared by bits,
// since heights must come out the same wherever a map is built.
TEST(WorldMapMathTest, OwnRoutinesGiveTheReferenceBits) {
    EXPECT_EQ(genTestBits(world_map_math::pow16(0.5)), genTestBits(0.32987697769322355));
    // One unit in the last place below the correctly rounded power.
    EXPECT_EQ(genTestBits(world_map_math::pow16(0.75)), genTestBits(0.6310997693134871));
    EXPECT_EQ(genTestBits(world_map_math::exp(1.0)), genTestBits(2.718281828459045));
    EXPECT_EQ(genTestBits(world_map_math::log(0.5)), genTestBits(-0.6931471805599453));
    EXPECT_EQ(world_map_math::pow16(0.0), 0.0);
    EXPECT_EQ(world_map_math::pow16(1.0), 1.0);
    // frexp splits 12 into 0.75 * 2^4, and ldexp puts the parts together again.
    const world_map_math::Frexp parts = world_map_math::frexp(12.0);
    EXPECT_EQ(parts.mantissa, 0.75);
    EXPECT_EQ(parts.exponent, 4);
    EXPECT_EQ(world_map_math::ldexp(0.75, 4), 12.0);
    EXPECT_EQ(world_map_math::ldexp(1.0, 1010), 0x1p1010);
    EXPECT_EQ(world_map_math::ldexp(1.0, -1010), 0x1p-1010);
}

TEST(WorldMapGenTest, ClassThresholdsSitAtTheQuantilePositions) {
    // The heights are 599 down to 0, so each value equals its rank and the value h sits at index
    // 599 - h. The descending order also shows that classes come back in the order of the input
    // and not sorted.
    std::vector<double> heights;
    for (int i = 599; i >= 0; --i)
        heights.push_back(i);
    const std::vector<std::uint8_t> classes = classify(heights);
    const auto classOf = [&](int height) { return int(classes[std::size_t(599 - height)]); };
    // 0.41 * 600 is 245.99999999999997, so the second threshold is the 244th height.
    const std::vector<std::pair<int, int>> expected = {{0, 0},   {179, 0}, {180, 1}, {244, 1}, {245, 2},
                                                       {275, 2}, {276, 3}, {419, 3}, {420, 4}, {497, 4},
                                                       {498, 5}, {551, 5}, {552, 6}, {584, 6}, {585, 7},
                                                       {599, 7}};
    for (auto [height, cls] : expected)
        EXPECT_EQ(classOf(height), cls) << "height " << height;
}

TEST(WorldMapGenTest, NoiseAtWholeCoordinatesIsTheCellHash) {
    EXPECT_EQ(valueNoise(77, 3.0, 5.0), worldHash2(77, 3, 5));
    // y is a whole number, so just the two neighbours along x are blended and the result lies
    // between their hashes.
    const double between = valueNoise(77, 3.5, 5.0);
    EXPECT_GE(between, std::min(worldHash2(77, 3, 5), worldHash2(77, 4, 5)));
    EXPECT_LE(between, std::max(worldHash2(77, 3, 5), worldHash2(77, 4, 5)));
}

TEST(WorldMapGenTest, TheCentreKeepsItsNoiseAndTheBorderSinks) {
    // Cell (2, 2) is the centre of a 5 x 5 grid and a corner of a 3 x 3 one; the noise is the same.
    const std::vector<double> five = worldHeightMap(9, 5, 5);
    const std::vector<double> three = worldHeightMap(9, 3, 3);
    // Index x + y * width, so cell (2, 2) is entry 12 of one map and entry 8 of the other. The
    // centre stands 0.9 above its noise and the corner has nothing added, so taking off 0.9 must
    // leave equal bits.
    EXPECT_EQ(genTestBits(five[2 + 2 * 5] - 0.9), genTestBits(three[2 + 2 * 3]));
}

std::vector<MapCell> walk(const Grid& grid, MapCell from, MapCell to) {
    std::vector<MapCell> visited;
    lineCheck(grid, from.x, from.y, to.x, to.y, &visited);
    return visited;
}

TEST(WorldMapGenTest, LineWalksCrossBothCellsAtACorner) {
    const Grid grid = openGrid(6, 6);
    // A diagonal runs exactly through the corners where four cells meet. Both side cells are
    // visited before the diagonal one: (1, 0) and (0, 1) come before (1, 1). Otherwise a line
    // could slip between two blocking cells.
    EXPECT_EQ(walk(grid, {0, 0}, {2, 2}),
              (std::vector<MapCell>{{0, 0}, {1, 0}, {0, 1}, {1, 1}, {2, 1}, {1, 2}, {2, 2}}));
    // Here the line rises to y = 0.5 at x = 1.5, again a corner, so (2, 0) and (1, 1) both appear.
    EXPECT_EQ(walk(grid, {0, 0}, {3, 1}), (std::vector<MapCell>{{0, 0}, {1, 0}, {2, 0}, {1, 1}, {2, 1}, {3, 1}}));
    // The line crosses y = 0.5 at x = 1, in the middle of a cell edge, so no extra cells are
    // added.
    EXPECT_EQ(walk(grid, {0, 0}, {4, 2}),
              (std::vector<MapCell>{{0, 0}, {1, 0}, {1, 1}, {2, 1}, {3, 1}, {3, 2}, {4, 2}}));
    EXPECT_EQ(walk(grid, {4, 2}, {4, 2}), (std::vector<MapCell>{{4, 2}}));
}

TEST(WorldMapGenTest, MountainsAndWaterBlockAWalkAndRiversMarkIt) {
    Grid grid = openGrid(6, 6);
    EXPECT_FALSE(lineCheck(grid, 0, 0, 2, 2).blocked);
    grid.classes[grid.index(0, 1)] = 6; // a side cell of the first corner
    EXPECT_TRUE(lineCheck(grid, 0, 0, 2, 2).blocked);
    grid.classes[grid.index(0, 1)] = 1;
    EXPECT_TRUE(lineCheck(grid, 0, 0, 2, 2).blocked);
    grid.classes[grid.index(0, 1)] = 3;
    // (2, 1) is a side cell of the second corner. A river there is reported but does not block the
    // walk.
    grid.rivers[grid.index(2, 1)] = 1;
    const LineCheck check = lineCheck(grid, 0, 0, 2, 2);
    EXPECT_FALSE(check.blocked);
    EXPECT_TRUE(check.river);
}

// One source at the west end of the middle row, water at `waterX`, everything else grass.
Grid riverTestGrid(std::int64_t waterX) {
    Grid grid = openGrid(10, 3);
    grid.classes[grid.index(0, 1)] = 5;
    grid.classes[grid.index(waterX, 1)] = 0;
    return grid;
}

TEST(WorldMapGenTest, ARiverTakesTheFirstOfEqualNeighboursAndEndsInWater) {
    Grid grid = riverTestGrid(9);
    const std::vector<double> flat(30, 0.0); // east, west, south, north: east wins every tie
    WorldRand rand(4);
    // The last argument gives the least and greatest number of rivers, so {1, 1} asks for exactly
    // one.
    const std::vector<WorldRiver> rivers = traceRivers(grid, flat, rand, {1, 1});
    ASSERT_EQ(rivers.size(), 1u);
    WorldRiver expected;
    // The river includes the water cell it ends in, which makes ten cells, but the marks checked
    // below stop one cell earlier.
    for (std::int64_t x = 0; x <= 9; ++x)
        expected.push_back({x, 1});
    EXPECT_EQ(rivers[0], expected);
    for (std::int64_t x = 0; x <= 8; ++x)
        EXPECT_EQ(grid.riverAt(x, 1), 1);
    EXPECT_EQ(grid.riverAt(9, 1), 0); // the water cell keeps its own value
    EXPECT_EQ(grid.riverAt(0, 0), 0);
}

TEST(WorldMapGenTest, AShortRiverIsDroppedWithoutAMark) {
    // With water at x = 5 the river would have six cells, which is too short. The marks must stay
    // untouched as well, or roads would get bridges over a river that is not in the list.
    Grid grid = riverTestGrid(5);
    const std::vector<double> flat(30, 0.0);
    WorldRand rand(4);
    EXPECT_TRUE(traceRivers(grid, flat, rand, {1, 1}).empty());
    EXPECT_EQ(grid.rivers, std::vector<int>(30, 0));
}

TEST(WorldMapGenTest, SpacingAllowsADistanceOfExactlyThreeOnlyBelowThree) {
    const Grid grid = openGrid(12, 12);
    // (5, 5) and (8, 5) are exactly 3 apart, while (7, 5) is too close to both. Three cities are
    // asked for, and fewer come back when the spacing leaves no room.
    const std::vector<MapCell> candidates = {{5, 5}, {8, 5}, {7, 5}};
    EXPECT_EQ(placeAt(grid, candidates, 3, 2.9999999999999982), (std::vector<MapCell>{{5, 5}, {8, 5}}));
    EXPECT_EQ(placeAt(grid, candidates, 3, 3.1999999999999984).size(), 1u);
    EXPECT_EQ(placeAt(grid, {}, 3, 4.8).size(), 0u);
}

TEST(WorldMapGenTest, TheFirstCityGoesToTheDensestOfTheFirst302Candidates) {
    const Grid grid = openGrid(60, 60);
    std::vector<MapCell> candidates;
    // i / 2 runs past 50 rows, so cells in these two columns repeat; the list may hold duplicates.
    for (int i = 0; i < 302; ++i)
        candidates.push_back({1 + (i % 2) * 50, 1 + (i / 2) % 50}); // two sparse columns far apart
    for (int i = 0; i < 40; ++i)
        candidates.push_back({25 + i % 5, 25 + i / 5}); // a dense spot after position 301
    const std::vector<MapCell> placed = placeAt(grid, candidates, 1, 4.8);
    ASSERT_EQ(placed.size(), 1u);
    // Had the later block been considered, the city could have landed at x from 25 to 29.
    EXPECT_TRUE(placed[0].x == 1 || placed[0].x == 51);
}

TEST(WorldMapGenTest, NamesStayUniqueThroughNumbersOnceTheSyllablesRunOut) {
    WorldRand rand(21);
    // At least 500 names have to be made unique by a number.
    const std::vector<std::string> names = cityNames(9500, rand); // beyond the 9000 syllable names
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), names.size());
    EXPECT_TRUE(std::any_of(names.begin(), names.end(), [](const std::string& n) { return n.ends_with(" 2"); }));
    for (const std::string& name : names) {
        ASSERT_FALSE(name.empty());
        EXPECT_TRUE(name[0] >= 'A' && name[0] <= 'Z') << name;
    }
}

TEST(WorldMapGenTest, RoadLengthsAreRoundedToOneDecimal) {
    const Grid grid = openGrid(12, 12);
    EXPECT_EQ(buildRoads(grid, {{2, 3}, {5, 7}}), (std::vector<WorldRoad>{{0, 1, 5.0, false}}));
    // The square root of 5 is 2.236, stored as 2.2.
    EXPECT_EQ(buildRoads(grid, {{2, 3}, {3, 5}}), (std::vector<WorldRoad>{{0, 1, 2.2, false}}));
}

TEST(WorldMapGenTest, ARoadPassingACityIsLeftToTheJoiningStep) {
    const Grid grid = openGrid(12, 12);
    // The segment from city 0 to city 1 passes 0.4 cells from city 2.
    const std::vector<WorldRoad> roads = buildRoads(grid, {{2, 3}, {5, 7}, {3, 5}});
    EXPECT_EQ(roads, (std::vector<WorldRoad>{{0, 2, 2.2, false}, {1, 2, 2.8, false}}));
}

TEST(WorldMapGenTest, BlockedPairsGetNoRoadAndRiversMakeBridges) {
    Grid grid = openGrid(12, 12);
    for (std::int64_t y = 0; y < 12; ++y)
        grid.classes[grid.index(6, y)] = 7; // a mountain wall
    grid.rivers[grid.index(3, 3)] = 1;
    const std::vector<WorldRoad> roads = buildRoads(grid, {{1, 3}, {5, 3}, {9, 3}});
    // City 2 lies behind the wall and stays without a road; buildRoads does not force everything
    // to be connected. The road from 0 to 1 crosses the river cell (3, 3), so it is a bridge.
    EXPECT_EQ(roads, (std::vector<WorldRoad>{{0, 1, 4.0, true}}));
}

TEST(WorldMapGeneratorTest, AGeneratedMapIsConsistentAndRepeatable) {
    const WorldMap map = generateWorldMap(123456, 37, 23, 18, {2, 4});
    const WorldMap again = generateWorldMap(123456, 37, 23, 18, {2, 4});
    EXPECT_EQ(map.terrain(), again.terrain());
    EXPECT_EQ(map.cities(), again.cities());
    EXPECT_EQ(map.roads(), again.roads());
    EXPECT_EQ(map.rivers(), again.rivers());

    EXPECT_EQ(map.terrain().size(), 37u * 23u);
    EXPECT_LE(map.cities().size(), 18u);
    // The lower limit is 1 although at least 2 rivers are asked for, because short ones are
    // dropped.
    EXPECT_GE(map.rivers().size(), 1u);
    EXPECT_LE(map.rivers().size(), 4u);
    std::set<std::string> names;
    for (const WorldCity& city : map.cities()) {
        EXPECT_TRUE(isCityGround(map.terrain()[std::size_t(city.x + city.y * 37)]));
        // Cities keep one cell away from the border of the 37 x 23 map.
        EXPECT_TRUE(city.x >= 1 && city.x <= 35 && city.y >= 1 && city.y <= 21);
        names.insert(city.name);
    }
    EXPECT_EQ(names.size(), map.cities().size());
    for (const WorldRoad& road : map.roads()) {
        // The smaller index comes first, so a pair of cities has just one way to be written.
        EXPECT_LT(road.a, road.b);
        EXPECT_TRUE(map.hasCity(road.b));
    }
    // Asking for no cities is valid and gives an empty list, whereas a map one cell wide is
    // rejected with an exception.
    EXPECT_TRUE(generateWorldMap(5, 30, 19, 0, {2, 4}).cities().empty());
    EXPECT_THROW(generateWorldMap(5, 1, 19, 4, {2, 4}), std::invalid_argument);
}

} // namespace
} // namespace belmiq
