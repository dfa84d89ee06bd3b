#pragma once

// What lies over a marble map while an order is picked: a ring on every city the step offers,
// the chosen source, the route of the order; and the rule that finds the city a tap hits.

#include <QPointF>
#include <optional>
#include <vector>

class QPainter;

namespace belmiq {

class MarbleActionPicker;

struct MarbleCityTargets {
    // The nearest city within `radius`; of equally near cities the higher index.
    static std::optional<qint64> hit(const std::vector<QPointF>& cities, QPointF point, double radius);
    static void paint(QPainter& painter, const MarbleActionPicker& picker, const std::vector<QPointF>& cities,
                      double ringRadius, double unit, bool lightTheme);
};

} // namespace belmiq
