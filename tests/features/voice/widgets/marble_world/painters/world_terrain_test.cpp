/*
 * Checks the drawn terrain built from a map's cell classes: closed contours, lakes as holes, the
 * place of bridges, and the noise and smoothing behind the outlines. `paintedMap` builds small
 * maps with known cells, while the picture and cache tests use generated ones. `WorldTerrain::of`
 * hands out one drawing per map object, and the raster's `render` turns it into an image. Contours
 * are measured in units of ten to a cell, bridge points in cells.
 */
#include "features/voice/games/marble_world/engine/world_map.h"
#include "features/voice/games/marble_world/engine/world_map_generator.h"
#include "features/voice/widgets/marble_world/world_terrain.h"
#include "features/voice/widgets/marble_world/world_terrain_raster.h"

#include <QImage>
#include <QPainter>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace belmiq {
namespace {

// A map whose cells take the classes drawn by `classOf`, with no rivers, cities or roads.
std::shared_ptr<const WorldMap> paintedMap(std::int64_t w, std::int64_t h,
                                           const std::function<int(std::int64_t, std::int64_t)>& classOf,
                                           std::vector<WorldCity> cities = {},
                                           std::vector<WorldRoad> roads = {},
                                           std::vector<WorldRiver> rivers = {}) {
    // Cells are stored row by row: cell (x, y) is at x + y * w, so on a map 8 wide (3, 2) is at
    // 19.
    std::vector<std::uint8_t> terrain(std::size_t(w * h));
    for (std::int64_t y = 0; y < h; ++y)
        for (std::int64_t x = 0; x < w; ++x)
            terrain[std::size_t(x + y * w)] = std::uint8_t(classOf(x, y));
    return std::make_shared<const WorldMap>(w, h, std::move(terrain), std::move(rivers), std::move(cities),
                                            std::move(roads));
}

// A cell is 10 units wide, so the centre of (2, 2) is (25, 25).
QPointF cellCentre(std::int64_t x, std::int64_t y) {
    return QPointF((x + 0.5) * 10, (y + 0.5) * 10);
}

TEST(WorldTerrainTest, LandThatTouchesTheMapEdgeStillGetsAClosedCoast) {
    // All land: the coast runs round the map between its edge cells and the border ring (the
    // corners, with five outside neighbours, round off).
    const auto map = paintedMap(8, 5, [](auto, auto) { return 3; });
    const auto terrain = WorldTerrain::of(map);
    const QPainterPath& coast = terrain->contour(1);
    ASSERT_FALSE(coast.isEmpty());
    // Only the top and bottom rows, without their corner cells, whose centres may fall outside the
    // rounded outline.
    for (std::int64_t x = 1; x < 7; ++x)
        for (std::int64_t y : {0, 4})
            EXPECT_TRUE(coast.contains(cellCentre(x, y))) << x << "," << y;
    // One outline, closed on itself.
    const auto field = world_terrain::classField(8, 5, map->terrain());
    const auto chains = world_terrain::contourChains(field, 10, 7, 1.5);
    // A coast broken off at the map edge would come out as several chains.
    ASSERT_EQ(chains.size(), 1u);
    // Just beyond the centre of the border ring's corner cell, at (-5, -5): the coast must not
    // reach that far.
    EXPECT_FALSE(coast.contains(QPointF(-6, -6)));
}

TEST(WorldTerrainTest, ALakeInsideTheLandIsAHoleInEveryLandBand) {
    const auto map = paintedMap(12, 12, [](std::int64_t x, std::int64_t y) {
        // The lake covers cells 4 to 7 both ways, 40 to 80 in units, so (60, 60) is its middle.
        // Its class 0 lies below all three bands and the land's class 4 above them, so each band's
        // contour has to run round it.
        if (x >= 4 && x <= 7 && y >= 4 && y <= 7)
            return 0;
        return 4;
    });
    const auto terrain = WorldTerrain::of(map);
    for (int band : {1, 2, 3}) {
        EXPECT_FALSE(terrain->contour(band).contains(QPointF(60, 60))) << band;
        EXPECT_TRUE(terrain->contour(band).contains(cellCentre(2, 2))) << band;
    }
}

TEST(WorldTerrainTest, TheDrawingIsTheSameForTheSameContentAndCachedPerMapObject) {
    // The same arguments twice give equal content in two separate objects, which tells a cache
    // kept per object from one kept per content.
    const auto first = std::make_shared<const WorldMap>(generateWorldMap(7, 40, 26, 12, {}));
    const auto second = std::make_shared<const WorldMap>(generateWorldMap(7, 40, 26, 12, {}));
    EXPECT_EQ(WorldTerrain::of(first), WorldTerrain::of(first));
    EXPECT_NE(WorldTerrain::of(first), WorldTerrain::of(second));
    QRectF rect;
    // 40 by 26 cells are 400 by 260 units, so this is the whole map at one pixel to a unit. The
    // last argument is filled in by `render` and not used here.
    const QImage a = WorldTerrainRaster::render(*WorldTerrain::of(first), QRectF(0, 0, 400, 260), 1, rect);
    const QImage b = WorldTerrainRaster::render(*WorldTerrain::of(second), QRectF(0, 0, 400, 260), 1, rect);
    EXPECT_EQ(a, b);
    // The cache does not keep a map alive.
    std::weak_ptr<const WorldMap> gone;
    {
        // The block holds the one strong reference of this test. When it ends, the map must go,
        // even though `of` has already made a drawing for it.
        auto temporary = std::make_shared<const WorldMap>(generateWorldMap(3, 10, 8, 3, {}));
        gone = temporary;
        WorldTerrain::of(temporary);
    }
    EXPECT_TRUE(gone.expired());
}

TEST(WorldTerrainTest, BridgesStandOnTheCrossingNearestTheRoadsMiddle) {
    // The road runs from cell 1 to cell 11, so its middle is cell 6 with its centre at 6.5. The
    // crossing at 7.5 is 1 away and the one at 3.5 is 3 away.
    const std::vector<WorldCity> cities{{1, 5, "West"}, {11, 5, "East"}};
    // Two rivers across the road at x = 3.5 and x = 7.5; the middle is at 6.5.
    const std::vector<WorldRiver> rivers{{{3, 2}, {3, 8}}, {{7, 2}, {7, 8}}};
    const auto map = paintedMap(
        13, 10, [](auto, auto) { return 3; }, cities, {{0, 1, 10, true}}, rivers);
    const auto point = WorldTerrain::bridgePoint(*map, map->roads()[0]);
    ASSERT_TRUE(point);
    EXPECT_DOUBLE_EQ(point->x(), 7.5);
    EXPECT_DOUBLE_EQ(point->y(), 5.5);
    // The same road without rivers has nothing to cross and gives no point.
    const auto dry = paintedMap(13, 10, [](auto, auto) { return 3; }, cities, {{0, 1, 10, true}});
    EXPECT_FALSE(WorldTerrain::bridgePoint(*dry, dry->roads()[0]));
}

TEST(WorldTerrainTest, CellNoiseAndSmoothingFollowTheirRules) {
    // The noise must stay within 0 and 1 for negative cells too, and repeat exactly for the same
    // input, since equal maps have to give equal drawings.
    for (auto [x, y, s] : {std::array<std::int64_t, 3>{0, 0, 0}, {5, 9, 12}, {-3, 4, 7}}) {
        const double v = world_terrain::cellNoise(x, y, s);
        EXPECT_GE(v, 0.0);
        EXPECT_LE(v, 1.0);
        EXPECT_EQ(v, world_terrain::cellNoise(x, y, s));
    }
    EXPECT_EQ(world_terrain::cellNoise(0, 0, 0), 0.0);
    const std::vector<QPointF> square{{0, 0}, {4, 0}, {4, 4}, {0, 4}};
    // One pass puts two points on each edge, a quarter in from its ends: (0, 0) to (4, 0) gives
    // (1, 0) and (3, 0). An open line has three edges here and keeps both its end points: 3 * 2 +
    // 2 = 8.
    const auto open = world_terrain::chaikin(square, false, 1);
    ASSERT_EQ(open.size(), 8u);
    EXPECT_EQ(open.front(), QPointF(0, 0));
    EXPECT_EQ(open[1], QPointF(1, 0));
    EXPECT_EQ(open.back(), QPointF(0, 4));
    // A closed line has as many edges as points, so each pass doubles them: 4, 8, 16, 32.
    EXPECT_EQ(world_terrain::chaikin(square, true, 3).size(), 32u);
}

// A generated map drawn whole, for looking at; skipped unless BELMIQ_SHOTS_DIR is set.
TEST(WorldTerrainTest, PictureOfAGeneratedMap) {
    const QString dir = qEnvironmentVariable("BELMIQ_SHOTS_DIR");
    if (dir.isEmpty())
        GTEST_SKIP() << "BELMIQ_SHOTS_DIR is not set";
    const auto map = std::make_shared<const WorldMap>(generateWorldMap(42, 96, 60, 40, {}));
    WorldTerrainRaster raster(WorldTerrain::of(map));
    // Saving fails when the folder does not exist, which fails the test rather than skipping it.
    ASSERT_TRUE(raster.base().save(dir + "/world_terrain_96x60.png"));
    QRectF rect;
    ASSERT_TRUE(WorldTerrainRaster::render(*WorldTerrain::of(map), QRectF(300, 200, 200, 120), 8, rect)
                    .save(dir + "/world_terrain_detail.png"));
}

} // namespace
} // namespace belmiq
