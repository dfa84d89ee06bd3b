/*
 * Works on the cities of a map as a plain list of points, where the place in the list is the
 * city's number. A tap is turned into such a number and handed to the picker, and the painter
 * reads the picker's source, route and choices back as places in the same list. Nothing is kept
 * between calls, so the points, the tap and the radii of one call must share one coordinate space.
 */
#include "features/voice/widgets/marble_world/marble_city_targets.h"

#include "features/voice/games/marble_world/engine/world_map.h"
#include "features/voice/widgets/marble_world/marble_action_picker.h"
#include "features/voice/widgets/marble_world/world_terrain.h"

#include <QColor>
#include <QPainter>
#include <cmath>

namespace belmiq {

std::vector<QPointF> MarbleCityTargets::centres(const WorldMap& map) {
    std::vector<QPointF> points;
    points.reserve(map.cities().size());
    // Half a cell is added to reach the middle: a city in column 3 lies at 3.5 cells.
    for (const WorldCity& city : map.cities())
        points.emplace_back((double(city.x) + 0.5) * kWorldCellUnits,
                            (double(city.y) + 0.5) * kWorldCellUnits);
    return points;
}

std::optional<qint64> MarbleCityTargets::hit(const std::vector<QPointF>& cities, QPointF point,
                                             double radius) {
    std::optional<qint64> best;
    double bound = radius;
    for (std::size_t i = 0; i < cities.size(); ++i) {
        const QPointF d = cities[i] - point;
        const double distance = std::hypot(d.x(), d.y());
        // The bound shrinks with each hit, and the equal sign lets a later city replace one just
        // as near: with radius 20 and distances 12, 15 and 12 the bound falls to 12, the second
        // fails and index 2 wins.
        if (distance <= bound) {
            bound = distance;
            best = qint64(i);
        }
    }
    return best;
}

void MarbleCityTargets::tap(MarbleActionPicker& picker, const std::vector<QPointF>& cities, QPointF point,
                            double radius) {
    if (picker.step() == MarbleActionStep::idle)
        return;
    if (const auto city = hit(cities, point, radius))
        picker.tapCity(*city);
    else
        picker.cancel();
}

void MarbleCityTargets::paint(QPainter& painter, const MarbleActionPicker& picker,
                              const std::vector<QPointF>& cities, double ringRadius, double unit,
                              bool lightTheme) {
    using Step = MarbleActionStep;
    const Step step = picker.step();
    // Numbers from the picker that do not fit the list passed in are skipped, so a shorter list is
    // not read past its end.
    auto inList = [&](qint64 i) { return i >= 0 && std::size_t(i) < cities.size(); };
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const auto from = picker.from();
    if (from && inList(*from)) {
        if (const auto route = picker.path()) {
            QColor color = QColor::fromRgba(step == Step::attackAmount ? 0xFFFF7043 : 0xFF4FC3F7);
            color.setAlphaF(0.85f);
            QPen pen(color, 3 * unit);
            pen.setCapStyle(Qt::RoundCap);
            painter.setPen(pen);
            for (std::size_t k = 0; k + 1 < route->size(); ++k) {
                if (!inList((*route)[k]) || !inList((*route)[k + 1]))
                    continue;
                const QPointF a = cities[std::size_t((*route)[k])];
                const QPointF b = cities[std::size_t((*route)[k + 1])];
                const QPointF d = b - a;
                // The divisor is at least 1, so two cities on one point cause no division by zero.
                // Each stretch runs from ring edge to ring edge: with centres 100 apart and rings
                // of 20 it covers 20 to 80.
                const QPointF u = d / std::max(std::hypot(d.x(), d.y()), 1.0);
                painter.drawLine(a + u * ringRadius, b - u * ringRadius);
            }
        }
        painter.setBrush(Qt::NoBrush);
        const QPointF c = cities[std::size_t(*from)];
        // The wide dark stroke goes first; the light one over it leaves 1.75 units of dark on
        // either side.
        painter.setPen(QPen(QColor::fromRgba(0xFF4A3A28), 7 * unit));
        painter.drawEllipse(c, ringRadius + 3 * unit, ringRadius + 3 * unit);
        painter.setPen(QPen(QColor::fromRgba(0xFFE8C98A), 3.5 * unit));
        painter.drawEllipse(c, ringRadius + 3 * unit, ringRadius + 3 * unit);
    }
    QRgb rgb = 0xFFE8C98A;
    if (step == Step::muster)
        rgb = lightTheme ? 0xFF035E44 : 0xFF10B981;
    else if (step == Step::attackTo)
        rgb = 0xFFFF7043;
    else if (step == Step::moveTo || step == Step::moveAmount)
        rgb = 0xFF4FC3F7;
    QColor fill = QColor::fromRgba(rgb);
    fill.setAlphaF(0.16f);
    for (qint64 i : picker.selectable()) {
        if (!inList(i))
            continue;
        painter.setBrush(fill);
        painter.setPen(QPen(QColor::fromRgba(rgb), 2.5 * unit));
        painter.drawEllipse(cities[std::size_t(i)], ringRadius, ringRadius);
    }
    painter.restore();
}

} // namespace belmiq
