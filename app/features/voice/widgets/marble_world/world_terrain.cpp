/*
 * Turns a world map's class grid, rivers and roads into ready-made shapes and paints them as a
 * landscape. The constructor does the costly part once: the classes are blurred into a field,
 * seven contour paths are traced from it, peaks are picked, rivers are smoothed and bridges are
 * placed. Painting is const and layers these from the sea upwards, so the order of the calls
 * decides what covers what. Variation between cells comes from a hash of the cell and a salt, so
 * repeated drawings of a map agree. Finished drawings sit in a cache behind a mutex, keyed by map
 * object.
 */
#include "features/voice/widgets/marble_world/world_terrain.h"

#include "core/theme/shadow_painter.h"
#include "features/voice/games/marble_world/engine/world_map.h"

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QRadialGradient>
#include <algorithm>
#include <cmath>
#include <mutex>
#include <numbers>
#include <unordered_map>

namespace belmiq {

namespace world_terrain {

// Hashes in unsigned arithmetic because the products may wrap, which is undefined for signed
// integers. The low 16 bits are divided by 65535, so both 0.0 and 1.0 can come out. Changing a
// constant here moves every peak, tree and meadow.
double cellNoise(std::int64_t x, std::int64_t y, std::int64_t salt) {
    const std::uint64_t sum = std::uint64_t(x) * 374761393ULL + std::uint64_t(y) * 668265263ULL +
                              std::uint64_t(salt) * 2147483647ULL;
    std::int64_t n = std::int64_t(sum);
    n = n ^ (n >> 13);
    n = std::int64_t(std::uint64_t(n) * 1274126177ULL);
    return double((n ^ (n >> 16)) & 0xFFFF) / 65535.0;
}

// Blurs the classes with a 3x3 kernel whose weights add up to 16. A lone cell of class 1 among
// zeros ends at 4 / 16 = 0.25, below the 0.5 contour, so single-cell specks vanish. The caller
// must pass at least w * h classes, as they are read unchecked.
std::vector<double> classField(std::int64_t w, std::int64_t h, const std::vector<std::uint8_t>& classes) {
    const std::int64_t gw = w + 2;
    const std::int64_t gh = h + 2;
    std::vector<double> source(std::size_t(gw * gh), -1.0);
    for (std::int64_t y = 0; y < h; ++y)
        for (std::int64_t x = 0; x < w; ++x)
            source[std::size_t((y + 1) * gw + x + 1)] = classes[std::size_t(x + y * w)];
    // The outer ring stays at -1 because the blur loops start at 1. Contours at 0.5 and above
    // therefore never reach the grid's rim, and each one closes. The ring also pulls down edge
    // cells: a corner of a map full of class 7 gets (9 * 7 - 7) / 16 = 3.5.
    std::vector<double> result(source.size(), -1.0);
    static constexpr double kKernel[3][3] = {{1, 2, 1}, {2, 4, 2}, {1, 2, 1}};
    for (std::int64_t gy = 1; gy <= h; ++gy)
        for (std::int64_t gx = 1; gx <= w; ++gx) {
            double sum = 0;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    sum += kKernel[dy + 1][dx + 1] * source[std::size_t((gy + dy) * gw + gx + dx)];
            result[std::size_t(gy * gw + gx)] = sum / 16.0;
        }
    return result;
}

// Cuts corners: each segment is replaced by its points at a quarter and three quarters, so 0 to 10
// yields 2.5 and 7.5. Each pass doubles the number of points, whether open or closed. Fewer than
// three points come back unchanged.
std::vector<QPointF> chaikin(std::vector<QPointF> points, bool closed, int passes) {
    for (int pass = 0; pass < passes && points.size() >= 3; ++pass) {
        std::vector<QPointF> next;
        next.reserve(points.size() * 2 + 2);
        const std::size_t n = points.size();
        // An open line keeps its exact ends here and after the loop; without them it would shrink
        // at each pass.
        if (!closed)
            next.push_back(points.front());
        // A closed line has one more segment, from the last point back to the first, which the
        // modulo below wraps round to. The first point must not be repeated at the end of the
        // input.
        const std::size_t segments = closed ? n : n - 1;
        for (std::size_t j = 0; j < segments; ++j) {
            const QPointF p = points[j];
            const QPointF q = points[(j + 1) % n];
            next.push_back(p + (q - p) * 0.25);
            next.push_back(p + (q - p) * 0.75);
        }
        if (!closed)
            next.push_back(points.back());
        points = std::move(next);
    }
    return points;
}

// Marching squares in two stages: each square of four nodes links the grid edges that the contour
// crosses, then the links are walked into rings. Inside means at or above the level. The rings
// come back without a repeated first point, and their direction is not fixed.
std::vector<std::vector<QPointF>> contourChains(const std::vector<double>& field, std::int64_t gw,
                                                std::int64_t gh, double level) {
    // Edge 2b runs from node b to its right neighbour, 2b + 1 from b to the node below.
    std::unordered_map<std::int64_t, std::vector<std::int64_t>> adjacency;
    // Remembers the edges in the order they were first met. Starting the walks from the unordered
    // map instead would make the order of the chains depend on its hashing.
    std::vector<std::int64_t> order;
    auto link = [&](std::int64_t a, std::int64_t b) {
        for (auto [from, to] : {std::pair{a, b}, std::pair{b, a}}) {
            auto [it, fresh] = adjacency.try_emplace(from);
            if (fresh)
                order.push_back(from);
            it->second.push_back(to);
        }
    };
    auto value = [&](std::int64_t b) { return field[std::size_t(b)]; };
    for (std::int64_t gy = 0; gy + 1 < gh; ++gy)
        for (std::int64_t gx = 0; gx + 1 < gw; ++gx) {
            const std::int64_t tl = gy * gw + gx;
            const std::int64_t tr = tl + 1;
            const std::int64_t bl = tl + gw;
            const std::int64_t br = bl + 1;
            // One bit per corner: top left 8, top right 4, bottom right 2, bottom left 1. 0 and 15
            // mean all outside or all inside, so no contour passes. Complementary kinds such as 1
            // and 14 share a link, because only the side that is filled differs.
            const int kind = (value(tl) >= level ? 8 : 0) | (value(tr) >= level ? 4 : 0) |
                             (value(br) >= level ? 2 : 0) | (value(bl) >= level ? 1 : 0);
            if (kind == 0 || kind == 15)
                continue;
            // The numbers must match those the neighbouring squares compute: this square's R is
            // the L of the square to its right, and its B is the T of the one below. That shared
            // number is what joins the links into one chain.
            const std::int64_t T = 2 * tl, L = 2 * tl + 1, R = 2 * tr + 1, B = 2 * bl;
            const bool meanInside = (value(tl) + value(tr) + value(br) + value(bl)) / 4 >= level;
            switch (kind) {
            case 1:
            case 14:
                link(L, B);
                break;
            case 2:
            case 13:
                link(B, R);
                break;
            case 3:
            case 12:
                link(L, R);
                break;
            case 4:
            case 11:
                link(T, R);
                break;
            case 6:
            case 9:
                link(T, B);
                break;
            case 7:
            case 8:
                link(L, T);
                break;
            // Saddle: top right and bottom left are inside, the other two outside. If the mean is
            // inside, the outside corners are cut off and the land joins across the middle. With
            // inside corners of 1, outside corners of 0 and level 0.5 the mean is 0.5, so they
            // join.
            case 5:
                if (meanInside) {
                    link(L, T);
                    link(B, R);
                } else {
                    link(T, R);
                    link(L, B);
                }
                break;
            // The mirrored saddle, with top left and bottom right inside, follows the same rule
            // with the links swapped.
            case 10:
                if (meanInside) {
                    link(T, R);
                    link(L, B);
                } else {
                    link(L, T);
                    link(B, R);
                }
                break;
            default:
                break;
            }
        }

    std::unordered_map<std::int64_t, QPointF> crossings;
    // Interpolates where the level falls between the edge's two nodes: values 0 and 2 at level 0.5
    // give t = 0.25. Only edges with one node inside and one outside are linked, so b - a is not
    // zero.
    auto crossing = [&](std::int64_t edge) {
        auto found = crossings.find(edge);
        if (found != crossings.end())
            return found->second;
        const std::int64_t first = edge / 2;
        const std::int64_t second = (edge % 2 == 0) ? first + 1 : first + gw;
        const double a = value(first);
        const double b = value(second);
        const double t = std::clamp((level - a) / (b - a), 0.0, 1.0);
        // Node 1 of the bordered grid is cell 0, whose centre lies at half a cell. Hence the shift
        // of -0.5: node 1 maps to 5 units, and the border node 0 to -5.
        auto position = [&](std::int64_t node) {
            return QPointF((double(node % gw) - 0.5) * kWorldCellUnits,
                           (double(node / gw) - 0.5) * kWorldCellUnits);
        };
        const QPointF p = position(first);
        const QPointF point = p + (position(second) - p) * t;
        crossings.emplace(edge, point);
        return point;
    };

    std::vector<std::vector<QPointF>> chains;
    std::unordered_map<std::int64_t, bool> visited;
    visited.reserve(order.size());
    for (std::int64_t start : order) {
        if (visited[start])
            continue;
        std::vector<QPointF> chain;
        std::int64_t previous = -1;
        std::int64_t edge = start;
        // Follows unvisited links until none is left, which happens on coming back round to the
        // start. An edge belongs to at most two squares and gets one link in each, so there is no
        // branching to choose from.
        while (true) {
            visited[edge] = true;
            chain.push_back(crossing(edge));
            std::int64_t next = -1;
            for (std::int64_t candidate : adjacency[edge])
                if (candidate != previous && !visited[candidate]) {
                    next = candidate;
                    break;
                }
            if (next < 0)
                break;
            previous = edge;
            edge = next;
        }
        // Fewer than three points enclose no area.
        if (chain.size() < 3)
            continue;
        chains.push_back(chaikin(std::move(chain), true, 3));
    }
    return chains;
}

QPainterPath contourPath(const std::vector<double>& field, std::int64_t gw, std::int64_t gh, double level) {
    QPainterPath path;
    // Odd-even filling makes an inner ring a hole whichever way it was walked, so a lake inside
    // land stays open. A winding fill would depend on the direction of the chains.
    path.setFillRule(Qt::OddEvenFill);
    for (const auto& chain : contourChains(field, gw, gh, level)) {
        path.moveTo(chain.front());
        for (std::size_t k = 1; k < chain.size(); ++k)
            path.lineTo(chain[k]);
        path.closeSubpath();
    }
    return path;
}

} // namespace world_terrain

namespace {

using world_terrain::cellNoise;

// Blends all four channels, alpha included; t = 0 gives a and t = 1 gives b. t is not clamped.
QColor lerp(QRgb a, QRgb b, double t) {
    const QColor x = QColor::fromRgba(a);
    const QColor y = QColor::fromRgba(b);
    return QColor::fromRgbF(
        float(x.redF() + (y.redF() - x.redF()) * t), float(x.greenF() + (y.greenF() - x.greenF()) * t),
        float(x.blueF() + (y.blueF() - x.blueF()) * t), float(x.alphaF() + (y.alphaF() - x.alphaF()) * t));
}

// Replaces the alpha held in the colour rather than multiplying it.
QColor withAlpha(QRgb rgb, double alpha) {
    QColor c = QColor::fromRgba(rgb);
    c.setAlphaF(float(alpha));
    return c;
}

QPointF lerpPoint(QPointF a, QPointF b, double t) {
    return a + (b - a) * t;
}

// Round caps also close the joints where a line is drawn as separate segments of changing width,
// as the rivers are.
QPen roundPen(const QColor& color, double width) {
    QPen pen(color, width);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    return pen;
}

constexpr QRgb kTerrainInk = 0xFF4A3A28;
constexpr QRgb kDeepSea = 0xFF1D4A73;
constexpr QRgb kShallow = 0xFF3577A8;
constexpr QRgb kGrass = 0xFF93B96A;
constexpr QRgb kForest = 0xFF5F8F4A;
constexpr QRgb kTreeDark = 0xFF3A6430;
constexpr QRgb kRock = 0xFF8F8679;
constexpr QRgb kRockDark = 0xFF5B534A;
constexpr QRgb kSnow = 0xFFDDE5EB;

// Shared by the interface thread and the workers that draw terrain off it.
struct TerrainCache {
    // The weak pointer lets the map die while its drawing is cached, and tells a live map from a
    // dead one whose address has been used again. The drawing copies what it needs and holds no
    // reference to the map.
    struct Entry {
        std::weak_ptr<const WorldMap> map;
        std::shared_ptr<const WorldTerrain> terrain;
    };
    std::mutex lock;
    std::unordered_map<const WorldMap*, Entry> entries;
};

TerrainCache& terrainCache() {
    static TerrainCache cache;
    return cache;
}

} // namespace

// Looks up under the lock, draws without it, then locks again to store. The result is shared, so a
// caller may keep painting with it after the entry has gone.
std::shared_ptr<const WorldTerrain> WorldTerrain::of(const std::shared_ptr<const WorldMap>& map) {
    if (!map)
        return nullptr;
    TerrainCache& cache = terrainCache();
    {
        const std::lock_guard held(cache.lock);
        // Entries of dead maps are cleared at each lookup, so they last only until the next call.
        std::erase_if(cache.entries, [](const auto& item) { return item.second.map.expired(); });
        auto found = cache.entries.find(map.get());
        if (found != cache.entries.end() && found->second.map.lock() == map)
            return found->second.terrain;
    }
    // Made outside the lock, which a second thread asking for another map must not wait on.
    auto terrain = std::make_shared<const WorldTerrain>(*map);
    const std::lock_guard held(cache.lock);
    TerrainCache::Entry& entry = cache.entries[map.get()];
    // Another thread may have stored a drawing of the same map in the meantime. That one is then
    // kept and the one just made is dropped, so both callers get the same object. A new entry has
    // an empty weak pointer and is filled here.
    if (entry.map.lock() != map)
        entry = {map, terrain};
    return entry.terrain;
}

// Tests the straight road against each segment of each river and keeps the crossing with the
// smallest squared distance to the middle. Empty when a city is unknown or nothing crosses.
std::optional<QPointF> WorldTerrain::bridgePoint(const WorldMap& map, const WorldRoad& road) {
    const auto a = map.cityAt(road.a);
    const auto b = map.cityAt(road.b);
    if (!a || !b)
        return std::nullopt;
    const QPointF A(a->x, a->y);
    const QPointF B(b->x, b->y);
    const QPointF M = (A + B) / 2;
    const QPointF r = B - A;
    std::optional<QPointF> best;
    double bestDistance = 0;
    for (const WorldRiver& river : map.rivers())
        for (std::size_t k = 0; k + 1 < river.size(); ++k) {
            // River points are cell indices, so half a cell is added to reach the centre; city
            // positions are used as they stand.
            const QPointF q(double(river[k].x) + 0.5, double(river[k].y) + 0.5);
            const QPointF s = QPointF(double(river[k + 1].x) + 0.5, double(river[k + 1].y) + 0.5) - q;
            // Solves A + t * r = q + v * s with cross products. For a road (0,0) to (10,0) and a
            // river segment (4,-1) to (4,1), den is 20, t is 8 / 20 = 0.4 and v is 10 / 20 = 0.5,
            // so they meet at (4,0). Both must lie in 0 to 1; a den near zero means parallel
            // lines.
            const double den = r.x() * s.y() - r.y() * s.x();
            if (std::abs(den) < 0.000000001)
                continue;
            const QPointF qa = q - A;
            const double t = (qa.x() * s.y() - qa.y() * s.x()) / den;
            const double v = (qa.x() * r.y() - qa.y() * r.x()) / den;
            if (t < 0 || t > 1 || v < 0 || v > 1)
                continue;
            const QPointF point = A + r * t;
            const QPointF d = point - M;
            const double distance = d.x() * d.x() + d.y() * d.y();
            if (!best || distance < bestDistance) {
                best = point;
                bestDistance = distance;
            }
        }
    return best;
}

// Builds everything that painting needs; the map is not used after this returns.
WorldTerrain::WorldTerrain(const WorldMap& map)
    : m_size(double(map.w()) * kWorldCellUnits, double(map.h()) * kWorldCellUnits)
    , m_w(map.w())
    , m_h(map.h())
    , m_classes(map.terrain()) {
    // The painting loops index the classes by x + y * w unchecked, so a list of the wrong length
    // is replaced by zeros of the right one.
    if (m_classes.size() != std::size_t(m_w * m_h))
        m_classes.assign(std::size_t(std::max<std::int64_t>(m_w * m_h, 0)), 0);
    const auto field = world_terrain::classField(m_w, m_h, m_classes);
    // Path k holds level k + 0.5 and so surrounds classes k + 1 and up: path 1 is the coast, path
    // 5 the rock. Painting relies on all seven being there, even if empty.
    for (int band = 0; band < 7; ++band)
        m_contours.push_back(world_terrain::contourPath(field, m_w + 2, m_h + 2, band + 0.5));

    // Picks peaks from cells of class 6 and 7. The scan runs row by row, which leaves the list
    // sorted by y; paintSymbols depends on that.
    for (std::int64_t y = 0; y < m_h; ++y)
        for (std::int64_t x = 0; x < m_w; ++x) {
            const int cls = m_classes[std::size_t(x + y * m_w)];
            if ((cls != 6 && cls != 7) || cellNoise(x, y, 12) < 0.3)
                continue;
            // Keeps peaks apart within an ellipse that is wider than it is high. A diagonal
            // neighbour scores 1 + 2.2 = 3.2 and is too close, while two cells sideways scores 4
            // and is allowed.
            const bool crowded = std::any_of(m_peaks.begin(), m_peaks.end(), [&](const Peak& peak) {
                const double dx = double(x - peak.x);
                const double dy = double(y - peak.y);
                return dx * dx + 2.2 * dy * dy < 3.4;
            });
            if (!crowded)
                m_peaks.push_back({x, y, cls == 7});
        }

    for (const WorldRiver& river : map.rivers()) {
        if (river.size() < 2)
            continue;
        std::vector<QPointF> points;
        // Keeps every second cell and always the last, so that the smoothing has longer steps to
        // round off. Six cells leave indices 0, 2, 4 and 5, and four passes turn those 4 points
        // into 64.
        for (std::size_t k = 0; k < river.size(); ++k)
            if (k % 2 == 0 || k + 1 == river.size())
                points.emplace_back((double(river[k].x) + 0.5) * kWorldCellUnits,
                                    (double(river[k].y) + 0.5) * kWorldCellUnits);
        m_rivers.push_back(world_terrain::chaikin(std::move(points), false, 4));
    }

    for (const WorldRoad& road : map.roads()) {
        // A road naming a city the map does not have is a malformed map: it is left out.
        const auto a = map.cityAt(road.a);
        const auto b = map.cityAt(road.b);
        if (!a || !b)
            continue;
        Road drawn{QPointF(a->x, a->y) * kWorldCellUnits, QPointF(b->x, b->y) * kWorldCellUnits,
                   std::nullopt};
        if (road.bridge) {
            const auto point = bridgePoint(map, road);
            // A road marked as bridged that meets no river gets its bridge at the middle.
            // bridgePoint answers in cell units, hence the scaling.
            drawn.bridge = point ? *point * kWorldCellUnits : (drawn.a + drawn.b) / 2;
        }
        m_roads.push_back(drawn);
    }
}

void WorldTerrain::paintShallows(QPainter& painter, const QRectF& area, double pixelsPerUnit) const {
    // The blur of sigma 9 units is rasterised at about three pixels of sigma: a box blur of a
    // small mask, scaled up, looks the same as a full-resolution one at a fraction of the cost.
    constexpr double kSigma = 9.0;
    // At most a third of a pixel per unit, where sigma becomes 3 pixels; when zoomed further out
    // the real scale is used. It must be above zero, as the target rectangle is divided by it.
    const double maskScale = std::min(pixelsPerUnit, 3.0 / kSigma);
    // Grows the area by three sigma, 27 units, so that land just outside still casts its blur into
    // it. The intersection stops the mask from growing far beyond the map.
    const QRectF padded =
        area.adjusted(-3 * kSigma, -3 * kSigma, 3 * kSigma, 3 * kSigma)
            .intersected(QRectF(QPointF(-3 * kSigma, -3 * kSigma), m_size + QSizeF(6 * kSigma, 6 * kSigma)));
    if (padded.isEmpty() || m_contours[0].isEmpty())
        return;
    QImage mask(std::max(1, int(std::ceil(padded.width() * maskScale))),
                std::max(1, int(std::ceil(padded.height() * maskScale))),
                QImage::Format_ARGB32_Premultiplied);
    mask.fill(Qt::transparent);
    {
        // The inner block ends this painter before the mask is read.
        QPainter maskPainter(&mask);
        maskPainter.setRenderHint(QPainter::Antialiasing);
        maskPainter.scale(maskScale, maskScale);
        maskPainter.translate(-padded.topLeft());
        maskPainter.fillPath(m_contours[0], Qt::black);
    }
    int margin = 0;
    // The blurred image is larger than the mask by the margin on each side, in mask pixels. The
    // target moves back by that much in units: a margin of 6 at scale 1/3 is 18 units.
    const QImage blurred = blurredSilhouette(mask, kSigma * maskScale, withAlpha(kShallow, 0.75), margin);
    const QRectF target(padded.topLeft() - QPointF(margin, margin) / maskScale,
                        QSizeF(blurred.width(), blurred.height()) / maskScale);
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, blurred);
    painter.restore();
}

// Works from the sea up, each nested band covering the middle of the one before. Pen, brush and
// hints are restored at the end.
void WorldTerrain::paint(QPainter& painter, const QRectF& area, double pixelsPerUnit) const {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF whole(QPointF(0, 0), m_size);
    const QPointF centre = whole.center();
    QRadialGradient sea(centre, 0.62 * std::max(m_size.width(), m_size.height()));
    sea.setColorAt(0, lerp(kDeepSea, kShallow, 0.22));
    sea.setColorAt(1, QColor::fromRgba(kDeepSea));
    painter.fillRect(whole, sea);

    paintShallows(painter, area, pixelsPerUnit);
    painter.fillPath(m_contours[0], withAlpha(kShallow, 0.55));

    const QPainterPath& coast = m_contours[1];
    painter.setBrush(Qt::NoBrush);
    // Strokes from wide and faint to narrow and strong, so the tints add up towards the shore.
    // They reach 10, 6.25 and 3.5 units out to sea; the half that falls on land is hidden by the
    // sand fill that follows.
    for (auto [width, alpha] : {std::pair{20.0, 0.1}, std::pair{12.5, 0.16}, std::pair{7.0, 0.32}}) {
        painter.setPen(roundPen(withAlpha(0xFF9CCBE8, alpha), width));
        painter.drawPath(coast);
    }
    painter.fillPath(coast, QColor::fromRgba(0xFFE4D29C));
    painter.fillPath(m_contours[2], QColor::fromRgba(kGrass));
    QColor grassEdge = lerp(kGrass, kTreeDark, 0.35);
    grassEdge.setAlphaF(0.6f);
    painter.strokePath(m_contours[2], roundPen(grassEdge, 1.2));

    // Meadow tufts in class 3 cells. They come before the forest fill, which covers those that
    // stray over its edge.
    painter.setPen(Qt::NoPen);
    painter.setBrush(withAlpha(kForest, 0.18));
    for (std::int64_t y = 0; y < m_h; ++y)
        for (std::int64_t x = 0; x < m_w; ++x)
            if (m_classes[std::size_t(x + y * m_w)] == 3 && cellNoise(x, y, 1) <= 0.45)
                painter.drawEllipse(QPointF((double(x) + cellNoise(x, y, 2)) * kWorldCellUnits,
                                            (double(y) + cellNoise(x, y, 3)) * kWorldCellUnits),
                                    4.5, 2.25);

    painter.fillPath(m_contours[3], QColor::fromRgba(kForest));
    painter.fillPath(m_contours[4], QColor::fromRgba(0xFFB2A86F));
    painter.fillPath(m_contours[5], QColor::fromRgba(kRock));
    painter.strokePath(m_contours[5], roundPen(withAlpha(kRockDark, 0.55), 1.4));
    painter.fillPath(m_contours[6], lerp(kRock, kSnow, 0.5));
    // The coast is inked after the bands so that no fill covers the line.
    painter.strokePath(coast, roundPen(withAlpha(kTerrainInk, 0.75), 1.3));

    paintSymbols(painter);
    paintRivers(painter);
    paintRoads(painter);
    painter.restore();
}

namespace {

// Draws one mountain from hashed proportions. C is the middle of the foot, A the summit, L and R
// the feet, S1 and S2 the shoulders, and F the point on the foot where the lit and shaded faces
// meet. The width runs from 17.5 to 23 units, times 1.15 for a high peak.
void paintPeak(QPainter& painter, std::int64_t x, std::int64_t y, bool high) {
    const auto h = [&](std::int64_t salt) { return cellNoise(x, y, salt); };
    const double W = (h(11) * 0.55 + 1.75) * kWorldCellUnits * (high ? 1.15 : 1.0);
    const double H = (h(9) * 0.22 + 0.72) * W * (high ? 1.12 : 1.0);
    const QPointF C((double(x) + 0.5 + (h(4) - 0.5) * 0.35) * kWorldCellUnits,
                    (double(y) + 0.85) * kWorldCellUnits);
    const QPointF A = C + QPointF((h(13) - 0.5) * 0.18 * W, -H);
    const QPointF L = C - QPointF(W / 2, 0);
    const QPointF R = C + QPointF(W / 2, 0);
    const QPointF S1 = lerpPoint(A, L, h(14) * 0.15 + 0.5) + QPointF(-0.04 * W, -0.05 * H);
    const QPointF S2 = lerpPoint(A, R, h(15) * 0.15 + 0.38) + QPointF(0.05 * W, -0.04 * H);
    const QPointF F = C + QPointF((h(16) * 0.1 + 0.06) * W, 0);

    painter.setPen(Qt::NoPen);
    painter.setBrush(withAlpha(kTerrainInk, 0.22));
    painter.drawEllipse(C + QPointF(0.14 * W, 0.04 * H), 1.15 * W / 2, 0.26 * H / 2);
    painter.setBrush(lerp(kRock, kSnow, 0.3));
    painter.drawPolygon(QPolygonF({L, S1, A, F}));
    const QPolygonF shaded({A, S2, R, F});
    painter.setBrush(lerp(kRockDark, kRock, 0.25));
    painter.drawPolygon(shaded);
    painter.setPen(roundPen(withAlpha(kRockDark, 0.35), 0.8));
    painter.drawLine(lerpPoint(A, S1, 0.45), lerpPoint(S1, F, 0.5));

    // High peaks always get snow, others only when their hash exceeds 0.72. The cap reaches 1.6 *
    // 0.42 = 0.67 of the way to the left shoulder on a high peak, 0.38 on a low one, and its lower
    // edge zigzags between P1 and P2.
    if (high || h(17) > 0.72) {
        const double g = high ? 0.42 : 0.24;
        const QPointF P1 = lerpPoint(A, S1, 1.6 * g);
        const QPointF P2 = lerpPoint(A, S2, 1.9 * g);
        const double d = H * (high ? 0.09 : 0.06);
        const QPolygonF cap({A, P1, lerpPoint(P1, P2, 0.22) + QPointF(0, d),
                             lerpPoint(P1, P2, 0.42) - QPointF(0, 0.3 * d),
                             lerpPoint(P1, P2, 0.62) + QPointF(0, 1.2 * d),
                             lerpPoint(P1, P2, 0.8) + QPointF(0, 0.1 * d), P2});
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor::fromRgba(kSnow));
        painter.drawPolygon(cap);
        QPainterPath capPath;
        capPath.addPolygon(cap);
        painter.save();
        // Draws the shaded face again, clipped to the cap, so the snow darkens on the same side as
        // the rock. Intersecting keeps the caller's clip in force, and the restore removes the
        // cap's.
        painter.setClipPath(capPath, Qt::IntersectClip);
        painter.setBrush(withAlpha(kRockDark, 0.28));
        painter.drawPolygon(shaded);
        painter.restore();
    }
    painter.setBrush(Qt::NoBrush);
    painter.setPen(roundPen(withAlpha(kRockDark, 0.9), 1.0));
    painter.drawPolyline(QPolygonF({L, S1, A, S2, R}));
}

} // namespace

// Draws from the top row down so that nearer symbols overlap farther ones. A peak in row 4 comes
// after the trees of row 4 and before those of row 5.
void WorldTerrain::paintSymbols(QPainter& painter) const {
    std::size_t nextPeak = 0;
    const QColor treeDark = QColor::fromRgba(kTreeDark);
    const QColor treeLight = lerp(kTreeDark, kGrass, 0.55);
    const QPen hillPen = [] {
        QPen pen(QColor::fromRgba(0xFF7D7246), 1.3);
        pen.setCapStyle(Qt::RoundCap);
        return pen;
    }();
    for (std::int64_t y = 0; y < m_h; ++y) {
        while (nextPeak < m_peaks.size() && m_peaks[nextPeak].y < y) {
            paintPeak(painter, m_peaks[nextPeak].x, m_peaks[nextPeak].y, m_peaks[nextPeak].high);
            ++nextPeak;
        }
        for (std::int64_t x = 0; x < m_w; ++x) {
            const int cls = m_classes[std::size_t(x + y * m_w)];
            if (cls != 4 && cls != 5)
                continue;
            const auto h = [&](std::int64_t salt) { return cellNoise(x, y, salt); };
            const QPointF symbol((double(x) + 0.5 + (h(4) - 0.5) * 0.4) * kWorldCellUnits,
                                 (double(y) + 0.5 + (h(5) - 0.5) * 0.4) * kWorldCellUnits);
            if (cls == 4) {
                painter.setPen(Qt::NoPen);
                // Two or three trees, each with its own salts (10 + i, 20 + i, 30 + i), because
                // equal salts would give equal offsets. Radii run from 2.6 to 3.4 units.
                const int trees = h(6) >= 0.5 ? 3 : 2;
                for (int i = 0; i < trees; ++i) {
                    const double tx = symbol.x() + (h(10 + i) - 0.5) * 8;
                    const double base = symbol.y() + (h(20 + i) - 0.5) * 7;
                    const double r = (h(30 + i) * 0.08 + 0.26) * kWorldCellUnits;
                    painter.setBrush(treeDark);
                    painter.drawEllipse(QPointF(tx, base + 0.35 * r), r, r);
                    painter.setBrush(treeLight);
                    painter.drawEllipse(QPointF(tx - 0.25 * r, base - 0.1 * r), 0.62 * r, 0.62 * r);
                }
            } else if (h(7) >= 0.35) {
                const double m = (h(8) * 0.3 + 0.7) * kWorldCellUnits;
                const QRectF oval(symbol.x() - m / 2, symbol.y() - 0.4 * m, m, 0.8 * m);
                painter.setBrush(Qt::NoBrush);
                painter.setPen(hillPen);
                // Qt counts angles counter-clockwise in sixteenths of a degree: an arc from
                // 1.08 pi sweeping 0.84 pi clockwise (y down) is the upper cap.
                painter.drawArc(oval, int(std::lround(-1.08 * 180 * 16)), int(std::lround(-0.84 * 180 * 16)));
            }
        }
    }
    // Peaks of the last row have no later row to trigger them.
    for (; nextPeak < m_peaks.size(); ++nextPeak)
        paintPeak(painter, m_peaks[nextPeak].x, m_peaks[nextPeak].y, m_peaks[nextPeak].high);
}

void WorldTerrain::paintRivers(QPainter& painter) const {
    for (const auto& points : m_rivers) {
        const double n = double(points.size());
        // The dark bed is laid along the whole river first; done segment by segment, each bed
        // would cover the end of the water before it.
        for (int pass = 0; pass < 2; ++pass) {
            for (std::size_t k = 1; k < points.size(); ++k) {
                // The width grows from the first point to the last: halfway along 64 points it is
                // 1.1 + 2.6 * 0.5 = 2.4 units, over a bed of 3.8.
                const double width = 1.1 + 2.6 * double(k) / n;
                painter.setPen(pass == 0 ? roundPen(withAlpha(kDeepSea, 0.45), width + 1.4)
                                         : roundPen(QColor::fromRgba(0xFF4588BD), width));
                painter.drawLine(points[k - 1], points[k]);
            }
        }
    }
}

// Three separate loops, so that no road's dark base crosses another's dashes and the bridges lie
// over all the roads.
void WorldTerrain::paintRoads(QPainter& painter) const {
    painter.setBrush(Qt::NoBrush);
    painter.setPen(roundPen(withAlpha(kTerrainInk, 0.32), 2.8));
    for (const Road& road : m_roads)
        painter.drawLine(road.a, road.b);
    painter.setPen(roundPen(withAlpha(0xFFE9D6A8, 0.9), 1.3));
    for (const Road& road : m_roads) {
        const QPointF d = road.b - road.a;
        const double length = std::hypot(d.x(), d.y());
        if (length <= 0)
            continue;
        const QPointF u = d / length;
        // Dashes of 4 units start every 7, the last one cut at the road's end: a length of 10
        // gives 0 to 4 and 7 to 10. A road of no length was skipped above, as it has no direction
        // to divide out.
        for (double start = 0; start < length; start += 7)
            painter.drawLine(road.a + u * start, road.a + u * std::min(start + 4, length));
    }
    for (const Road& road : m_roads) {
        if (!road.bridge)
            continue;
        const QPointF P = *road.bridge;
        const QPointF d = road.b - road.a;
        // The lower bound avoids dividing by zero when both ends coincide; the deck then shrinks
        // to a point.
        const QPointF u = d / std::max(std::hypot(d.x(), d.y()), 0.000001);
        const QPointF n(-u.y(), u.x());
        // Corners in order round a deck 17 units long and 7.2 wide, so 0 to 1 and 3 to 2 are the
        // long sides, drawn as rails below.
        const QPolygonF deck(
            {P - 8.5 * u - 3.6 * n, P + 8.5 * u - 3.6 * n, P + 8.5 * u + 3.6 * n, P - 8.5 * u + 3.6 * n});
        painter.setPen(Qt::NoPen);
        painter.setBrush(withAlpha(kTerrainInk, 0.35));
        painter.drawPolygon(deck.translated(0.8, 1.2));
        painter.setBrush(QColor::fromRgba(0xFF8A5A2E));
        painter.drawPolygon(deck);
        painter.setPen(QPen(withAlpha(kTerrainInk, 0.6), 0.6));
        for (int k = -3; k <= 3; ++k) {
            // Seven planks about 2.36 units apart; the outermost lie 7.08 from the middle, inside
            // the deck's half length of 8.5.
            const QPointF along = P + (double(k) * 8.5 / 3.6) * u;
            painter.drawLine(along - 3.6 * n, along + 3.6 * n);
        }
        painter.setPen(roundPen(QColor::fromRgba(kTerrainInk), 1.1));
        painter.drawLine(deck[0], deck[1]);
        painter.drawLine(deck[3], deck[2]);
    }
}

} // namespace belmiq
