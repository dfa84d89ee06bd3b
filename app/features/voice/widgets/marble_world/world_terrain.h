#pragma once

// The landscape of a marble map as vector art: sea, coast, the nested land bands, meadows, trees,
// hills, peaks, rivers, roads and bridges. Made once per map object (the contours are traced and
// smoothed once) and replayed by the terrain raster; cities and armies are drawn on top by others.

#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class QPainter;

namespace belmiq {

class WorldMap;
struct WorldRoad;

// Map units: one cell is 10 units.
inline constexpr double kWorldCellUnits = 10.0;

class WorldTerrain {
public:
    // The drawing of this map object: drawn at the first call, the same object afterwards. A new
    // map object gets a new drawing even with equal content; an entry goes with its map.
    static std::shared_ptr<const WorldTerrain> of(const std::shared_ptr<const WorldMap>& map);
    // Where the road crosses a river, in cell units; the crossing nearest the road's middle.
    static std::optional<QPointF> bridgePoint(const WorldMap& map, const WorldRoad& road);

    explicit WorldTerrain(const WorldMap& map);

    QSizeF size() const { return m_size; }
    // The outline of the land at or above `level` (0.5, 1.5 ... 6.5), even-odd filled.
    const QPainterPath& contour(int band) const { return m_contours[std::size_t(band)]; }

    // Draws the terrain in map units under the painter's transform; `area` (map units) and
    // `pixelsPerUnit` tell the blurred shallows how large to rasterise themselves.
    void paint(QPainter& painter, const QRectF& area, double pixelsPerUnit) const;

private:
    struct Peak {
        std::int64_t x;
        std::int64_t y;
        bool high;
    };

    void paintSymbols(QPainter& painter) const;
    void paintRivers(QPainter& painter) const;
    void paintRoads(QPainter& painter) const;
    void paintShallows(QPainter& painter, const QRectF& area, double pixelsPerUnit) const;

    QSizeF m_size;
    std::int64_t m_w = 0;
    std::int64_t m_h = 0;
    std::vector<std::uint8_t> m_classes;
    std::vector<QPainterPath> m_contours; // levels 0.5 to 6.5
    std::vector<Peak> m_peaks;
    std::vector<std::vector<QPointF>> m_rivers; // smoothed, map units
    struct Road {
        QPointF a;
        QPointF b;
        std::optional<QPointF> bridge; // map units
    };
    std::vector<Road> m_roads;
};

// The pieces of the drawing, for tests.
namespace world_terrain {

// A deterministic value in [0, 1] for a cell and a salt.
double cellNoise(std::int64_t x, std::int64_t y, std::int64_t salt);
// The (w + 2) x (h + 2) blurred class field with a -1 border ring.
std::vector<double> classField(std::int64_t w, std::int64_t h, const std::vector<std::uint8_t>& classes);
// Closed smoothed outlines (marching squares) of the field at the level, as polygons.
std::vector<std::vector<QPointF>> contourChains(const std::vector<double>& field, std::int64_t gw,
                                                std::int64_t gh, double level);
QPainterPath contourPath(const std::vector<double>& field, std::int64_t gw, std::int64_t gh, double level);
std::vector<QPointF> chaikin(std::vector<QPointF> points, bool closed, int passes);

} // namespace world_terrain

} // namespace belmiq
