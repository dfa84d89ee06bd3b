/*
 * Holds the terrain as drawn images and decides when a sharper one is due. The base is rendered
 * before or while the object is built; focus then weighs a view's scale against the base and the
 * current detail, and drops, keeps or replaces that detail. Base and detail both come from render,
 * which reports the map rectangle its pixels cover. A new or dropped detail goes through
 * setDetail, which emits changed. After dispose, focus and paint do nothing.
 */
#include "features/voice/widgets/marble_world/world_terrain_raster.h"

#include "features/voice/widgets/marble_world/world_terrain.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

namespace belmiq {

namespace {

// Left <= x < right and top <= y < bottom.
bool holds(const QRectF& rect, QPointF point) {
    return rect.left() <= point.x() && point.x() < rect.right() && rect.top() <= point.y() &&
           point.y() < rect.bottom();
}

// The largest scale at which the area meets both side limits and the pixel total, before rounding
// to whole pixels. For 1000 by 1000 units the sides allow 4.096 but the total allows 2.048, so
// 2.048 wins. The area must not be empty, as its sides are divisors.
double budgetScale(const QRectF& area) {
    return std::min({WorldTerrainRaster::kDetailSide / area.width(),
                     WorldTerrainRaster::kDetailSide / area.height(),
                     std::sqrt(WorldTerrainRaster::kDetailPixels / (area.width() * area.height()))});
}

} // namespace

namespace {

WorldTerrainBase baseOfTerrain(std::shared_ptr<const WorldTerrain> terrain) {
    // The size is read before the pointer is moved into base. A longer side of 4096 gives scale
    // 0.5; one of 500 would give 4.096 and is capped at 3.
    const QSizeF size = terrain->size();
    const double longer = std::max(size.width(), size.height());
    WorldTerrainBase base{
        std::move(terrain), {}, longer > 0 ? std::min(WorldTerrainRaster::kBaseSide / longer, 3.0) : 3.0};
    QRectF rect;
    base.image = WorldTerrainRaster::render(*base.terrain, QRectF(QPointF(0, 0), size), base.scale, rect);
    return base;
}

} // namespace

WorldTerrainRaster::WorldTerrainRaster(std::shared_ptr<const WorldTerrain> terrain, QObject* parent)
    : WorldTerrainRaster(baseOfTerrain(std::move(terrain)), parent) {}

WorldTerrainRaster::WorldTerrainRaster(WorldTerrainBase base, QObject* parent)
    : QObject(parent)
    , m_terrain(std::move(base.terrain))
    , m_baseScale(base.scale)
    , m_base(std::move(base.image)) {}

WorldTerrainBase WorldTerrainRaster::baseOf(const std::shared_ptr<const WorldMap>& map) {
    return baseOfTerrain(WorldTerrain::of(map));
}

QImage WorldTerrainRaster::render(const WorldTerrain& terrain, const QRectF& area, double scale,
                                  QRectF& rect) {
    const int width = std::max(1, int(std::ceil(area.width() * scale)));
    const int height = std::max(1, int(std::ceil(area.height() * scale)));
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.scale(scale, scale);
        painter.translate(-area.topLeft());
        painter.setClipRect(area);
        terrain.paint(painter, area, scale);
    }
    // Derived from whole pixels, not from the area: 10.3 units at scale 2 need 21 pixels, which
    // cover 10.5 units. Drawn into the bare area, the image would be squeezed.
    rect = QRectF(area.topLeft(), QSizeF(width / scale, height / scale));
    return image;
}

void WorldTerrainRaster::focus(const QRectF& visibleArea, double scale) {
    if (m_disposed)
        return;
    const QRectF whole(QPointF(0, 0), m_terrain->size());
    const QRectF view = visibleArea.intersected(whole);
    const bool empty = !(view.left() < view.right() && view.top() < view.bottom());
    if (scale <= 1.25 * m_baseScale || empty) {
        setDetail(QImage(), QRectF(), 0);
        return;
    }
    // A detail at scale 2 serves view scales from 1.25 to about 2.22. The half unit of slack
    // matters at the map's edge, where holds would reject a bottom right corner lying exactly on
    // the detail's border.
    if (!m_detail.isNull() && m_detailScale >= 0.9 * scale && m_detailScale <= 1.6 * scale) {
        const QRectF slack = m_detailRect.adjusted(-0.5, -0.5, 0.5, 0.5);
        if (holds(slack, view.topLeft()) && holds(slack, view.bottomRight()))
            return;
    }
    const double margin = std::max(view.width(), view.height()) / 4;
    QRectF area = view.adjusted(-margin, -margin, margin, margin).intersected(whole);
    double s = scale;
    // If the view with its margin does not fit the budget at full scale, the margin goes first,
    // then sharpness.
    if (s > budgetScale(area)) {
        area = view;
        s = std::min(s, budgetScale(view));
    }
    // render rounds each side up, which can break a budget met exactly: 1000 by 999 units at about
    // 2.049 become 2050 by 2047 pixels, just over the total. One step of the loop below cures
    // that.
    auto over = [&] {
        const double w = std::ceil(area.width() * s);
        const double h = std::ceil(area.height() * s);
        return w * h > kDetailPixels || std::ceil(std::max(area.width(), area.height()) * s) > kDetailSide;
    };
    while (over())
        s *= 0.995;
    if (s <= 1.1 * m_baseScale) {
        setDetail(QImage(), QRectF(), 0);
        return;
    }
    QRectF rect;
    QImage image = render(*m_terrain, area, s, rect);
    setDetail(std::move(image), rect, s);
}

void WorldTerrainRaster::setDetail(QImage image, QRectF rect, double scale) {
    if (image.isNull() && m_detail.isNull())
        return;
    m_detail = std::move(image);
    m_detailRect = rect;
    m_detailScale = scale;
    emit changed();
}

void WorldTerrainRaster::paint(QPainter& painter) const {
    if (m_disposed)
        return;
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    const QRectF baseRect(0, 0, m_base.width() / m_baseScale, m_base.height() / m_baseScale);
    if (m_detail.isNull()) {
        painter.drawImage(baseRect, m_base);
    } else {
        // The base only around the detail: the four bands left, right, above and below it.
        const QRectF d = m_detailRect.intersected(baseRect);
        // The top and bottom bands span the full width, the side bands just the detail's height,
        // so none overlap and no base shows through transparent detail pixels.
        const QRectF bands[] = {
            QRectF(QPointF(baseRect.left(), baseRect.top()), QPointF(baseRect.right(), d.top())),
            QRectF(QPointF(baseRect.left(), d.bottom()), QPointF(baseRect.right(), baseRect.bottom())),
            QRectF(QPointF(baseRect.left(), d.top()), QPointF(d.left(), d.bottom())),
            QRectF(QPointF(d.right(), d.top()), QPointF(baseRect.right(), d.bottom())),
        };
        for (const QRectF& band : bands)
            if (band.width() > 0 && band.height() > 0)
                painter.drawImage(band, m_base,
                                  QRectF(band.topLeft() * m_baseScale, band.size() * m_baseScale));
        painter.drawImage(m_detailRect, m_detail);
    }
    painter.restore();
}

void WorldTerrainRaster::dispose() {
    m_disposed = true;
    m_base = QImage();
    m_detail = QImage();
    m_detailRect = QRectF();
    m_detailScale = 0;
}

} // namespace belmiq
