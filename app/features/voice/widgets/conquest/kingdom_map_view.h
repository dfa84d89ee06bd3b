#pragma once

// The island of the running conquest game under pan and zoom: terrain, territories, cities with
// their garrisons, names and flags, marching armies and the rings of fresh conquests, all drawn by
// the world game's painters through a view of the game in the world game's records; then the
// kingdom's own notes (musters, clashes, people out or joining) and the rings of the cities an
// order may pick. Taps feed the action picker while it is picking.

#include "features/voice/widgets/conquest/kingdom_city_layer.h"
#include "features/voice/widgets/marble_world/world_map_source.h"

#include <QMargins>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace belmiq {

class ConquestGame;
class MarbleActionPicker;
class MarbleFitButton;
class MarbleKingdomSession;
class WorldMapTransform;
class WorldTerrainRaster;
class WorldZoomButtons;

// The game as the world game's painters read it, rebuilt at most once per frame.
class KingdomWorldSource : public WorldMapSource {
public:
    KingdomWorldSource(std::function<const MarbleKingdomSession*()> session,
                       std::function<QColor(const std::string&)> colorOf,
                       std::function<QString(const std::string&)> nameOf);

    // Rebuilds the records for a new frame number or a replaced game.
    void build(int frame);

    std::shared_ptr<const WorldMap> map() const override { return m_map; }
    std::shared_ptr<const WorldState> state() const override { return m_state; }
    const WorldMe& me() const override { return m_me; }
    QDateTime localNow() const override;
    const std::vector<WorldCityEvent>& events() const override { return m_events; }
    double armyProgress(const WorldArmy& army) const override { return army.progress; }

private:
    std::function<const MarbleKingdomSession*()> m_session;
    std::function<QColor(const std::string&)> m_colorOf;
    std::function<QString(const std::string&)> m_nameOf;
    int m_frame = -1;
    const ConquestGame* m_game = nullptr;
    std::shared_ptr<const WorldMap> m_map;
    std::shared_ptr<WorldState> m_state;
    WorldMe m_me;
    std::vector<WorldCityEvent> m_events;
};

class KingdomMapView : public QWidget {
    Q_OBJECT
public:
    KingdomMapView(std::function<const MarbleKingdomSession*()> session, MarbleActionPicker& picker,
                   std::function<QColor(const std::string&)> colorOf,
                   std::function<QString(const std::string&)> nameOf, QWidget* parent = nullptr);
    ~KingdomMapView() override;

    // Phone: no frame, the fit button, and the content kept clear of the floating panels.
    void setPhone(bool phone, QMargins insets);
    // One frame: the records, the scale and the settle count move on, and the map repaints.
    void frame(int tick);

    WorldMapTransform& transform() { return *m_transform; }
    const KingdomWorldSource& source() const { return m_source; }
    const KingdomCityLayer& cityLayer() const { return m_cities; }
    bool userMoved() const { return m_userMoved; }
    // Where a city sits in the widget.
    QPointF cityOnScreen(int city) const;
    void fit();
    void zoom(double factor);

    // The land of a map with three cells of sea around it, cut to the map.
    static QRectF island(const WorldMap& map);
    // The zoom scale from which city names are written.
    static double namesFrom(const WorldMap& map);
    // The view that shows `target` centred at the largest scale the box allows.
    static QTransform fitFor(QSizeF box, const QRectF& target, bool phone, QMargins insets);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void layoutMap();
    void placeButtons();
    void paintNotes(QPainter& painter, double s) const;
    double scale() const;
    void tap(QPointF scene);

    std::function<const MarbleKingdomSession*()> m_session;
    MarbleActionPicker& m_picker;
    std::function<QColor(const std::string&)> m_colorOf;
    std::function<QString(const std::string&)> m_nameOf;
    KingdomWorldSource m_source;
    WorldMapTransform* m_transform;
    std::unique_ptr<WorldTerrainRaster> m_raster;
    std::shared_ptr<const WorldMap> m_rasterMap;
    QRectF m_island;
    double m_namesFrom = 1;
    bool m_phone = false;
    int m_tick = 0;
    QMargins m_insets;
    std::optional<QSize> m_fitSize;
    std::optional<QMargins> m_fitInsets;
    bool m_userMoved = false;
    std::optional<QTransform> m_lastMatrix;
    int m_stillFrames = 0;
    bool m_focused = false;
    KingdomCityLayer m_cities;
    WorldZoomButtons* m_zoom;
    MarbleFitButton* m_fit;
};

} // namespace belmiq
