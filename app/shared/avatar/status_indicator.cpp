/*
 * Paints the presence dot in layers: a card-coloured disc of the full size, a smaller disc or
 * hollow ring for the status, then a bar for "busy". The radii derive from the given size, and the
 * painter gets its state back at the end.
 */
#include "shared/avatar/status_indicator.h"

#include "core/constants/app_colors.h"

namespace belmiq {

void StatusIndicator::paint(QPainter& painter, const QPointF& center, double size, const QString& status) {
    const double ring = 0.15 * size;
    const double radius = size / 2;
    // Grey is the fallback, so an unknown or empty status still draws a dot.
    QColor fill = QColor::fromRgba(0xFF9E9E9E);
    if (status == u"online")
        fill = QColor::fromRgba(0xFF4CAF50);
    else if (status == u"away")
        fill = QColor::fromRgba(0xFFFF9800);
    else if (status == u"busy")
        fill = QColor::fromRgba(0xFFF44336);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(AppColors::cardBackground());
    painter.drawEllipse(center, radius, radius);
    const double inner = radius - ring;
    if (status == u"offline") {
        painter.setPen(QPen(QColor::fromRgba(0xFF9E9E9E), ring));
        painter.setBrush(AppColors::cardBackground());
        // A pen straddles its outline, so the radius gives up half the ring to keep the outer edge
        // at `inner`: size 12 has ring 1.8 and inner 4.2, and the stroke runs from 2.4 to 4.2.
        painter.drawEllipse(center, inner - ring / 2, inner - ring / 2);
    } else {
        painter.setBrush(fill);
        painter.drawEllipse(center, inner, inner);
    }
    if (status == u"busy") {
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::white);
        const QSizeF bar(0.5 * size, 0.12 * size);
        painter.drawRoundedRect(QRectF(center - QPointF(bar.width() / 2, bar.height() / 2), bar), 1, 1);
    }
    painter.restore();
}

} // namespace belmiq
