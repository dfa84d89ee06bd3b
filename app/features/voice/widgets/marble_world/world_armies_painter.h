#pragma once

// Flags beside owned cities, and marching armies with their counts, the way still ahead of a
// move and the rings and captions of recent city events.

#include <QPointF>
#include <functional>
#include <optional>

class QPainter;

namespace belmiq {

class WorldMapSource;
struct BannerItem;

enum class WorldCityFlags { plain, banners };

// One city's flag at the marker's upper right; the cloth shrinks so it never grows wider than
// 1.65 marker radii.
void paintCityFlag(QPainter& painter, QPointF centre, const BannerItem& banner, bool capital, double radius,
                   double scale, double time);

class WorldFlagsPainter {
public:
    WorldFlagsPainter(const WorldMapSource& source, std::function<double()> scale, WorldCityFlags mode,
                      std::function<double()> clock = {});
    void paint(QPainter& painter) const;

private:
    const WorldMapSource& m_source;
    std::function<double()> m_scale;
    WorldCityFlags m_mode;
    std::function<double()> m_clock;
};

class WorldArmiesPainter {
public:
    WorldArmiesPainter(const WorldMapSource& source, std::function<double()> scale);
    void paint(QPainter& painter) const;

    static constexpr double kEventSeconds = 2.2;

private:
    const WorldMapSource& m_source;
    std::function<double()> m_scale;
};

} // namespace belmiq
