/*
 * Two painters lay the changing parts of the war over the world map, one for flags and one for
 * armies and recent events. Neither stores anything between frames: each asks the source for the
 * current map and state, draws nothing while either is absent, and derives positions from march
 * progress or the clock. Coordinates are map units, so a length divided by the scale keeps its
 * size on screen at any zoom. The radius of the city marker ties the parts together, because
 * flags, march lines and event rings are all placed from it.
 */
#include "features/voice/widgets/marble_world/world_armies_painter.h"

#include "core/l10n/translations.h"
#include "features/voice/widgets/marble_world/world_map_painter.h"
#include "features/voice/widgets/marble_world/world_map_source.h"
#include "features/voice/widgets/marble_world/world_terrain.h"
#include "shared/banners/banner_catalog.h"
#include "shared/banners/banner_painter.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

namespace belmiq {

using namespace marble_colors;

namespace {

// The half cell moves the point from the cell's corner to its middle: x = 3 gives 3.5 cells. The
// index is not checked here, so callers bound it first, by the loop count or by hasCity.
QPointF cityCentre(const WorldMap& map, qint64 i) {
    const WorldCity& city = map.cities()[std::size_t(i)];
    return QPointF((double(city.x) + 0.5) * kWorldCellUnits, (double(city.y) + 0.5) * kWorldCellUnits);
}

double length(QPointF v) {
    return std::hypot(v.x(), v.y());
}

QPen armyPen(const QColor& color, double width) {
    QPen pen(color, width);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    return pen;
}

} // namespace

void paintCityFlag(QPainter& painter, QPointF c, const BannerItem& banner, bool capital, double radius,
                   double s, double t) {
    const double W = (capital ? 17 : 14) / s;
    // Shrinks the flag once its screen-sized width would outgrow the marker. At scale 1 and radius
    // 5 an ordinary flag wants 14 units but may have 8.25, so k is 0.59 and the cloth becomes 8.25
    // by 5.3. Height, pole and pen take the same factor, which keeps the proportions.
    const double k = std::clamp(1.65 * radius / W, 0.0, 1.0);
    const double H = (capital ? 11 : 9) / s * k;
    const double G = (capital ? 9 : 7) / s * k;
    const QPointF P(c.x() + 0.8 * radius, c.y() - 0.7 * radius);
    const double top = P.y() - H - G;
    painter.setPen(armyPen(QColor::fromRgba(kInk), 1.4 * k / s));
    painter.drawLine(P, QPointF(P.x(), top - 0.8 * k / s));
    // The time is shifted by the flag's x position, so flags in different columns do not wave in
    // step.
    paintBanner(painter, QRectF(P.x() + 0.6 * k / s, top, W * k, H), banner, t - 0.004 * P.x());
}

// The source is kept by reference and must outlive the painter. The scale is called on every paint
// that has a map and state, so it must not be empty; the clock may be, and time then stands at 0.
WorldFlagsPainter::WorldFlagsPainter(const WorldMapSource& source, std::function<double()> scale,
                                     WorldCityFlags mode, std::function<double()> clock)
    : m_source(source)
    , m_scale(std::move(scale))
    , m_mode(mode)
    , m_clock(std::move(clock)) {}

void WorldFlagsPainter::paint(QPainter& painter) const {
    const auto map = m_source.map();
    const auto state = m_source.state();
    if (!map || !state)
        return;
    const double s = m_scale();
    const double r = WorldMapPainter::markerRadius(s);
    const double t = m_clock ? m_clock() : 0.0;
    // City states match map cities by index; taking the shorter length keeps both lookups in range
    // if the two lists differ.
    const std::size_t count = std::min(map->cities().size(), state->cities.size());
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    for (std::size_t i = 0; i < count; ++i) {
        const WorldCityState& city = state->cities[i];
        if (city.owner < 0)
            continue;
        const WorldPlayer* player = state->player(city.owner);
        const QColor color = player ? QColor::fromRgba(player->color) : QColor::fromRgba(kStone);
        const BannerItem* banner = nullptr;
        if (m_mode == WorldCityFlags::banners && player && player->banner)
            banner = bannerById(player->banner);
        // The fallback cloth in the owner's colour, used in plain mode, for a player without a
        // banner and for a banner id the catalogue does not know.
        const BannerItem plain = BannerItem::plain(color);
        paintCityFlag(painter, cityCentre(*map, qint64(i)), banner ? *banner : plain, city.capital,
                      city.capital ? 1.25 * r : r, s, t);
    }
    painter.restore();
}

WorldArmiesPainter::WorldArmiesPainter(const WorldMapSource& source, std::function<double()> scale)
    : m_source(source)
    , m_scale(std::move(scale)) {}

void WorldArmiesPainter::paint(QPainter& painter) const {
    const auto map = m_source.map();
    const auto state = m_source.state();
    if (!map || !state)
        return;
    const double s = m_scale();
    const double r = WorldMapPainter::markerRadius(s);
    // Stroke unit for the march lines. Between scales 0.7 and 2.8 it holds lines at a steady
    // screen width; beyond those limits it stays at 2 or 0.5 map units, so lines thin out far away
    // and thicken close up.
    const double u = std::clamp(1.4 / s, 0.5, 2.0);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);

    for (const WorldArmy& army : state->armies) {
        if (!map->hasCity(army.from) || !map->hasCity(army.to))
            continue;
        const QPointF A = cityCentre(*map, army.from);
        const QPointF B = cityCentre(*map, army.to);
        const double L = length(B - A);
        // Two cities on one spot give no direction, and the division below would fail.
        if (L == 0)
            continue;
        const double p = m_source.armyProgress(army);
        const QPointF e = (B - A) / L;
        // The march runs from rim to rim of the two markers, not between centres. Progress 0.25
        // puts Q a quarter of the way from S to E.
        const QPointF S = A + e * r;
        const QPointF E = B - e * r;
        const QPointF Q = S + (E - S) * p;
        const QColor color = mapColorOf(*state, army.owner);
        if (army.move) {
            std::vector<QLineF> segments{{Q, E}};
            qint64 previous = army.to;
            for (qint64 c : army.route) {
                // An unknown city ends the route here, since skipping it would join two cities
                // that are not neighbours on the way.
                if (!map->hasCity(c))
                    break;
                const QPointF from = cityCentre(*map, previous);
                const QPointF to = cityCentre(*map, c);
                const double gap = length(to - from);
                // Markers that touch or overlap leave no room for a line, and trimming both ends
                // would turn it backwards. The city still becomes the start of the next leg.
                if (gap > 2 * r) {
                    const QPointF dir = (to - from) / gap;
                    segments.emplace_back(from + dir * r, to - dir * r);
                }
                previous = c;
            }
            painter.setPen(armyPen(alpha(0xFF4FC3F7, 0.85), 1.8 * u));
            for (const QLineF& segment : segments) {
                const double total = segment.length();
                // The first segment shrinks to nothing when the army reaches E, and its direction
                // could not be computed.
                if (total <= 0)
                    continue;
                const QPointF dir = (segment.p2() - segment.p1()) / total;
                // Dashes of 5 units with gaps of 4, the last one cut at the segment's end: a
                // length of 20 with u = 1 gives 0–5, 9–14 and 18–20.
                for (double at = 0; at < total; at += 9 * u)
                    painter.drawLine(segment.p1() + dir * at,
                                     segment.p1() + dir * std::min(at + 5 * u, total));
            }
        }
        // The dark line is drawn first and wider, leaving an edge of 0.9 u on each side of the
        // coloured one.
        painter.setPen(armyPen(alpha(kInk, 0.6), 4.4 * u));
        painter.drawLine(S, Q);
        painter.setPen(armyPen(color, 2.6 * u));
        painter.drawLine(S, Q);

        const double w = 12 / s;
        const QString text = QString::number(army.count);
        const double P = std::max(1.6 * w, MarbleText::width(text, w, 800) + 0.9 * w);
        const double a = 0.55 * w;
        const QPointF n(-e.y(), e.x());
        // The arrowhead starts beyond half the pill's width, so on a sideways march the pill does
        // not cover it. The pill itself stays level whatever the direction.
        const QPointF M = Q + e * (P / 2 + 0.4 * a);
        painter.setBrush(color);
        painter.setPen(armyPen(QColor::fromRgba(kInk), 0.8 * u));
        painter.drawPolygon(QPolygonF({M + e * 1.5 * a, M + n * a, M - n * a}));
        const QRectF pill(Q.x() - P / 2, Q.y() - 0.75 * w, P, 1.5 * w);
        painter.setPen(Qt::NoPen);
        painter.setBrush(alpha(kInk, 0.4));
        painter.drawRoundedRect(pill.translated(u, 1.4 * u), 0.45 * w, 0.45 * w);
        painter.setBrush(QColor::fromRgba(kInk));
        painter.setPen(QPen(color, 1.6 * u));
        painter.drawRoundedRect(pill, 0.45 * w, 0.45 * w);
        MarbleText::draw(painter, text, Q, Qt::white, w, 900);
    }

    const QDateTime now = m_source.localNow();
    for (const WorldCityEvent& event : m_source.events()) {
        const double age = double(event.at.msecsTo(now)) / 1000.0;
        // A negative age means the event lies ahead of the local clock; it is skipped until its
        // time comes.
        if (age < 0 || age > kEventSeconds || !map->hasCity(event.city))
            continue;
        const QPointF C = cityCentre(*map, event.city);
        const double k = age / kEventSeconds;
        const bool conquered = event.kind == QLatin1String("conquered");
        QColor color = conquered ? mapColorOf(*state, event.by) : QColor::fromRgba(kGold);
        color.setAlphaF(float(1 - k));
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(color, 3 / s));
        // The ring grows from 1.4 to 3.6 marker radii: at 1.1 s k is 0.5 and the ring stands at
        // 2.5.
        const double ring = (1.4 + 2.2 * k) * r;
        painter.drawEllipse(C, ring, ring);
        // The caption fades later than the ring: halfway through it still has 0.75 opacity where
        // the ring has 0.5.
        const double fade = 1 - k * k;
        MarbleText::draw(painter, l10n::tr(conquered ? "marble_conquered" : "marble_held"),
                         QPointF(C.x(), C.y() - 2.2 * r - 1.5 * (12 / s) * k), alpha(kGold, fade), 12 / s,
                         800, alpha(kInk, fade));
    }
    painter.restore();
}

} // namespace belmiq
