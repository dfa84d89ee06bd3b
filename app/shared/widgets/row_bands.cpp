/*
 * Runs the same callback once per strip, from top to bottom, so it must draw the same picture each
 * time.
 */
#include "shared/widgets/row_bands.h"

#include <QPaintDevice>
#include <QPainter>
#include <QRect>
#include <algorithm>

namespace belmiq {

void paintInRowBands(QPainter& painter, const QRect& area, int rows,
                     const std::function<void(QPainter&)>& paint) {
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1;
    // 64 device rows at a ratio of 2 make bands of 32; the minimum of 1 keeps the loop moving.
    const int band = std::max(1, int(rows / ratio));
    for (int top = area.top(); top <= area.bottom(); top += band) {
        painter.save();
        painter.setClipRect(QRect(area.left(), top, area.width(), std::min(band, area.bottom() + 1 - top)),
                            Qt::IntersectClip);
        paint(painter);
        painter.restore();
    }
}

} // namespace belmiq
