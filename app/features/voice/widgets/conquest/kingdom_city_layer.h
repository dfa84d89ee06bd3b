#pragma once

// The cities of the kingdom map (territories, markers, garrisons, labels and names), the dearest
// of its layers, kept as a picture: it is drawn again only when what it shows changes, the zoom
// or the widget changes, or a pan leaves the margin drawn around the view; other frames blit it.

#include "features/voice/widgets/marble_world/marble_world_models.h"

#include <QImage>
#include <QRgb>
#include <QSize>
#include <QString>
#include <QTransform>
#include <functional>
#include <tuple>
#include <vector>

class QPainter;

namespace belmiq {

class WorldMap;
class WorldMapSource;

class KingdomCityLayer {
public:
    // Before a paint: a new map, another local player, a player's name, colour, tag or status, or a
    // city's owner, garrison, capital or siege has the layer drawn anew.
    void watch(const WorldMapSource& source);
    // Blits the layer for `view` (map units to the widget's logical pixels), drawing it first with
    // `draw` (under the map transform) when the picture is out of date.
    void paint(QPainter& painter, const QTransform& view, QSize size, double dpr,
               const std::function<void(QPainter&)>& draw);
    // How many times the layer was drawn.
    int draws() const { return m_draws; }

private:
    struct Key {
        const WorldMap* map = nullptr;
        bool joined = false;
        qint64 index = -1;
        std::vector<std::tuple<QString, QRgb, QString, QString>> players;
        std::vector<WorldCityState> cities;
        bool operator==(const Key&) const = default;
    };
    bool fresh(const QTransform& view, QSize size, double dpr) const;

    Key m_key;
    int m_version = 0;
    int m_drawnVersion = -1;
    QImage m_picture;
    QTransform m_drawnView;
    QSize m_drawnSize;
    QSize m_margin;
    int m_draws = 0;
};

} // namespace belmiq
