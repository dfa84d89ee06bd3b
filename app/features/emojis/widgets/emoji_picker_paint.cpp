/*
 * Shared drawing helpers that paint with the caller's QPainter into the box they are given.
 */
#include "features/emojis/widgets/emoji_picker_paint.h"

#include "core/constants/app_colors.h"
#include "core/theme/app_fonts.h"
#include "shared/widgets/chat_icons.h"
#include "shared/widgets/icon_grid.h"

#include <QPainter>

namespace belmiq::emoji_picker_paint {

QFont emojiFont(qreal pixelSize) {
    QFont font = appFont(pixelSize);
    font.setFamilies(QStringList{QStringLiteral("Noto Color Emoji")} + appFontFamilies());
    return font;
}

// The disc is 2 px wider than `size` and reaches 1 px past the box: with right edge 32 and size 10
// it spans x 21 to 33, and the lock inside it is 9 px wide.
void paintLockBadge(QPainter& painter, const QRectF& box, qreal size) {
    const bool rightToLeft = painter.layoutDirection() == Qt::RightToLeft;
    const QRectF placed(rightToLeft ? box.left() - 1 : box.right() - size - 1, box.bottom() - size - 1, size + 2, size + 2);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(AppColors::cardBackground());
    painter.drawEllipse(placed);
    painter.restore();
    paintChatIcon(painter, ChatIcon::lock, placed.adjusted(1.5, 1.5, -1.5, -1.5), AppColors::textSecondary());
}

void paintSmiley(QPainter& painter, const QRectF& box, const QColor& colour) {
    const IconGrid grid(painter, box, colour, 1.5, 12);
    painter.drawEllipse(grid.rect(0.1, 0.1, 0.9, 0.9));
    // Qt counts in sixteenths of a degree, negative being clockwise: from -30 through the bottom
    // to -150, a smile.
    painter.drawArc(grid.rect(0.3, 0.3, 0.7, 0.72), -30 * 16, -120 * 16);
    // Set after the outline, or the face would be filled too.
    painter.setBrush(colour);
    painter.drawEllipse(grid.rect(0.34, 0.36, 0.42, 0.44));
    painter.drawEllipse(grid.rect(0.58, 0.36, 0.66, 0.44));
}

} // namespace belmiq::emoji_picker_paint
