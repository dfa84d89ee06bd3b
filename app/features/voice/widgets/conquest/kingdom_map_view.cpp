/*
 * Adapts a running conquest game to the world-map painters and shows it in a widget that pans and
 * zooms. A tick enters through frame(), which settles the layout, rebuilds the source's records,
 * sharpens the terrain once the view rests and asks for a repaint. Painting then goes from sea and
 * terrain through the cached cities to armies, notes and target rings. Island, name scale and
 * fitted view belong to one map and are worked out again when the game brings another. Geometry is
 * held in map units, which the transform turns into logical pixels.
 */
#include "features/voice/widgets/conquest/kingdom_map_view.h"

#include "core/constants/app_colors.h"
#include "core/l10n/translations.h"
#include "features/voice/widgets/conquest/marble_kingdom_session.h"
#include "features/voice/widgets/marble_world/marble_action_picker.h"
#include "features/voice/widgets/marble_world/marble_city_targets.h"
#include "features/voice/widgets/marble_world/world_armies_painter.h"
#include "features/voice/widgets/marble_world/world_map_gestures.h"
#include "features/voice/widgets/marble_world/world_map_painter.h"
#include "features/voice/widgets/marble_world/world_map_transform.h"
#include "features/voice/widgets/marble_world/world_terrain.h"
#include "features/voice/widgets/marble_world/world_terrain_raster.h"
#include "shared/widgets/drawer_swipe_exclusion.h"

#include <QEasingCurve>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>

namespace belmiq {

namespace {

const QColor kMapSea(0xFF1D4A73);
const QColor kMapInk(0xFF4A3A28);
constexpr double kMapTapSlop = 6;

// The mapEpoch the session's seconds count from, for the painters that age events by wall time.
const QDateTime& mapEpoch() {
    // The date has no meaning of its own: localNow() and the event times in build() are both
    // offsets from it, so their difference is an age in session seconds. UTC keeps the sum free of
    // daylight-saving jumps.
    static const QDateTime at(QDate(2000, 1, 1), QTime(0, 0), Qt::UTC);
    return at;
}

// Rounds to whole milliseconds, the finest step QDateTime holds: 1.2346 s becomes 1235 ms after
// the epoch.
QDateTime mapTimeAt(double seconds) {
    return mapEpoch().addMSecs(qint64(std::llround(seconds * 1000)));
}

QColor mapAlpha(QColor color, double alpha) {
    color.setAlphaF(float(std::clamp(alpha, 0.0, 1.0)));
    return color;
}

} // namespace

// The session comes through a function and is asked for at each use instead of being held, so a
// replaced session is picked up at the next call.
KingdomWorldSource::KingdomWorldSource(std::function<const MarbleKingdomSession*()> session,
                                       std::function<QColor(const std::string&)> colorOf,
                                       std::function<QString(const std::string&)> nameOf)
    : m_session(std::move(session))
    , m_colorOf(std::move(colorOf))
    , m_nameOf(std::move(nameOf)) {}

// Reads the clock at the call, not at the last build, so events go on ageing between two builds.
// Without a session the time stands at the epoch.
QDateTime KingdomWorldSource::localNow() const {
    const MarbleKingdomSession* session = m_session();
    return mapTimeAt(session ? session->clock() : 0);
}

void KingdomWorldSource::build(int frame) {
    const MarbleKingdomSession* session = m_session();
    const ConquestGame* game = session ? session->game.get() : nullptr;
    // The game pointer is compared as well as the frame, because paintEvent() calls this again
    // with the tick of the last frame() and the session may have replaced its game in between.
    if (frame == m_frame && game == m_game)
        return;
    m_frame = frame;
    m_game = game;
    m_events.clear();
    if (!game) {
        m_map.reset();
        m_state.reset();
        m_me = WorldMe();
        return;
    }
    // The aliasing constructor points at the world inside game->map but shares that map's
    // ownership, so the world stays alive for whoever still holds it after the game is replaced.
    m_map = std::shared_ptr<const WorldMap>(game->map, &game->map->world());
    std::map<std::string, qint64> indexes;
    std::vector<WorldPlayer> players;
    // Hands out player numbers in order of first sight, so that a player's `i` is also its
    // position in `players`. An empty identity is nobody, -1. With capitals held by A and B these
    // get 0 and 1, and an army owner C met later gets 2.
    const auto index = [&](const std::string& identity) -> qint64 {
        if (identity.empty())
            return -1;
        if (const auto found = indexes.find(identity); found != indexes.end())
            return found->second;
        WorldPlayer player;
        player.i = qint64(players.size());
        player.userId = QString::fromStdString(identity);
        player.name = m_nameOf(identity);
        player.color = m_colorOf(identity).rgba();
        player.status = game->isAlive(identity) ? QStringLiteral("playing") : QStringLiteral("out");
        players.push_back(player);
        indexes.emplace(identity, player.i);
        return player.i;
    };
    // Numbering the capital holders before looking at owners and armies keeps their numbers steady
    // when a city changes hands.
    for (const auto& [identity, capital] : game->capitals)
        index(identity);
    // Filled in city order, so the position in the vector is the city number.
    std::vector<WorldCityState> cities;
    for (int c = 0; c < game->map->length(); ++c)
        cities.push_back({index(game->owners[std::size_t(c)]), game->garrisonShown(c),
                          game->capitalCities.count(c) != 0, game->besieged(c)});
    std::vector<WorldArmy> armies;
    for (const ConquestArmy& army : game->armies) {
        WorldArmy shown;
        shown.id = army.id;
        shown.owner = index(army.owner);
        shown.from = army.from;
        shown.to = army.to;
        shown.count = army.count;
        shown.progress = army.progress;
        armies.push_back(shown);
    }
    const double now = session->clock();
    for (const MapToast& toast : session->toasts) {
        const ConquestEventKind kind = toast.event.kind;
        // These two kinds become events for the painters; musters, clashes, eliminations and
        // arrivals are written as text by paintNotes().
        if (kind != ConquestEventKind::conquered && kind != ConquestEventKind::held)
            continue;
        // A toast carries an age, not a time, so the moment is counted back from now: at clock 50
        // an age of 1.5 gives 48.5 s after the epoch.
        m_events.push_back({mapTimeAt(now - toast.age), index(toast.event.player), toast.event.city,
                            kind == ConquestEventKind::conquered ? QStringLiteral("conquered")
                                                                 : QStringLiteral("held")});
    }
    // Must stay after the last index() call, which may still append a player: the vector is moved
    // out here.
    m_state = std::make_shared<WorldState>(game->version, std::move(players), std::move(cities), std::move(armies),
                                           std::vector<WorldClan>{});
    m_me = WorldMe();
    if (game->isPlayer(session->selfId())) {
        m_me.joined = true;
        m_me.index = indexes[session->selfId()];
    }
}

// m_source is built from the members, not from the parameters already moved away, so m_session,
// m_colorOf and m_nameOf must stay declared before it. The picker is held by reference and has to
// outlive the widget.
KingdomMapView::KingdomMapView(std::function<const MarbleKingdomSession*()> session,
                               MarbleActionPicker& picker, std::function<QColor(const std::string&)> colorOf,
                               std::function<QString(const std::string&)> nameOf, QWidget* parent)
    : QWidget(parent)
    , m_session(std::move(session))
    , m_picker(picker)
    , m_colorOf(std::move(colorOf))
    , m_nameOf(std::move(nameOf))
    , m_source(m_session, m_colorOf, m_nameOf)
    , m_transform(new WorldMapTransform(this)) {
    setObjectName(QStringLiteral("marble_local_map"));
    // The first callback marks the view as moved by the user, after which layoutMap() no longer
    // refits it on a resize.
    new WorldMapGestures(*this, *m_transform, kMapTapSlop,
                         {[this] { m_userMoved = true; }, {}, [this](QPointF at) { tap(at); }});
    new DrawerSwipeExclusion(*this); // panning the map must not open the shell's drawers
    // The two factors are reciprocal, so one step in and one step out return to the same scale
    // unless a zoom limit cuts in.
    m_zoom = new WorldZoomButtons(
        QStringLiteral("marble_local"), [this] { zoom(1.5); }, [this] { zoom(2.0 / 3.0); }, [this] { fit(); }, 34,
        this);
    m_fit = new MarbleFitButton(
        QStringLiteral("marble_local_zoom_fit"), [this] { fit(); }, this);
    connect(m_transform, &WorldMapTransform::changed, this, qOverload<>(&QWidget::update));
    connect(&m_picker, &MarbleActionPicker::changed, this, qOverload<>(&QWidget::update));
    placeButtons();
}

KingdomMapView::~KingdomMapView() {
    if (m_raster)
        m_raster->dispose();
}

void KingdomMapView::setPhone(bool phone, QMargins insets) {
    if (phone == m_phone && insets == m_insets)
        return;
    m_phone = phone;
    m_insets = insets;
    layoutMap();
    placeButtons();
    update();
}

QRectF KingdomMapView::island(const WorldMap& map) {
    const QRectF content(0, 0, double(map.w()) * kWorldCellUnits, double(map.h()) * kWorldCellUnits);
    // The bounds start inside out, so the first land cell sets all four of them, and `right` stays
    // -1 when there is no land; such a map is shown whole.
    std::int64_t left = map.w(), top = map.h(), right = -1, bottom = -1;
    for (std::int64_t y = 0; y < map.h(); ++y)
        for (std::int64_t x = 0; x < map.w(); ++x)
            if (map.terrain()[std::size_t(x + y * map.w())] >= 2) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    if (right < 0)
        return content;
    // `right` and `bottom` are the last land cells, whose far edge lies one cell further, hence
    // the + 1. Land in columns 10 to 20 gives the span 7 to 24 before it is cut to the map.
    const QRectF land(QPointF(double(left - 3) * kWorldCellUnits, double(top - 3) * kWorldCellUnits),
                      QPointF(double(right + 1 + 3) * kWorldCellUnits, double(bottom + 1 + 3) * kWorldCellUnits));
    return land.intersected(content);
}

// Compares each city with all the others, which is quadratic, so layoutMap() does it once per map
// and keeps the result.
double KingdomMapView::namesFrom(const WorldMap& map) {
    const std::vector<QPointF> centres = MarbleCityTargets::centres(map);
    std::vector<double> nearest;
    for (std::size_t i = 0; i < centres.size(); ++i) {
        double best = std::numeric_limits<double>::infinity();
        for (std::size_t j = 0; j < centres.size(); ++j)
            if (j != i)
                best = std::min(best, std::hypot(centres[i].x() - centres[j].x(), centres[i].y() - centres[j].y()));
        // A lone city has no neighbour and leaves `best` infinite; kept in the list, it would turn
        // the scale into zero.
        if (std::isfinite(best))
            nearest.push_back(best);
    }
    if (nearest.empty())
        return 1.0;
    std::sort(nearest.begin(), nearest.end());
    // Takes the lower quartile of the distances and returns the scale at which it spans 40 pixels,
    // so a few very close pairs do not decide. Distances 20, 30, 40 and 50 pick index 1, and 40 /
    // 30 gives 1.33.
    return 40 / nearest[nearest.size() / 4];
}

QTransform KingdomMapView::fitFor(QSizeF box, const QRectF& target, bool phone, QMargins insets) {
    QRectF area(QPointF(0, 0), box);
    if (phone) {
        area = QRectF(insets.left(), insets.top(), std::max(box.width() - insets.left() - insets.right(), 1.0),
                      std::max(box.height() - insets.top() - insets.bottom(), 1.0));
    } else {
        // With a 400 by 300 box and a 200 by 100 target, k is 2 and the side gap 0, so 40 pixels
        // are kept free and the final scale becomes 360 / 200 = 1.8. A floor of 1 pixel keeps the
        // scale above zero in tiny boxes.
        const double k = std::min(box.width() / target.width(), box.height() / target.height());
        // A box barely wider than the island keeps a strip on the right for the zoom buttons.
        if ((box.width() - target.width() * k) / 2 < 40)
            area = QRectF(0, 0, std::max(box.width() - 40, 1.0), box.height());
    }
    const double s = std::min(area.width() / target.width(), area.height() / target.height());
    // The shift puts the target's centre on the area's centre: with area centre 180, target centre
    // 100 and scale 1.8 it is 180 - 180 = 0.
    return WorldMapTransform::make(s, area.center().x() - target.center().x() * s,
                                   area.center().y() - target.center().y() * s);
}

void KingdomMapView::layoutMap() {
    const MarbleKingdomSession* session = m_session();
    if (!session || !session->game)
        return;
    const std::shared_ptr<const WorldMap> map(session->game->map, &session->game->map->world());
    // Maps are compared by address: a new game on the same WorldMap keeps raster and view, while
    // another object starts over.
    if (m_rasterMap.get() != map.get()) {
        if (m_raster)
            m_raster->dispose();
        m_raster = std::make_unique<WorldTerrainRaster>(WorldTerrain::of(map));
        connect(m_raster.get(), &WorldTerrainRaster::changed, this, qOverload<>(&QWidget::update));
        m_rasterMap = map;
        m_island = island(*map);
        m_namesFrom = namesFrom(*map);
        m_userMoved = false;
        // Forgetting the fitted size makes the condition at the end of this method fit the new
        // map, even if the widget's size is unchanged.
        m_fitSize.reset();
        // The new raster has had no focus yet, so frame() must ask for it again although the view
        // may stand still.
        m_focused = false;
    }
    const QSizeF box = size();
    // Too small to fit anything. m_fitSize stays as it is, so the first usable size after a new
    // map still gets its fit.
    if (std::min(box.width(), box.height()) < 48)
        return;
    const QSizeF content(double(map->w()) * kWorldCellUnits, double(map->h()) * kWorldCellUnits);
    const double minScale = fitFor(box, QRectF(QPointF(0, 0), content), m_phone, m_insets).m11();
    // m11 is the scale of the fitted view. Zooming out ends at the whole map, zooming in at five
    // times the island's fit but at least 2.5: a fit of 0.4 gives 2.5, one of 0.8 gives 4.
    const double maxScale = std::max(5 * fitFor(box, m_island, m_phone, m_insets).m11(), 2.5);
    m_transform->bound(box, content, minScale, maxScale, m_island);
    // An empty m_fitSize differs from any size, so a new map is fitted at once. Later a changed
    // size or inset refits only while the user has not moved the view.
    if ((m_fitSize != size() || m_fitInsets != m_insets) && (!m_userMoved || !m_fitSize)) {
        m_fitSize = size();
        m_fitInsets = m_insets;
        m_transform->setValue(fitFor(box, m_island, m_phone, m_insets));
    }
}

// Clearing the flag also lets later resizes refit the view again.
void KingdomMapView::fit() {
    m_userMoved = false;
    m_transform->setValue(fitFor(size(), m_island, m_phone, m_insets));
}

void KingdomMapView::zoom(double factor) {
    m_userMoved = true;
    m_transform->zoomBy(factor);
}

// Callers divide by this value, so a zero, negative or non-finite scale is replaced by 1.
double KingdomMapView::scale() const {
    const double s = m_transform->scale();
    return std::isfinite(s) && s > 0 ? s : 1.0;
}

// An unknown city, or a call before the first layout, gives the point (0, 0).
QPointF KingdomMapView::cityOnScreen(int city) const {
    if (!m_rasterMap || !m_rasterMap->hasCity(city))
        return {};
    return m_transform->value().map(MarbleCityTargets::centres(*m_rasterMap)[std::size_t(city)]);
}

void KingdomMapView::frame(int tick) {
    // Kept so that paintEvent() can pass the same number to build() and reuse this tick's records.
    m_tick = tick;
    layoutMap();
    m_source.build(tick);
    // The terrain is drawn in detail once the view has stood still for eight frames.
    const QTransform matrix = m_transform->value();
    if (m_lastMatrix && *m_lastMatrix == matrix) {
        if (!m_focused && ++m_stillFrames >= 8) {
            m_focused = true;
            const QSizeF viewport = m_transform->viewport();
            if (m_raster && viewport.width() > 0 && viewport.height() > 0) {
                // The inverse view turns the viewport's corners into the visible part of the map.
                // The detail asked for is device pixels per map unit: scale 2 on a ratio of 1.5
                // makes 3.
                const QTransform back = matrix.inverted();
                m_raster->focus(QRectF(back.map(QPointF(0, 0)), back.map(QPointF(viewport.width(), viewport.height()))),
                                scale() * devicePixelRatioF());
            }
        }
    } else {
        m_lastMatrix = matrix;
        m_stillFrames = 0;
        m_focused = false;
    }
    update();
}

void KingdomMapView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutMap();
    placeButtons();
}

void KingdomMapView::placeButtons() {
    m_zoom->setVisible(!m_phone);
    m_fit->setVisible(m_phone);
    // Sized before it is moved, since its place is measured back from its right and bottom edges.
    m_zoom->adjustSize();
    m_zoom->move(width() - 6 - m_zoom->width(), height() - 6 - m_zoom->height());
    m_fit->move(width() - 8 - m_fit->width(), 60);
}

void KingdomMapView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double radius = m_phone ? 0 : 8;
    QPainterPath frame;
    frame.addRoundedRect(QRectF(rect()), radius, radius);
    painter.setClipPath(frame);
    painter.fillRect(rect(), kMapSea);
    const MarbleKingdomSession* session = m_session();
    // The 48 pixels match layoutMap(), which sets no view below that. A raster implies
    // m_rasterMap, which paintNotes() and the rings dereference.
    if (session && session->game && m_raster && std::min(width(), height()) >= 48) {
        m_source.build(m_tick);
        const QTransform view = m_transform->value();
        const auto scaleOf = [this] { return scale(); };
        painter.save();
        painter.setTransform(view, true);
        m_raster->paint(painter);
        WorldFlagsPainter(m_source, scaleOf, WorldCityFlags::plain, [session] { return session->clock(); })
            .paint(painter);
        // The city layer blits in widget pixels and brings in the view itself when it redraws, so
        // the map transform must be off here.
        painter.restore();
        m_cities.watch(m_source); // at the paint: it never shows the cities of an older game
        m_cities.paint(painter, view, size(), devicePixelRatioF(), [&](QPainter& layer) {
            WorldMapPainter(m_source, scaleOf, {}, m_namesFrom).paint(layer);
        });
        // Armies, notes and rings change from frame to frame, so they are painted live over the
        // cached cities.
        painter.save();
        painter.setTransform(view, true);
        WorldArmiesPainter(m_source, scaleOf).paint(painter);
        paintNotes(painter, scale());
        if (m_picker.step() != MarbleActionStep::idle)
            MarbleCityTargets::paint(painter, m_picker, MarbleCityTargets::centres(*m_rasterMap),
                                     1.5 * WorldMapPainter::markerRadius(scale()), 1 / scale(),
                                     AppColors::isLight());
        painter.restore();
    }
    if (!m_phone) {
        // The clip would shave the border's rounded edge. Moving the rectangle in by 1 keeps the
        // whole 2-pixel line inside the widget.
        painter.setClipping(false);
        painter.setPen(QPen(mapAlpha(kMapInk, 0.7), 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), radius, radius);
    }
}

// The kingdom's own notes over the map, each rising from its city and fading within 2.4 s.
void KingdomMapView::paintNotes(QPainter& painter, double s) const {
    // Runs under the map transform, so pixel lengths are divided by `s` to keep their size on
    // screen at whatever zoom.
    const MarbleKingdomSession* session = m_session();
    const WorldMap& map = *m_rasterMap;
    const std::vector<QPointF> centres = MarbleCityTargets::centres(map);
    const double m = WorldMapPainter::markerRadius(s);
    const double contentWidth = double(map.w()) * kWorldCellUnits;
    for (const MapToast& toast : session->toasts) {
        const ConquestEvent& e = toast.event;
        const double a = toast.age;
        if (e.city < 0 || e.city >= int(centres.size()))
            continue;
        // Fades in over the first 0.15 s and out over the last 0.5 s: ages 0.075 and 2.15 both
        // give half opacity.
        const double o = std::min(a / 0.15, 1.0) * std::clamp((2.4 - a) / 0.5, 0.0, 1.0);
        if (o <= 0)
            continue;
        // OutBack overshoots its end before settling, so the note swells past full size within
        // 0.35 s and then rests.
        const double pop = QEasingCurve(QEasingCurve::OutBack).valueForProgress(std::min(a / 0.35, 1.0));
        // Starts 14 pixels above 2.2 marker radii and climbs 10 pixels a second, so at age 2 it
        // stands 34 pixels above them.
        QPointF anchor = centres[std::size_t(e.city)] - QPointF(0, 2.2 * m + (a * 10 + 14) / s);
        QString text;
        QColor colour = m_colorOf(e.player);
        double size = 14;
        switch (e.kind) {
        case ConquestEventKind::muster:
            text = l10n::tr(QStringLiteral("marble_toast_muster")).replace(QStringLiteral("{count}"),
                                                                            QString::number(e.count));
            break;
        case ConquestEventKind::clash: {
            // A clash lies between two cities; without a valid second one the toast is skipped.
            // This continue belongs to the toast loop, not to the switch.
            if (!e.to || *e.to < 0 || *e.to >= int(centres.size()))
                continue;
            const QPointF from = centres[std::size_t(e.city)];
            // With cities at x 100 and 200, an `along` of 0.25 puts the clash at 125.
            const QPointF at = from + (centres[std::size_t(*e.to)] - from) * std::clamp(e.along, 0.0, 1.0);
            QColor ray = AppColors::danger();
            ray.setAlphaF(float(0.9 * o));
            painter.setPen(QPen(ray, 2.2 / s, Qt::SolidLine, Qt::RoundCap));
            const double r = (a * 14 + 6) / s;
            // Eight spokes 45 degrees apart, their inner 40 percent left open. Their reach grows
            // from 6 pixels to 20 after one second.
            for (int k = 0; k < 8; ++k) {
                const QPointF direction(std::cos(k * std::numbers::pi / 4), std::sin(k * std::numbers::pi / 4));
                painter.drawLine(at + direction * 0.4 * r, at + direction * r);
            }
            anchor = at - QPointF(0, (a * 10 + 16) / s);
            text = QStringLiteral("-") + QString::number(e.count);
            colour = AppColors::danger();
            size = 13;
            break;
        }
        case ConquestEventKind::out:
            text = l10n::tr(QStringLiteral("marble_eliminated")).replace(QStringLiteral("{name}"), m_nameOf(e.player));
            break;
        case ConquestEventKind::joined:
            text = m_nameOf(e.player);
            size = 13;
            break;
        default:
            // Conquered and held already reach the painters as events from build(), so they get no
            // text here.
            continue;
        }
        const double half = MarbleText::width(text, size / s, 900) / 2 + 4 / s;
        // Keeps the text inside the map's sides. std::clamp needs its upper bound at or above the
        // lower one, so text wider than the map raises it to `half`: width 100 and half 60 give x
        // = 60.
        const double x = std::clamp(anchor.x(), half, std::max(half, contentWidth - half));
        const double y = std::max(anchor.y(), size / s);
        painter.save();
        painter.translate(x, y);
        // Scaling after the translation makes the note pop around its own anchor; the floor of
        // 0.01 keeps the painter's matrix invertible.
        painter.scale(std::max(pop, 0.01), std::max(pop, 0.01));
        MarbleText::draw(painter, text, QPointF(0, 0), mapAlpha(colour, o), size / s, 900, mapAlpha(kMapInk, o),
                         0.8 * contentWidth, 0.2);
        painter.restore();
    }
}

void KingdomMapView::tap(QPointF scene) {
    // Before the first layout there is no map, and so no city for a tap to hit.
    if (m_rasterMap)
        MarbleCityTargets::tap(m_picker, MarbleCityTargets::centres(*m_rasterMap), scene,
                               WorldMapPainter::tapRadius(scale()));
}

} // namespace belmiq
