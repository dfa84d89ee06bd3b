#pragma once

// What lies over a marble map while an order is picked: a ring on every city the step offers,
// the chosen source, the route of the order; and the rule that finds the city a tap hits.

#include <QPointF>
#include <optional>
#include <vector>

class QPainter;

namespace belmiq {

class MarbleActionPicker;
class WorldMap;

struct MarbleCityTargets {
    // The centre of every city of the map in map units, in city order.
    static std::vector<QPointF> centres(const WorldMap& map);
    // The nearest city within `radius`; of equally near cities the higher index.
    static std::optional<qint64> hit(const std::vector<QPointF>& cities, QPointF point, double radius);
    // A tap while the picker picks: the city it hits is picked, a tap beside every city cancels.
    static void tap(MarbleActionPicker& picker, const std::vector<QPointF>& cities, QPointF point,
                    double radius);
    static void paint(QPainter& painter, const MarbleActionPicker& picker, const std::vector<QPointF>& cities,
                      double ringRadius, double unit, bool lightTheme);
};

} // namespace belmiq
