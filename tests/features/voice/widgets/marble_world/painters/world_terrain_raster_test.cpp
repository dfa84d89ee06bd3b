#include "features/voice/games/marble_world/engine/world_map.h"
#include "features/voice/widgets/marble_world/world_terrain.h"
#include "features/voice/widgets/marble_world/world_terrain_raster.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace belmiq {
namespace {

std::shared_ptr<const WorldTerrain> terrainOf(std::int64_t w, std::int64_t h) {
    static std::vector<std::shared_ptr<const WorldMap>> kept;
    auto map = std::make_shared<const WorldMap>(w, h, std::vector<std::uint8_t>(std::size_t(w * h), 3),
                                                std::vector<WorldRiver>{}, std::vector<WorldCity>{},
                                                std::vector<WorldRoad>{});
    kept.push_back(map);
    return WorldTerrain::of(map);
}

TEST(WorldTerrainRasterTest, TheBaseKeepsToItsBudget) {
    WorldTerrainRaster wide(terrainOf(96, 60));
    EXPECT_EQ(wide.base().size(), QSize(2048, 1280));
    WorldTerrainRaster small(terrainOf(68, 20));
    EXPECT_EQ(small.baseScale(), 3.0);
    EXPECT_EQ(small.base().size(), QSize(2040, 600));
}

TEST(WorldTerrainRasterTest, ADetailIsMadeOnlyPastAQuarterAboveTheBase) {
    WorldTerrainRaster raster(terrainOf(40, 30)); // base scale 3
    QSignalSpy changes(&raster, &WorldTerrainRaster::changed);
    const QRectF view(100, 100, 100, 80);
    raster.focus(view, 1.25 * 3);
    EXPECT_FALSE(raster.hasDetail());
    EXPECT_EQ(changes.count(), 0); // dropping no detail tells nobody
    raster.focus(view, 1.25 * 3 + 0.01);
    ASSERT_TRUE(raster.hasDetail());
    EXPECT_EQ(changes.count(), 1);
    // A quarter of the longer side around the view, within the map.
    EXPECT_EQ(raster.detailRect().topLeft(), QPointF(75, 75));
    EXPECT_NEAR(raster.detailRect().width(), 150, 0.5);
    EXPECT_NEAR(raster.detailRect().height(), 130, 0.5);
    raster.focus(QRectF(-50, -50, 10, 10), 8);
    EXPECT_FALSE(raster.hasDetail());
    EXPECT_EQ(changes.count(), 2);
}

TEST(WorldTerrainRasterTest, ADetailIsKeptWithinItsZoomBandAndRect) {
    WorldTerrainRaster raster(terrainOf(40, 30));
    QSignalSpy changes(&raster, &WorldTerrainRaster::changed);
    const QRectF view(100, 100, 60, 40);
    raster.focus(view, 6);
    ASSERT_EQ(changes.count(), 1);
    // Zooming out by 1.5: the detail is 1.5 times the new scale, within 1.6; the view is inside.
    raster.focus(QRectF(95, 95, 70, 50), 4);
    EXPECT_EQ(changes.count(), 1);
    EXPECT_EQ(raster.detailScale(), 6);
    // Zooming in by 1.5 from the detail's scale: 0.67 of the new one, below 0.9.
    raster.focus(view, 9);
    EXPECT_EQ(changes.count(), 2);
    EXPECT_EQ(raster.detailScale(), 9);
    // A pan out of the detail's rectangle redraws it.
    raster.focus(QRectF(300, 200, 60, 40), 9);
    EXPECT_EQ(changes.count(), 3);
}

TEST(WorldTerrainRasterTest, AHugeViewGetsTheLargestDetailTheBudgetsAllow) {
    WorldTerrainRaster raster(terrainOf(100, 60)); // base scale 2.048
    const QRectF view(0, 0, 1000, 600);
    raster.focus(view, 5.0);
    ASSERT_TRUE(raster.hasDetail());
    EXPECT_LE(double(raster.detail().width()) * raster.detail().height(), WorldTerrainRaster::kDetailPixels);
    EXPECT_LE(raster.detail().width(), 4096);
    EXPECT_EQ(raster.detailRect().topLeft(), QPointF(0, 0));
    // At most 1.1 times the base after the budgets: no detail.
    WorldTerrainRaster tight(terrainOf(100, 100)); // a square map: the budget allows the base's own scale
    tight.focus(QRectF(0, 0, 1000, 1000), 5);
    EXPECT_FALSE(tight.hasDetail());
}

TEST(WorldTerrainRasterTest, DisposedRastersIgnoreFocus) {
    WorldTerrainRaster raster(terrainOf(20, 20));
    raster.dispose();
    raster.focus(QRectF(10, 10, 30, 30), 20);
    EXPECT_FALSE(raster.hasDetail());
    EXPECT_TRUE(raster.base().isNull());
}

} // namespace
} // namespace belmiq
