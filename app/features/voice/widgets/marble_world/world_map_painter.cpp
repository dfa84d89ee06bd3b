/*
 * Draws the marble map in map units onto a painter that already carries the view's transform.
 * paint lays down the territory tint first, then goes through the cities, drawing marker, siege
 * sign and labels for one before the next. Sizes are divided by the view scale where they should
 * stay constant on screen. Costly results are kept between frames in function-level static caches
 * for label outlines, label images and one territory image, shared by all painters and without
 * locking, while clan shades are kept in the state itself.
 */
#include "features/voice/widgets/marble_world/world_map_painter.h"

#include "core/theme/app_fonts.h"
#include "core/theme/color_math.h"
#include "core/theme/hsl_color.h"
#include "features/voice/widgets/marble_world/world_map_source.h"
#include "features/voice/widgets/marble_world/world_terrain.h"

#include <QFontMetricsF>
#include <QHash>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <vector>

namespace belmiq {

// The given opacity replaces the one in rgb rather than multiplying it.
QColor marble_colors::alpha(QRgb rgb, double a) {
    QColor c = QColor::fromRgba(rgb);
    c.setAlphaF(float(std::clamp(a, 0.0, 1.0)));
    return c;
}

namespace {

using Shades = std::unordered_map<qint64, QRgb>;

std::shared_ptr<const Shades> shadesOf(const WorldState& state) {
    static constexpr double kOffsets[9] = {0.0, 0.16, -0.16, 0.28, -0.28, 0.08, -0.08, 0.22, -0.22};
    auto shades = std::make_shared<Shades>();
    QHash<QString, int> counts;
    for (const WorldPlayer& player : state.players) {
        if (player.clanServerId.isEmpty())
            continue;
        auto found = counts.find(player.clanServerId);
        if (found == counts.end()) {
            counts.insert(player.clanServerId, 0);
            continue;
        }
        const int k = ++found.value();
        HslColor hsl = HslColor::fromColor(QColor::fromRgba(player.color));
        hsl.lightness = std::clamp(hsl.lightness + kOffsets[k % 9], 0.18, 0.86);
        (*shades)[player.i] = hsl.toColor().rgba();
    }
    return shades;
}

// Laid out once at a reference size and scaled to the size asked: a label keeps its shape at
// every zoom and costs one path fill per frame.
constexpr double kReferenceSize = 100.0;

// The path starts at the top left of box, and both are in reference units, so callers scale them
// by size / kReferenceSize.
struct Label {
    QPainterPath path;
    QSizeF box;
};

QHash<QString, Label>& labels() {
    static QHash<QString, Label> cache;
    return cache;
}

QFont labelFont(int weight) {
    QFont font = appFont(kReferenceSize);
    font.setWeight(QFont::Weight(std::clamp(weight, 100, 900)));
    return font;
}

// The returned reference points into the cache and holds only until the next call, which may
// insert or clear.
const Label& labelOf(const QString& text, int weight, std::optional<double> maxWidthRef) {
    // The separator character keeps neighbouring fields from running together, as in text "a1"
    // with weight 700 against text "a" with weight 1700.
    const QString key = text + QChar(0x1f) + QString::number(weight) + QChar(0x1f) +
                        (maxWidthRef ? QString::number(*maxWidthRef, 'f', 2) : QString());
    auto& cache = labels();
    auto found = cache.constFind(key);
    if (found != cache.constEnd())
        return found.value();
    // A full cache is emptied as a whole; labels still in use are laid out again on their next
    // call.
    if (cache.size() >= MarbleText::kCacheLimit)
        cache.clear();
    const QFont font = labelFont(weight);
    const QFontMetricsF metrics(font);
    const QString shown = maxWidthRef ? metrics.elidedText(text, Qt::ElideRight, *maxWidthRef) : text;
    Label label;
    // addText places the baseline, so moving down by the ascent puts the top of the text line at
    // 0.
    label.path.addText(0, metrics.ascent(), font, shown);
    label.box = QSizeF(metrics.horizontalAdvance(shown), metrics.height());
    return cache.insert(key, label).value();
}

// Pixels per map unit of the territory image: its edges are soft tints, so a modest resolution
// looks the same as a sharp one while a frame costs one image draw.
constexpr double kTerritoryScale = 2.0;

// The weak pointer lets the cache recognise its map without keeping it alive.
struct TerritoryCache {
    std::weak_ptr<const WorldMap> map;
    std::vector<QRgb> owners;
    QImage image;
};

// Rebuilds the image only when the map or an owner colour differs from the last call. An owner
// value of 0 means no tint, and with nothing but zeros the result is a null image, which paint
// skips. owners must not be longer than the map's city list, because its indices are used there.
const QImage& territoryImage(const std::shared_ptr<const WorldMap>& shared, const std::vector<QRgb>& owners) {
    static TerritoryCache cache;
    if (cache.map.lock() == shared && cache.owners == owners)
        return cache.image;
    const WorldMap& map = *shared;
    cache.map = shared;
    cache.owners = owners;
    const QSizeF size(double(map.w()) * kWorldCellUnits, double(map.h()) * kWorldCellUnits);
    if (std::none_of(owners.begin(), owners.end(), [](QRgb c) { return c != 0; })) {
        cache.image = QImage();
        return cache.image;
    }
    // Rounding up keeps the last partial pixel: 300.2 units at 2 pixels each need 601 pixels. The
    // minimum of 1 avoids a null image for a map without area.
    cache.image = QImage(std::max(1, int(std::ceil(size.width() * kTerritoryScale))),
                         std::max(1, int(std::ceil(size.height() * kTerritoryScale))),
                         QImage::Format_ARGB32_Premultiplied);
    cache.image.fill(Qt::transparent);
    QPainter painter(&cache.image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(kTerritoryScale, kTerritoryScale);
    std::vector<std::pair<QRgb, QPainterPath>> groups;
    for (std::size_t i = 0; i < owners.size(); ++i) {
        if (owners[i] == 0)
            continue;
        auto group =
            std::find_if(groups.begin(), groups.end(), [&](const auto& g) { return g.first == owners[i]; });
        if (group == groups.end()) {
            groups.emplace_back(owners[i], QPainterPath());
            group = groups.end() - 1;
            // Winding fill treats overlapping discs as one area; the default odd-even rule would
            // leave holes where two discs cross.
            group->second.setFillRule(Qt::WindingFill);
        }
        const WorldCity& city = map.cities()[i];
        group->second.addEllipse(
            QPointF((double(city.x) + 0.5) * kWorldCellUnits, (double(city.y) + 0.5) * kWorldCellUnits), 26,
            26);
    }
    for (const auto& [color, discs] : groups)
        painter.fillPath(discs, marble_colors::alpha(color, 77.0 / 255.0));
    return cache.image;
}

} // namespace

// An index outside the player list, such as the negative owner of a free city, gives the stone
// colour.
QColor mapColorOf(const WorldState& state, qint64 player) {
    if (player < 0 || player >= qint64(state.players.size()))
        return QColor::fromRgba(marble_colors::kStone);
    if (!state.shadeCache) {
        // The state only holds the table; a tick that replaces a player drops it.
        const_cast<WorldState&>(state).shadeCache = shadesOf(state);
    }
    // The cast is unchecked, so shadeCache must hold nothing but a Shades table.
    const auto& shades = *static_cast<const Shades*>(state.shadeCache.get());
    const auto found = shades.find(player);
    return QColor::fromRgba(found != shades.end() ? found->second : state.players[std::size_t(player)].color);
}

// Empty when both parts are blank, in which case paint leaves out the owner pill.
QString ownerLabel(const WorldPlayer& player) {
    const QString name = player.name.trimmed();
    const QString tag = player.clanTag.trimmed();
    if (tag.isEmpty())
        return name;
    if (name.isEmpty())
        return tag;
    return tag + QStringLiteral("  ") + name;
}

namespace {

// A label drawn once into an image at a quarter-octave of its size on the device, then drawn as
// an image: filling glyph outlines every frame costs far more than one scaled blit.
struct LabelImage {
    QImage image;
    QPointF origin; // the image's top-left relative to the label's centre, in device pixels / scale
    double scale = 1;
};

QHash<QString, LabelImage>& labelImages() {
    static QHash<QString, LabelImage> cache;
    return cache;
}

// Rounds up to the next power of 2^(1/4), so nearby zoom levels share one image, and within the
// limits that image is shrunk rather than enlarged. For 1.5, log2 is 0.585, times 4 is 2.34, up to
// 3, which gives 2^0.75, about 1.68.
double quarterOctave(double pixels) {
    return std::clamp(std::pow(2.0, std::ceil(4 * std::log2(pixels)) / 4), 1.0 / 64, 64.0);
}

} // namespace

// Centres the text's line box on centre, with size in the painter's own units. The usual way goes
// through a cached image; a rotated or degenerate transform gets the outline filled directly.
void MarbleText::draw(QPainter& painter, const QString& text, QPointF centre, const QColor& color,
                      double size, int weight, std::optional<QColor> outline, std::optional<double> maxWidth,
                      double outlineRatio) {
    if (text.isEmpty() || size <= 0)
        return;
    const double k = size / kReferenceSize;
    // The width limit is converted to reference units because the text is laid out there: size 20
    // gives k = 0.2, so a limit of 100 becomes 500.
    const Label& label = labelOf(text, weight, maxWidth ? std::optional(*maxWidth / k) : std::nullopt);
    const QTransform device = painter.deviceTransform();
    // The root of the determinant is the device pixels per painter unit, averaged over both axes.
    // The negated test below also catches NaN.
    const double deviceScale = std::sqrt(std::abs(device.determinant()));
    if (!(deviceScale > 0) || device.isRotating()) {
        // Rotated signs and odd devices: the outline itself.
        painter.save();
        painter.translate(centre);
        painter.scale(k, k);
        painter.translate(-label.box.width() / 2, -label.box.height() / 2);
        if (outline) {
            // The painter is scaled by k here, so the pen width is divided by k to come out as
            // outlineRatio * size.
            QPen pen(*outline, outlineRatio * size / k);
            pen.setJoinStyle(Qt::RoundJoin);
            painter.strokePath(label.path, pen);
        }
        painter.fillPath(label.path, color);
        painter.restore();
        return;
    }
    const double q = quarterOctave(deviceScale);
    // Whatever changes the pixels has to be in this key, or a label would be drawn with another
    // one's image. A new drawing option needs its own field here.
    const QString key = text + QChar(0x1f) + QString::number(weight) + QChar(0x1f) +
                        QString::number(size, 'g', 6) + QChar(0x1f) + QString::number(q) + QChar(0x1f) +
                        QString::number(color.rgba()) + QChar(0x1f) +
                        (outline ? QString::number(outline->rgba()) : QString()) + QChar(0x1f) +
                        QString::number(outlineRatio) + QChar(0x1f) +
                        (maxWidth ? QString::number(*maxWidth, 'f', 2) : QString());
    auto& images = labelImages();
    auto found = images.find(key);
    if (found == images.end()) {
        if (images.size() >= kCacheLimit)
            images.clear();
        const double stroke = outline ? outlineRatio * size : 0;
        // Half the stroke lies outside the glyphs, and one more image pixel leaves room for the
        // smoothed edge. With size 20, ratio 0.2 and q = 2 the stroke is 4 and the pad 2.5.
        const double pad = stroke / 2 + 1 / q;
        const QSizeF box(label.box.width() * k + 2 * pad, label.box.height() * k + 2 * pad);
        LabelImage made;
        made.scale = q;
        made.origin = QPointF(-box.width() / 2, -box.height() / 2);
        made.image =
            QImage(std::max(1, int(std::ceil(box.width() * q))),
                   std::max(1, int(std::ceil(box.height() * q))), QImage::Format_ARGB32_Premultiplied);
        made.image.fill(Qt::transparent);
        {
            // The inner block ends this painter before the image is moved into the cache.
            QPainter p(&made.image);
            p.setRenderHint(QPainter::Antialiasing);
            // Transforms apply to the path in reverse: reference units are scaled by k, moved in
            // by the pad, then turned into pixels by q.
            p.scale(q, q);
            p.translate(pad, pad);
            p.scale(k, k);
            if (outline) {
                QPen pen(*outline, stroke / k);
                pen.setJoinStyle(Qt::RoundJoin);
                p.strokePath(label.path, pen);
            }
            // Filling after the stroke covers the stroke's inner half, so the letters keep their
            // full weight.
            p.fillPath(label.path, color);
        }
        found = images.insert(key, std::move(made));
    }
    const LabelImage& image = found.value();
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The target size comes from the real pixel count, not from the box, because rounding up may
    // have added part of a pixel and the glyphs would otherwise be squeezed.
    painter.drawImage(
        QRectF(centre + image.origin, QSizeF(image.image.width(), image.image.height()) / image.scale),
        image.image);
    painter.restore();
}

// Measures the unshortened text, so a caller with a width limit has to apply it separately, as
// paint does.
double MarbleText::width(const QString& text, double size, int weight) {
    return labelOf(text, weight, std::nullopt).box.width() * size / kReferenceSize;
}

QColor MarbleText::labelOn(const QColor& color) {
    return relativeLuminance(color) > 0.3 ? QColor::fromRgba(marble_colors::kInk) : QColor(Qt::white);
}

// Counts laid-out outlines; the drawn label images sit in a separate cache.
int MarbleText::cacheSize() {
    return int(labels().size());
}
void MarbleText::clearCache() {
    labels().clear();
}

// visible may be an empty function, which means no culling; scale is called without a check and
// must be set.
WorldMapPainter::WorldMapPainter(const WorldMapSource& source, std::function<double()> scale,
                                 std::function<std::optional<QRectF>()> visible, double namesFrom)
    : m_source(source)
    , m_scale(std::move(scale))
    , m_visible(std::move(visible))
    , m_namesFrom(namesFrom) {}

// Aims at 8.5 pixels on screen but stays within 5.5 to 14 map units. Scale 1 gives 8.5 units;
// scale 2 would give 4.25 and is raised to 5.5, which is 11 pixels. The scale must be above 0.
double WorldMapPainter::markerRadius(double s) {
    return std::clamp(8.5 / s, 5.5, 14.0);
}

// Keeps at least 20 screen pixels to hit: at scale 1 that is 20 units against 10.2, while at scale
// 4 the marker's 6.6 units beat 5.
double WorldMapPainter::tapRadius(double s) {
    return std::max(1.2 * markerRadius(s), 20 / s);
}

// Two crossed blades reaching k from c, with a short guard across each near its lower end.
void WorldMapPainter::swords(QPainter& painter, QPointF c, double k, double u) {
    const QLineF lines[] = {
        {c + QPointF(-k, k), c + QPointF(k, -k)},
        {c + QPointF(k, k), c + QPointF(-k, -k)},
        {c + QPointF(-0.9 * k, 0.35 * k), c + QPointF(-0.35 * k, 0.9 * k)},
        {c + QPointF(0.9 * k, 0.35 * k), c + QPointF(0.35 * k, 0.9 * k)},
    };
    // The wide dark pass must come first; the narrower gold one leaves a rim of 0.9 * u on both
    // sides.
    for (auto [color, width] :
         {std::pair{marble_colors::kInk, 3.4 * u}, std::pair{marble_colors::kGold, 1.6 * u}}) {
        QPen pen(QColor::fromRgba(color), width);
        pen.setCapStyle(Qt::RoundCap);
        painter.setPen(pen);
        painter.drawLines(lines, 4);
    }
}

void WorldMapPainter::paint(QPainter& painter) const {
    using namespace marble_colors;
    const auto map = m_source.map();
    const auto state = m_source.state();
    if (!map || !state)
        return;
    const double s = m_scale();
    const double r = markerRadius(s);
    // The unit for line widths and small gaps, about 1.4 screen pixels between its limits.
    const double u = std::clamp(1.4 / s, 0.5, 2.0);
    const std::optional<QRectF> visible = m_visible ? m_visible() : std::nullopt;
    // Map and state are matched by city index; the shorter list sets the range, so neither is read
    // past its end.
    const std::size_t count = std::min(map->cities().size(), state->cities.size());
    auto centreOf = [&](std::size_t i) {
        const WorldCity& city = map->cities()[i];
        return QPointF((double(city.x) + 0.5) * kWorldCellUnits, (double(city.y) + 0.5) * kWorldCellUnits);
    };

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // Territory: the union of one owner's discs, tinted once, so overlaps merge evenly. It changes
    // only when a city changes hands, so it is drawn into an image of the map and reused.
    const QRectF mapRect(0, 0, double(map->w()) * kWorldCellUnits, double(map->h()) * kWorldCellUnits);
    // Uses the player's plain colour, not the clan shade the markers get. An owner index past the
    // player list counts as stone, and a free city stays 0 and gets no tint.
    std::vector<QRgb> owners(count, 0);
    for (std::size_t i = 0; i < count; ++i) {
        const qint64 owner = state->cities[i].owner;
        if (owner >= 0)
            owners[i] =
                owner < qint64(state->players.size()) ? state->players[std::size_t(owner)].color : kStone;
    }
    const QImage& territory = territoryImage(map, owners);
    if (!territory.isNull()) {
        painter.save();
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(mapRect, territory);
        painter.restore();
    }

    const WorldMe& me = m_source.me();
    for (std::size_t i = 0; i < count; ++i) {
        const WorldCityState& city = state->cities[i];
        const QPointF c = centreOf(i);
        const QColor color = mapColorOf(*state, city.owner);
        const bool castle = city.capital && city.owner >= 0;
        const double d = castle ? 1.25 * r : r;
        // The owner check keeps free cities from matching when me.index is negative too.
        const bool own = city.owner >= 0 && city.owner == me.index && me.joined;

        painter.setPen(Qt::NoPen);
        painter.setBrush(alpha(kInk, 0.35));
        painter.drawEllipse(c + QPointF(0.8 * u, 1.2 * u), d, d);
        if (own) {
            painter.setBrush(Qt::NoBrush);
            painter.setPen(QPen(QColor::fromRgba(kGold), 2.2 * u));
            // This ring covers d + 0.5 * u to d + 2.7 * u, so it begins just where the marker's
            // dark outline ends.
            painter.drawEllipse(c, d + 1.6 * u, d + 1.6 * u);
        }
        QPen outline(QColor::fromRgba(kInk), u);
        outline.setJoinStyle(Qt::RoundJoin);
        painter.setPen(outline);
        painter.setBrush(color);
        if (castle) {
            const QRectF box(c.x() - d, c.y() - 0.9 * d, 2 * d, 1.8 * d);
            const double step = box.width() / 5;
            const double raised = box.top() - 0.38 * d;
            // The castle's top edge is walked in five equal steps, the even ones raised by 0.38 *
            // d, which makes three battlements with two gaps.
            QPolygonF shape;
            shape << box.bottomLeft();
            for (int k = 0; k < 5; ++k) {
                const double y = (k % 2 == 0) ? raised : box.top();
                shape << QPointF(box.left() + k * step, y) << QPointF(box.left() + (k + 1) * step, y);
            }
            shape << box.bottomRight();
            painter.drawPolygon(shape);
        } else {
            painter.drawEllipse(c, d, d);
        }
        // Puts the lower sword tips 0.05 * r above the top of a round marker.
        if (city.besieged)
            swords(painter, c - QPointF(0, 0.9 * r + d), 0.85 * r, u);
        // Culling by centre applies to the text alone; markers and swords are drawn regardless,
        // since those just outside may still reach into view.
        if (visible && !visible->contains(c))
            continue;
        // The garrison needs a marker radius of 7 screen pixels: at scale 0.4 a plain marker has
        // 14 * 0.4 = 5.6 and shows no number.
        if (d * s >= 7) {
            const QString garrison = QString::number(city.garrison);
            MarbleText::draw(painter, garrison, c + QPointF(0, castle ? 0.08 * d : 0), QColor::fromRgba(kInk),
                             garrison.size() <= 2 ? 1.15 * d : 0.95 * d, 900);
        }
        const WorldPlayer* player = state->player(city.owner);
        const QString label = player ? ownerLabel(*player) : QString();
        double bottom = c.y() + d + u;
        // Capitals show their owner from scale 0.7 on, other cities from 1.3, so a distant view
        // isn't crowded.
        if (!label.isEmpty() && (s >= 1.3 || (castle && s >= 0.7))) {
            const double f = 9.5 / s;
            // The cap of 11 * f must match the limit given to draw below, so that the shortened
            // text fits its pill. At scale 1.9, f is 5, the text takes at most 55 units and the
            // pill 59.5.
            const double width = std::min(MarbleText::width(label, f), 11 * f) + 0.9 * f;
            const QRectF pill(c.x() - width / 2, c.y() + d + u + 1.5 / s, width, 1.35 * f);
            painter.setBrush(color);
            painter.setPen(QPen(QColor::fromRgba(kInk), 0.8 * u));
            painter.drawRoundedRect(pill, 0.6 * f, 0.6 * f);
            MarbleText::draw(painter, label, pill.center(), MarbleText::labelOn(color), f, 900, std::nullopt,
                             11 * f);
            // Moves the city name below the pill; without one, it sits just under the marker.
            bottom = pill.bottom();
        }
        if (s >= m_namesFrom)
            MarbleText::draw(painter, QString::fromStdString(map->cities()[i].name),
                             QPointF(c.x(), bottom + 8.5 / s), Qt::white, 10 / s, 700, alpha(kInk, 0.85));
    }
    painter.restore();
}

} // namespace belmiq
