#pragma once

// The terrain held as images so the map paints images instead of replaying vector art: one base
// image of the whole map at a moderate resolution and, zoomed in far enough, one detail image of
// the area in view at screen resolution. Both are bounded by pixel budgets.

#include <QImage>
#include <QObject>
#include <QRectF>
#include <memory>

class QPainter;

namespace belmiq {

class WorldMap;
class WorldTerrain;

// A map's terrain with its base image: what a raster starts from.
struct WorldTerrainBase {
    std::shared_ptr<const WorldTerrain> terrain;
    QImage image;
    double scale = 1;
};

class WorldTerrainRaster : public QObject {
    Q_OBJECT
public:
    static constexpr double kBaseSide = 2048;        // pixels on the base image's longer side
    static constexpr double kDetailSide = 4096;      // pixels on either side of a detail image
    static constexpr double kDetailPixels = 4194304; // pixels of a detail image in all

    explicit WorldTerrainRaster(std::shared_ptr<const WorldTerrain> terrain, QObject* parent = nullptr);
    explicit WorldTerrainRaster(WorldTerrainBase base, QObject* parent = nullptr);

    // The terrain and base image of a map, drawn on any thread: a large map takes a second or
    // more, which the interface thread must not wait for.
    static WorldTerrainBase baseOf(const std::shared_ptr<const WorldMap>& map);

    // Brings the detail in line with a view that has settled: the map rectangle under the
    // viewport and the device pixels per map unit. Renders synchronously when a new detail is due.
    void focus(const QRectF& visible, double scale);
    // Base and detail in map units under the caller's map transform.
    void paint(QPainter& painter) const;
    void dispose();

    double baseScale() const { return m_baseScale; }
    const QImage& base() const { return m_base; }
    bool hasDetail() const { return !m_detail.isNull(); }
    const QImage& detail() const { return m_detail; }
    QRectF detailRect() const { return m_detailRect; }
    double detailScale() const { return m_detailScale; }
    bool disposed() const { return m_disposed; }

    // The terrain of `area` at `scale` pixels per unit; `rect` gets the image's own extent.
    static QImage render(const WorldTerrain& terrain, const QRectF& area, double scale, QRectF& rect);

signals:
    void changed();

private:
    void setDetail(QImage image, QRectF rect, double scale);

    std::shared_ptr<const WorldTerrain> m_terrain;
    double m_baseScale = 1;
    QImage m_base;
    QImage m_detail;
    QRectF m_detailRect;
    double m_detailScale = 0;
    bool m_disposed = false;
};

} // namespace belmiq
