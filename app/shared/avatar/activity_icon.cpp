/*
 * Paints one activity icon straight into the caller's painter, as a picture, as nothing or as a
 * glyph. It keeps no state and starts no repaint, so showing a picture that arrives later takes
 * another call.
 */
#include "shared/avatar/activity_icon.h"

#include "core/theme/app_fonts.h"
#include "shared/widgets/cached_image.h"

#include <QPainterPath>

#include <cmath>

namespace belmiq {

void ActivityIcon::paint(QPainter& painter, const QRectF& box, const std::optional<QString>& iconUrl,
                         double cornerRadius, const QString& fallbackGlyph, const QColor& color, ImageStore& images) {
    if (iconUrl && !iconUrl->isEmpty()) {
        ImageRequest request;
        request.url = *iconUrl;
        const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1;
        // The bound is in device pixels, rounded up so the picture is not decoded too small: a 25
        // wide box at ratio 1.5 asks for 38.
        request.decodeBound = QSize(int(std::ceil(box.width() * ratio)), int(std::ceil(box.height() * ratio)));
        if (const auto image = images.image(request)) {
            painter.save();
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            QPainterPath rounded;
            rounded.addRoundedRect(box, cornerRadius, cornerRadius);
            painter.setClipPath(rounded);
            // Fills the box without distortion: a 200x100 picture in a 40x40 box becomes 80x40,
            // centred, and the clip cuts 20 off each side.
            const QSizeF covered = QSizeF(image->size()).scaled(box.size(), Qt::KeepAspectRatioByExpanding);
            painter.drawImage(QRectF(box.center() - QPointF(covered.width() / 2, covered.height() / 2), covered),
                              *image);
            painter.restore();
            return;
        }
        if (images.state(request) != ImageState::failed)
            return; // still loading: an empty box holds the place
    }
    painter.save();
    painter.setFont(appFont(box.height()));
    painter.setPen(color);
    painter.drawText(box, Qt::AlignCenter, fallbackGlyph);
    painter.restore();
}

} // namespace belmiq
