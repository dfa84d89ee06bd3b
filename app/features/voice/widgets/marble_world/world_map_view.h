#pragma once

// The world map panel: the waiting and failure states before a map exists, then the map with
// its layers (terrain raster, flags, cities, armies, city targets) under a pan-and-zoom view,
// the opening and fitted views, the view remembered per map, and the settle step that updates
// what depends on the zoom once the view has come to rest.

#include "features/voice/widgets/marble_world/world_terrain_raster.h"

#include <QFutureWatcher>
#include <QPointer>
#include <QRectF>
#include <QTransform>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QPushButton;

namespace belmiq {

class Clock;
class MarbleActionPicker;
class MarbleWorldController;
class WorldMap;
class WorldMapTransform;

class WorldMapView : public QWidget {
    Q_OBJECT
public:
    static constexpr qint64 kSettleMs = 150;

    WorldMapView(MarbleWorldController& world, MarbleActionPicker& picker, Clock& clock,
                 std::function<bool()> wide, QWidget* parent = nullptr);
    ~WorldMapView() override;

    WorldMapTransform& transform() { return *m_transform; }
    // The terrain's images, once drawn: until then the map shows its cities over the sea.
    WorldTerrainRaster* raster() const { return m_raster.get(); }
    double settledScale() const { return m_settledScale; }
    QRectF detailRect() const { return m_detailRect; }
    bool moved() const { return m_moved; }
    bool settlePending() const { return m_settleTimer != 0; }
    bool gesturing() const { return m_gesturing; }

    void zoom(double factor);
    void fitPressed();
    // The views of the wide and phone forms, for the viewport and content given.
    QTransform openingTransform(QSizeF viewport, QSizeF content) const;
    QTransform fitTransform(QSizeF viewport, QSizeF content) const;
    // Where the city of `index` sits in the widget, for tests and the benchmark.
    QPointF cityOnScreen(qint64 index) const;
    // A pan by hand, as a drag does it (gesture start, move, end).
    void panBy(QPointF delta);
    // Paints the map into `painter` as a frame would (the benchmark's entry).
    void paintMap(QPainter& painter);
    // Forget every remembered view (tests).
    static void forgetSavedViews();

signals:
    void settled();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void onWorld();
    void layoutMap();
    void drawTerrain(std::shared_ptr<const WorldMap> map);
    void onTerrainDrawn();
    void onTransform();
    void gestureStart();
    void gestureEnd();
    void settle();
    void settleSoon();
    double scale() const;
    void paintTargets(QPainter& painter) const;
    void tap(QPointF scene);

    MarbleWorldController& m_world;
    MarbleActionPicker& m_picker;
    Clock& m_clock;
    std::function<bool()> m_wide;
    WorldMapTransform* m_transform;
    std::unique_ptr<WorldTerrainRaster> m_raster;
    std::shared_ptr<const WorldMap> m_rasterMap;
    QFutureWatcher<WorldTerrainBase> m_terrainDrawing;
    bool m_gesturing = false;
    int m_settleTimer = 0;
    double m_settledScale = 1.0;
    QRectF m_detailRect{QPointF(-1e9, -1e9), QPointF(1e9, 1e9)};
    std::optional<QSizeF> m_lastViewport;
    bool m_moved = false;
    QLabel* m_status;
    QPushButton* m_retry;
};

} // namespace belmiq
