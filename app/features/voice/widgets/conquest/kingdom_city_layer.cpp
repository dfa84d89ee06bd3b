/*
 * Caches the drawn cities in a picture larger than the view, so that small pans move an image
 * instead of drawing again. The watch step must see the source before painting: it raises a
 * version when the watched data changes, and paint redraws when version, size, pixel ratio, scale
 * or too long a pan makes the picture stale.
 */
#include "features/voice/widgets/conquest/kingdom_city_layer.h"

#include "features/voice/widgets/marble_world/world_map_source.h"

#include <QPainter>
#include <cmath>

namespace belmiq {

void KingdomCityLayer::watch(const WorldMapSource& source) {
    Key key;
    // The map is compared by address, not by content.
    key.map = source.map().get();
    key.joined = source.me().joined;
    key.index = source.me().index;
    if (const auto state = source.state()) {
        for (const WorldPlayer& player : state->players)
            key.players.emplace_back(player.name, player.color, player.clanTag, player.status);
        key.cities = state->cities;
    }
    if (key == m_key)
        return;
    m_key = std::move(key);
    ++m_version;
}

bool KingdomCityLayer::fresh(const QTransform& view, QSize size, double dpr) const {
    if (m_drawnVersion != m_version || m_picture.isNull() || size != m_drawnSize ||
        m_picture.devicePixelRatio() != dpr || view.m11() != m_drawnView.m11() ||
        view.m22() != m_drawnView.m22())
        return false;
    // A pan within the margin still finds the whole view covered by the picture.
    return std::abs(view.dx() - m_drawnView.dx()) <= m_margin.width() &&
           std::abs(view.dy() - m_drawnView.dy()) <= m_margin.height();
}

void KingdomCityLayer::paint(QPainter& painter, const QTransform& view, QSize size, double dpr,
                             const std::function<void(QPainter&)>& draw) {
    if (size.isEmpty())
        return;
    if (!fresh(view, size, dpr)) {
        // An eighth of the view on every side: a pan by hand draws the layer every few frames at most.
        m_margin = size / 8;
        // A view of 800 x 600 gets margins of 100 and 75 and a picture of 1000 x 750, or 2000 x
        // 1500 pixels at a ratio of 2.
        const QSize area = size + 2 * m_margin;
        m_picture = QImage((QSizeF(area) * dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
        m_picture.setDevicePixelRatio(dpr);
        m_picture.fill(Qt::transparent);
        QPainter layer(&m_picture);
        layer.setRenderHint(QPainter::Antialiasing);
        layer.translate(m_margin.width(), m_margin.height());
        // Combined with the margin shift instead of replacing it.
        layer.setTransform(view, true);
        draw(layer);
        layer.end();
        m_drawnView = view;
        m_drawnSize = size;
        m_drawnVersion = m_version;
        ++m_draws;
    }
    const QPointF moved(view.dx() - m_drawnView.dx(), view.dy() - m_drawnView.dy());
    painter.drawImage(moved - QPointF(m_margin.width(), m_margin.height()), m_picture);
}

} // namespace belmiq
