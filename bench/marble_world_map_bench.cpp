// Frame time of the world map while panning and zooming a generated 96 x 60 map with 40 owned
// cities, marching armies and flags at 1280 x 800: the terrain raster, flags, cities and armies
// painted as the map view paints them. The settle after a gesture (label area and the raster's
// detail image) is measured apart: it runs once when the view comes to rest. Building the terrain
// is measured for a generated map and for the largest a hostile server can have read.

#include "features/voice/games/marble_world/engine/world_map_generator.h"
#include "features/voice/widgets/marble_world/marble_world_models.h"
#include "features/voice/widgets/marble_world/world_armies_painter.h"
#include "features/voice/widgets/marble_world/world_map_painter.h"
#include "features/voice/widgets/marble_world/world_map_source.h"
#include "features/voice/widgets/marble_world/world_map_transform.h"
#include "features/voice/widgets/marble_world/world_terrain.h"
#include "features/voice/widgets/marble_world/world_terrain_raster.h"
#include "percentiles.h"

#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>
#include <cmath>
#include <string>

using namespace belmiq;
using namespace belmiq::bench;

namespace {

constexpr QSize kViewport(1280, 800);

// A world in mid-game: every city owned by one of eight players of four clans, armies on the
// first roads.
class BenchSource : public WorldMapSource {
public:
    BenchSource()
        : m_map(std::make_shared<const WorldMap>(generateWorldMap(42, 96, 60, 40, {}))) {
        std::vector<WorldPlayer> players;
        for (int i = 0; i < 8; ++i) {
            WorldPlayer player;
            player.i = i;
            player.userId = QString("u%1").arg(i);
            player.name = QString("Player %1").arg(i);
            player.clanTag = QString("C%1X").arg(i % 4);
            player.clanServerId = QString("s%1").arg(i % 4);
            player.color = QColor::fromHsv(i * 45, 160, 220).rgba();
            players.push_back(player);
        }
        std::vector<WorldCityState> cities(m_map->cities().size());
        for (std::size_t c = 0; c < cities.size(); ++c)
            cities[c] = {qint64(c % 8), qint64(5 + c * 7 % 90), c < 8, c % 9 == 0};
        std::vector<WorldArmy> armies;
        for (std::size_t r = 0; r < m_map->roads().size() && r < 12; ++r) {
            WorldArmy army;
            army.id = qint64(r);
            army.owner = qint64(r % 8);
            army.from = m_map->roads()[r].a;
            army.to = m_map->roads()[r].b;
            army.count = 12 + qint64(r);
            army.progress = 0.5;
            army.move = r % 2 == 0;
            armies.push_back(army);
        }
        m_state = std::make_shared<WorldState>(1, std::move(players), std::move(cities), std::move(armies),
                                               std::vector<WorldClan>{});
        m_me.joined = true;
        m_me.index = 0;
    }

    std::shared_ptr<const WorldMap> map() const override { return m_map; }
    std::shared_ptr<const WorldState> state() const override { return m_state; }
    const WorldMe& me() const override { return m_me; }
    QDateTime localNow() const override { return QDateTime::currentDateTimeUtc(); }
    const std::vector<WorldCityEvent>& events() const override { return m_events; }
    double armyProgress(const WorldArmy& army) const override { return army.progress; }

private:
    std::shared_ptr<const WorldMap> m_map;
    std::shared_ptr<WorldState> m_state;
    WorldMe m_me;
    std::vector<WorldCityEvent> m_events;
};

struct MapFrame {
    BenchSource source;
    WorldTerrainRaster raster{WorldTerrain::of(source.map())};
    WorldMapTransform transform;
    QImage frame{kViewport, QImage::Format_ARGB32_Premultiplied};
    double settledScale = 1;
    QRectF detail{QPointF(-1e9, -1e9), QPointF(1e9, 1e9)};

    MapFrame() {
        const QSizeF content(960, 600);
        const double fit =
            std::min(kViewport.width() / content.width(), kViewport.height() / content.height());
        transform.bound(QSizeF(kViewport), content, 0.9 * fit, std::max(8 * fit, 4.0));
        transform.setValue(WorldMapTransform::fit(QSizeF(kViewport), content));
        settle();
    }

    void settle() {
        settledScale = transform.scale();
        const QTransform inverse = transform.value().inverted();
        const QRectF visible(inverse.map(QPointF(0, 0)),
                             inverse.map(QPointF(kViewport.width(), kViewport.height())));
        const double grow = std::max(visible.width(), visible.height());
        detail = visible.adjusted(-grow, -grow, grow, grow);
        raster.focus(visible, settledScale);
    }

    // `layers`: bit 0 terrain, 1 flags, 2 cities, 3 armies.
    void paint(int layers = 15) {
        QPainter painter(&frame);
        painter.fillRect(frame.rect(), QColor::fromRgba(0xFF1D4A73));
        painter.setTransform(transform.value());
        if (layers & 1)
            raster.paint(painter);
        const double s = settledScale;
        auto scale = [s] { return s; };
        if (layers & 2)
            WorldFlagsPainter(source, scale, WorldCityFlags::banners).paint(painter);
        const QRectF area = detail;
        auto visible = [area] { return std::optional(area); };
        if (layers & 4)
            WorldMapPainter(source, scale, visible, 1.8).paint(painter);
        if (layers & 8)
            WorldArmiesPainter(source, scale).paint(painter);
    }
};

// One frame of a pan and pinch gesture: the view moves and zooms a little every frame, the
// painters keep the settled scale until the gesture ends (every 60 frames).
void BM_WorldMapPanAndZoomFrame(benchmark::State& state) {
    MapFrame map;
    Percentiles times;
    int frame = 0;
    for (auto _ : state) {
        const double zoom = 1.0 + 0.01 * std::sin(frame / 15.0);
        QTransform next = map.transform.value();
        next = WorldMapTransform::make(next.m11() * zoom, next.dx() + 6 * std::cos(frame / 40.0),
                                       next.dy() + 4 * std::sin(frame / 50.0));
        map.transform.setValue(next);
        times.start();
        map.paint();
        times.stop();
        if (++frame % 60 == 0)
            map.settle();
    }
    times.report(state);
}
BENCHMARK(BM_WorldMapPanAndZoomFrame)->Unit(benchmark::kMillisecond)->Iterations(600);

// The same frames zoomed in close (four times the fit), where the detail image carries the terrain.
void BM_WorldMapCloseUpFrame(benchmark::State& state) {
    MapFrame map;
    map.transform.zoomBy(4);
    map.settle();
    Percentiles times;
    int frame = 0;
    for (auto _ : state) {
        QTransform next = map.transform.value();
        next = WorldMapTransform::make(next.m11(), next.dx() + 5 * std::cos(frame / 30.0),
                                       next.dy() + 3 * std::sin(frame / 45.0));
        map.transform.setValue(next);
        times.start();
        map.paint();
        times.stop();
        if (++frame % 60 == 0)
            map.settle();
    }
    times.report(state);
}
BENCHMARK(BM_WorldMapCloseUpFrame)->Unit(benchmark::kMillisecond)->Iterations(600);

// One layer alone at the fitted view (argument: 1 terrain, 2 flags, 4 cities, 8 armies).
void BM_WorldMapLayer(benchmark::State& state) {
    MapFrame map;
    Percentiles times;
    for (auto _ : state) {
        times.start();
        map.paint(int(state.range(0)));
        times.stop();
    }
    times.report(state);
}
BENCHMARK(BM_WorldMapLayer)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond)->Iterations(200);

// The settle that follows a zoom gesture: a new detail image of the view.
void BM_WorldMapSettleAfterZoom(benchmark::State& state) {
    MapFrame map;
    Percentiles times;
    int step = 0;
    for (auto _ : state) {
        map.transform.zoomBy(step++ % 2 == 0 ? 3.0 : 1.0 / 3.0);
        times.start();
        map.settle();
        times.stop();
    }
    times.report(state);
}
BENCHMARK(BM_WorldMapSettleAfterZoom)->Unit(benchmark::kMillisecond)->Iterations(20);

// Building the terrain drawing of a new map and its base image (once per map).
void BM_WorldTerrainOfANewMap(benchmark::State& state) {
    Percentiles times;
    for (auto _ : state) {
        auto map = std::make_shared<const WorldMap>(generateWorldMap(42, 96, 60, 40, {}));
        times.start();
        WorldTerrainRaster raster(WorldTerrain::of(map));
        benchmark::DoNotOptimize(raster.base().width());
        times.stop();
    }
    times.report(state);
}
BENCHMARK(BM_WorldTerrainOfANewMap)->Unit(benchmark::kMillisecond)->Iterations(5);

// A map as a hostile server may send it, `w` x `h` cells: every cell of a random class (the most
// outlines and peaks), `rivers` rivers of `riverCells` cells winding row by row across it,
// `cities` cities on a lattice and a bridged road from each to the next, each crossing them all.
Json hostileMapJson(qint64 w, qint64 h, qint64 cities, qint64 rivers, qint64 riverCells) {
    QByteArray terrain(w * h, Qt::Uninitialized);
    for (qint64 i = 0; i < terrain.size(); ++i)
        terrain[i] = char((std::uint64_t(i) * 0x9E3779B97F4A7C15ULL) >> 61);
    Json river = Json::array();
    for (qint64 k = 0; k < riverCells; ++k) {
        const qint64 row = k / w % h;
        river.push_back(Json::array({row % 2 == 0 ? k % w : w - 1 - k % w, row}));
    }
    Json riverList = Json::array();
    for (qint64 r = 0; r < rivers; ++r)
        riverList.push_back(river);
    Json cityList = Json::array();
    const qint64 perRow = std::max<qint64>(1, qint64(std::sqrt(double(cities))));
    for (qint64 c = 0; c < cities; ++c)
        cityList.push_back(
            Json::array({c % perRow * w / perRow, c / perRow * h / perRow % h, "City " + std::to_string(c)}));
    Json roads = Json::array();
    for (qint64 c = 0; c + 1 < cities; ++c)
        roads.push_back(Json::array({c, c + 1, 10.0, 1}));
    return {{"w", w},
            {"h", h},
            {"terrain", terrain.toBase64().toStdString()},
            {"rivers", riverList},
            {"cities", cityList},
            {"roads", roads}};
}

// Reading a hostile server's map and building its terrain drawing and base image, as the world
// screen does when the snapshot arrives (arguments: w, h, cities, rivers, cells per river): at the
// world's usual size, at the reader's bounds, and past them on every count but the size.
void BM_WorldTerrainOfAHostileMap(benchmark::State& state) {
    const Json json =
        hostileMapJson(state.range(0), state.range(1), state.range(2), state.range(3), state.range(4));
    Percentiles times;
    for (auto _ : state) {
        times.start();
        const auto map = std::make_shared<const WorldMap>(worldMapFromJson(json));
        WorldTerrainRaster raster(WorldTerrain::of(map));
        benchmark::DoNotOptimize(raster.base().width());
        times.stop();
    }
    times.report(state);
}
constexpr qint64 kBoundRiverCells = kMaxWorldRiverCells / kMaxWorldRivers;
BENCHMARK(BM_WorldTerrainOfAHostileMap)
    ->Args({96, 60, 120, 4, 500})
    ->Args({kMaxWorldMapSide, kMaxWorldMapCells / kMaxWorldMapSide, kMaxWorldCities, kMaxWorldRivers,
            kBoundRiverCells})
    ->Args({kMaxWorldMapSide, kMaxWorldMapCells / kMaxWorldMapSide, 4 * kMaxWorldCities, 4 * kMaxWorldRivers,
            4 * kBoundRiverCells})
    ->ArgNames({"w", "h", "cities", "rivers", "cells"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

} // namespace
