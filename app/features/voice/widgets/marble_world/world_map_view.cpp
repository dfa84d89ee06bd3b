/*
 * Shows the marble world as a map that can be panned and zoomed, with a status text and a retry
 * button while there is no map. Controller changes enter through onWorld() and sizes through
 * resizeEvent(); both lead to layoutMap(), which sets the limits of the transform and, for a new
 * map, starts the terrain drawing on a worker. Transform changes repaint at once, but the costlier
 * work waits for settle(), which fixes the scale used for markers and taps, the detail area and
 * the raster's focus. Painting therefore combines the live transform with the last settled scale.
 */
#include "features/voice/widgets/marble_world/world_map_view.h"

#include "core/api/ws_client.h"
#include "core/constants/app_colors.h"
#include "core/l10n/translations.h"
#include "core/utils/clock.h"
#include "core/utils/spawn.h"
#include "features/voice/games/marble_world/client/marble_world_controller.h"
#include "features/voice/widgets/marble_world/marble_action_picker.h"
#include "features/voice/widgets/marble_world/marble_actions.h"
#include "features/voice/widgets/marble_world/marble_city_targets.h"
#include "features/voice/widgets/marble_world/world_armies_painter.h"
#include "features/voice/widgets/marble_world/world_map_gestures.h"
#include "features/voice/widgets/marble_world/world_map_painter.h"
#include "features/voice/widgets/marble_world/world_map_transform.h"
#include "features/voice/widgets/marble_world/world_terrain_raster.h"
#include "shared/widgets/drawer_swipe_exclusion.h"

#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace belmiq {

namespace {

// The last settled view of one map. The weak pointer lets the map be freed although its entry
// remains.
struct SavedView {
    std::weak_ptr<const WorldMap> map;
    bool moved = false;
    QTransform transform;
    QSizeF viewport;
};

std::unordered_map<const WorldMap*, SavedView>& savedViews() {
    static std::unordered_map<const WorldMap*, SavedView> views;
    return views;
}

// Drops the entries of freed maps on each lookup. The table is keyed by address, and a new map may
// get the address of a freed one, so the entry must also lock to the very same map. The returned
// pointer refers into the table and ends with its entry.
const SavedView* savedViewOf(const std::shared_ptr<const WorldMap>& map) {
    auto& views = savedViews();
    std::erase_if(views, [](const auto& item) { return item.second.map.expired(); });
    const auto found = views.find(map.get());
    return found != views.end() && found->second.map.lock() == map ? &found->second : nullptr;
}

QSizeF contentOf(const WorldMap& map) {
    return QSizeF(double(map.w()) * kWorldCellUnits, double(map.h()) * kWorldCellUnits);
}

constexpr QRgb kSea = 0xFF1D4A73;

} // namespace

void WorldMapView::forgetSavedViews() {
    savedViews().clear();
}

WorldMapView::WorldMapView(MarbleWorldController& world, MarbleActionPicker& picker, Clock& clock,
                           std::function<bool()> wide, QWidget* parent)
    : QWidget(parent)
    , m_world(world)
    , m_picker(picker)
    , m_clock(clock)
    , m_wide(std::move(wide))
    , m_transform(new WorldMapTransform(this)) {
    setObjectName("marble_world_map");
    // A mouse's slop is one pixel: anything more is a drag, never a tap.
    new WorldMapGestures(*this, *m_transform, 1,
                         {[this] { gestureStart(); }, [this] { gestureEnd(); }, [this](QPointF at) { tap(at); }});
    // Qt no longer clears the widget before a paint, so paintMap() has to fill the whole rectangle
    // itself, also when there is no map.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(false);
    new DrawerSwipeExclusion(*this); // panning the map must not open the shell's drawers
    auto* column = new QVBoxLayout(this);
    column->addStretch(1);
    m_status = new QLabel(this);
    m_status->setAlignment(Qt::AlignCenter);
    m_status->setWordWrap(true);
    m_status->setStyleSheet(QStringLiteral("color: white;"));
    column->addWidget(m_status);
    m_retry = new QPushButton(l10n::tr("retry"), this);
    m_retry->setObjectName("marble_world_retry");
    m_retry->setProperty("variant", QStringLiteral("text"));
    column->addSpacing(8);
    column->addWidget(m_retry, 0, Qt::AlignHCenter);
    column->addStretch(1);
    connect(m_retry, &QPushButton::clicked, this,
            [this] { spawn(m_world.refetch(), this, "world refetch"); });
    connect(m_transform, &WorldMapTransform::changed, this, &WorldMapView::onTransform);
    connect(&m_world, &MarbleWorldController::changed, this, &WorldMapView::onWorld);
    connect(&m_picker, &MarbleActionPicker::changed, this, qOverload<>(&QWidget::update));
    connect(&m_terrainDrawing, &QFutureWatcherBase::finished, this, &WorldMapView::onTerrainDrawn);
    // Comes last because it uses the labels, the button, the transform and its connections; it
    // also picks up a map that was loaded before this widget existed.
    onWorld();
}

WorldMapView::~WorldMapView() {
    if (m_settleTimer)
        m_clock.cancel(m_settleTimer);
    if (m_raster)
        m_raster->dispose();
}

void WorldMapView::onWorld() {
    const bool hasMap = bool(m_world.map());
    // A load error counts only without a map, so a failed refetch leaves the map already shown in
    // place. With no map and no error, a finished load means no game has been played yet, and
    // anything else is still loading.
    const bool failed = !hasMap && m_world.loadError().has_value();
    m_status->setVisible(!hasMap);
    m_retry->setVisible(failed);
    if (failed) {
        m_status->setObjectName("marble_world_load_failed");
        m_status->setText(l10n::tr("marble_world_load_failed"));
    } else if (!hasMap && m_world.loaded()) {
        m_status->setObjectName("marble_world_first_game");
        m_status->setText(l10n::tr("marble_world_first_game"));
    } else if (!hasMap) {
        m_status->setObjectName("marble_world_loading");
        m_status->setText(QStringLiteral("…"));
    }
    layoutMap();
    update();
}

void WorldMapView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutMap();
}

void WorldMapView::layoutMap() {
    const auto map = m_world.map();
    if (!map || map->w() <= 0 || map->h() <= 0)
        return;
    const QSizeF viewport = size();
    const QSizeF content = contentOf(*map);
    const double fitScale =
        std::min(viewport.width() / content.width(), viewport.height() / content.height());
    // Off the wide layout fitTransform() leaves room at the edges and so has a smaller scale than
    // the plain fit. Taking the smaller of the two keeps the fit button's scale inside the limits.
    const double minScale = 0.9 * std::min(fitScale, fitTransform(viewport, content).m11());
    // At least 4 pixels per map unit, however large the map: a fit scale of 0.25 gives max(2, 4) =
    // 4, a fit scale of 1 gives 8.
    const double maxScale = std::max(8 * fitScale, 4.0);
    const bool usable = std::min(viewport.width(), viewport.height()) >= 48;
    // Maps are compared by pointer, so a new map object restarts the terrain even if its contents
    // are equal. The old raster goes at once, and until the new one arrives the other layers are
    // painted straight on the sea colour.
    if (map != m_rasterMap) {
        if (m_raster)
            m_raster->dispose();
        m_raster.reset();
        m_rasterMap = map;
        drawTerrain(map);
        const SavedView* saved = savedViewOf(map);
        m_moved = saved && saved->moved;
        m_lastViewport.reset();
        if (saved && usable) {
            m_lastViewport = viewport;
            m_transform->bound(viewport, content, minScale, maxScale);
            m_transform->setValue(WorldMapTransform::recentre(saved->transform, saved->viewport, viewport));
        }
    }
    if (!usable)
        return;
    m_transform->bound(viewport, content, minScale, maxScale);
    // The opening view is set when this map has had no usable layout yet, or when the size changed
    // and the player has not moved the map. Once it was moved, a resize goes only through bound(),
    // which keeps the centre.
    if ((!m_lastViewport || viewport != *m_lastViewport) && (!m_moved || !m_lastViewport)) {
        m_lastViewport = viewport;
        m_transform->setValue(openingTransform(viewport, content));
    }
}

// A server's map takes up to seconds to draw: the drawing runs on a worker. A newer map's
// drawing replaces the watch of one still running, whose result then never arrives here.
void WorldMapView::drawTerrain(std::shared_ptr<const WorldMap> map) {
    // The job holds its own reference to the map and does not touch the widget, so the map
    // outlives the drawing even when the controller replaces it.
    m_terrainDrawing.setFuture(
        QtConcurrent::run([map = std::move(map)] { return WorldTerrainRaster::baseOf(map); }));
}

void WorldMapView::onTerrainDrawn() {
    // Created here on the UI thread from the worker's result. settle() then gives the new raster
    // its focus, since earlier calls found none to tell.
    m_raster = std::make_unique<WorldTerrainRaster>(m_terrainDrawing.result());
    connect(m_raster.get(), &WorldTerrainRaster::changed, this, qOverload<>(&QWidget::update));
    settle();
}

// On a wide layout this is the whole map. Otherwise 60 pixels at the top and 104 at the bottom are
// set aside and the map covers the rest, centred on the player's capital where the edges allow.
// With a viewport of 400 x 764 and content 1600 x 1000, the free height is 600 and a = max(0.25,
// 0.6) = 0.6; a capital at x = 400 gives offset 200 - 240 = -40, while one at x = 200 gives 80,
// which is held to 0.
QTransform WorldMapView::openingTransform(QSizeF viewport, QSizeF content) const {
    if (m_wide())
        return fitTransform(viewport, content);
    const double w = viewport.width();
    const double hAvail = std::max(viewport.height() - (60 + 104), 1.0);
    const double a = std::max(w / content.width(), hAvail / content.height());
    QPointF c(content.width() / 2, content.height() / 2);
    const auto state = m_world.state();
    const auto map = m_world.map();
    if (state && map && m_world.me().joined) {
        // State and map are separate objects, so only indices present in both are read. Without a
        // matching capital, c stays at the middle of the map.
        const std::size_t n = std::min(state->cities.size(), map->cities().size());
        for (std::size_t i = 0; i < n; ++i)
            if (state->cities[i].owner == m_world.me().index && state->cities[i].capital)
                c = QPointF((double(map->cities()[i].x) + 0.5) * kWorldCellUnits,
                            (double(map->cities()[i].y) + 0.5) * kWorldCellUnits);
    }
    const double x = content.width() * a > w ? std::clamp(w / 2 - c.x() * a, w - content.width() * a, 0.0)
                                             : (w - content.width() * a) / 2;
    const double y = content.height() * a > hAvail
                         ? std::clamp(hAvail / 2 + 60 - c.y() * a, hAvail + 60 - content.height() * a, 60.0)
                         : 60 + (hAvail - content.height() * a) / 2;
    return WorldMapTransform::make(a, x, y);
}

QTransform WorldMapView::fitTransform(QSizeF viewport, QSizeF content) const {
    if (m_wide())
        return WorldMapTransform::fit(viewport, content);
    // Takes off 8 pixels at each side and 60 + 104 = 164 in height, fits into what is left, then
    // moves the result back by the left and top insets. The floor of 1 keeps the scale positive in
    // tiny viewports.
    const QTransform inner = WorldMapTransform::fit(
        QSizeF(std::max(viewport.width() - 16, 1.0), std::max(viewport.height() - 164, 1.0)), content);
    return WorldMapTransform::make(inner.m11(), inner.dx() + 8, inner.dy() + 60);
}

double WorldMapView::scale() const {
    return m_transform->value().m11();
}

void WorldMapView::zoom(double factor) {
    m_moved = true;
    const QTransform current = m_transform->value();
    const QPointF centre(m_transform->viewport().width() / 2, m_transform->viewport().height() / 2);
    const QPointF p = current.inverted().map(centre);
    QTransform next = current;
    // QTransform applies these calls in map coordinates, so moving to p, scaling and moving back
    // leaves p, the point under the viewport's centre, where it was.
    next.translate(p.x(), p.y());
    next.scale(factor, factor);
    next.translate(-p.x(), -p.y());
    m_transform->setValue(next);
}

void WorldMapView::fitPressed() {
    const auto map = m_world.map();
    const QSizeF viewport = m_transform->viewport();
    if (!map || viewport.width() <= 0 || viewport.height() <= 0)
        return;
    // The view counts as unmoved again, so the next change of size goes back to
    // openingTransform().
    m_moved = false;
    m_transform->setValue(fitTransform(viewport, contentOf(*map)));
}

void WorldMapView::gestureStart() {
    m_moved = true;
    m_gesturing = true;
    // A settle still pending from the last gesture would otherwise run in the middle of this one.
    // Zero stands for no timer.
    if (m_settleTimer) {
        m_clock.cancel(m_settleTimer);
        m_settleTimer = 0;
    }
}

void WorldMapView::gestureEnd() {
    m_gesturing = false;
    settleSoon();
}

// During a gesture only the repaint happens. A change outside one, such as a zoom button, settles
// at once, unless a settle is already pending, in which case the wait starts again.
void WorldMapView::onTransform() {
    update();
    if (m_gesturing)
        return;
    if (!m_settleTimer)
        settle();
    else
        settleSoon();
}

void WorldMapView::settleSoon() {
    if (m_settleTimer)
        m_clock.cancel(m_settleTimer);
    // The id is cleared first, as the timer has fired and must not be cancelled or taken for a
    // pending one.
    m_settleTimer = m_clock.singleShot(kSettleMs, this, [this] {
        m_settleTimer = 0;
        settle();
    });
}

// Takes over the current view as the basis for markers, taps and terrain detail. It may be called
// directly, so it first drops a pending timer that would repeat the work.
void WorldMapView::settle() {
    if (m_settleTimer) {
        m_clock.cancel(m_settleTimer);
        m_settleTimer = 0;
    }
    const double old = m_settledScale;
    const double s = scale();
    m_settledScale = s;
    const QSizeF viewport = m_transform->viewport();
    const bool hasViewport = viewport.width() > 0 && viewport.height() > 0;
    if (m_rasterMap && hasViewport)
        savedViews()[m_rasterMap.get()] = {m_rasterMap, m_moved, m_transform->value(), viewport};
    if (!hasViewport) {
        emit settled();
        return;
    }
    const QTransform inverse = m_transform->value().inverted();
    const QRectF visible(inverse.map(QPointF(0, 0)),
                         inverse.map(QPointF(viewport.width(), viewport.height())));
    // The detail area is kept while the scale is the same and the visible part still lies inside
    // it, so short pans do not change it. Both are upright rectangles, so two opposite corners are
    // enough to test.
    if (s != old || !m_detailRect.contains(visible.topLeft()) ||
        !m_detailRect.contains(visible.bottomRight())) {
        // Grows by the longer side in every direction: a visible part of 400 x 300 gives an area
        // of 1200 x 1100.
        const double grow = std::max(visible.width(), visible.height());
        m_detailRect = visible.adjusted(-grow, -grow, grow, grow);
    }
    // The raster is told physical pixels per map unit: scale 2 on a display with ratio 1.5 makes
    // 3.
    if (m_raster)
        m_raster->focus(visible, s * devicePixelRatioF());
    update();
    emit settled();
}

// The centre of the city's cell in widget coordinates under the live transform. An unknown index
// or a missing map gives (0, 0), which callers cannot tell from a real position.
QPointF WorldMapView::cityOnScreen(qint64 index) const {
    const auto map = m_world.map();
    if (!map || !map->hasCity(index))
        return {};
    const WorldCity& city = map->cities()[std::size_t(index)];
    return m_transform->value().map(
        QPointF((double(city.x) + 0.5) * kWorldCellUnits, (double(city.y) + 0.5) * kWorldCellUnits));
}

// Wrapped as a gesture so that a run of small steps settles once after the last, not at each step.
void WorldMapView::panBy(QPointF delta) {
    gestureStart();
    QTransform next = m_transform->value();
    next = WorldMapTransform::make(next.m11(), next.dx() + delta.x(), next.dy() + delta.y());
    m_transform->setValue(next);
    gestureEnd();
}

void WorldMapView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paintMap(painter);
}

void WorldMapView::paintMap(QPainter& painter) {
    painter.fillRect(rect(), QColor::fromRgba(kSea));
    const auto map = m_world.map();
    if (!map || std::min(width(), height()) < 48)
        return;
    painter.save();
    // Combined with the painter's own transform, so an offset already set on it is kept.
    painter.setTransform(m_transform->value(), true);
    if (m_raster)
        m_raster->paint(painter);
    // Sizes follow the settled scale while positions follow the live matrix. During a pinch the
    // markers thus grow and shrink with the map and take their proper size again at settle().
    const double s = m_settledScale;
    auto scaleOf = [s] { return s; };
    WorldFlagsPainter(m_world, scaleOf, WorldCityFlags::banners).paint(painter);
    const QRectF detail = m_detailRect;
    WorldMapPainter(
        m_world, scaleOf, [detail] { return std::optional(detail); }, 1.8)
        .paint(painter);
    WorldArmiesPainter(m_world, scaleOf).paint(painter);
    paintTargets(painter);
    painter.restore();
}

// Relies on paintMap() having checked that there is a map. Here 1 / s is one screen pixel in map
// units at the settled scale.
void WorldMapView::paintTargets(QPainter& painter) const {
    if (m_picker.step() == MarbleActionStep::idle)
        return;
    const double s = m_settledScale;
    MarbleCityTargets::paint(painter, m_picker, MarbleCityTargets::centres(*m_world.map()),
                             1.5 * WorldMapPainter::markerRadius(s), 1 / s, AppColors::isLight());
}

// The point is in map units, and the radius uses the settled scale that the markers were painted
// with, so what can be tapped matches what is seen.
void WorldMapView::tap(QPointF scene) {
    if (const auto map = m_world.map())
        MarbleCityTargets::tap(m_picker, MarbleCityTargets::centres(*map), scene,
                               WorldMapPainter::tapRadius(m_settledScale));
}

} // namespace belmiq
