/*
 * Sizes, places and paints the small marks that overhang a rail shape. A caller gets a size from
 * countSize or iconSize, or uses the fixed dot side, turns it into a rectangle with place and
 * passes that to the matching paint function. Each paint function saves and restores the painter,
 * so its pen, brush and font do not leak into the caller's later drawing.
 */
#include "features/home/widgets/rail/rail_badge_painter.h"

#include "core/constants/app_colors.h"
#include "core/theme/app_fonts.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>

namespace belmiq::RailBadges {

namespace {

constexpr qreal kRing = 2;
constexpr qreal kIconPadding = 3;
constexpr qreal kCountMin = 18;

QFont countFont() {
    QFont font = appFont(10);
    font.setBold(true);
    return font;
}

} // namespace

QRectF place(const QRectF& shape, QSizeF size, Corner corner, bool rightToLeft) {
    const bool atEnd = corner != Corner::bottomStart;
    // Right-to-left flips the side: an end corner is on the right only in a left-to-right layout.
    // For a shape from x 0 to 48 and a badge 18 wide, the right side gives 48 + 4 - 18 = 34 and
    // the left side gives -4.
    const bool atRight = atEnd != rightToLeft;
    const qreal x = atRight ? shape.right() + kOverhang - size.width() : shape.left() - kOverhang;
    const qreal y = corner == Corner::topEnd ? shape.top() - kOverhang : shape.bottom() + kOverhang - size.height();
    return {QPointF(x, y), size};
}

QSizeF countSize(const QString& text) {
    const qreal textWidth = QFontMetricsF(countFont()).horizontalAdvance(text);
    // The height is fixed, so text 6 wide (16 with its padding) is raised to 18 and paints as a
    // circle, while text 20 wide gives a pill of 30.
    return {std::max(kCountMin, textWidth + 10), kCountMin};
}

void paintCount(QPainter& painter, const QRectF& box, const QString& text) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(AppColors::dangerFill());
    painter.drawRoundedRect(box, box.height() / 2, box.height() / 2);
    painter.setFont(countFont());
    painter.setPen(Qt::white);
    painter.drawText(box, Qt::AlignCenter, text);
    painter.restore();
}

QSizeF iconSize(qreal iconSide) {
    // Padding and ring count on both sides: an icon of 12 gives 12 + 2 * (3 + 2) = 22.
    const qreal side = iconSide + 2 * (kIconPadding + kRing);
    return {side, side};
}

void paintIcon(QPainter& painter, const QRectF& box, const QColor& fill, HomeIcon icon, qreal iconSide) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(AppColors::panelBackground());
    painter.drawEllipse(box);
    // The smaller disc leaves 2 pixels of the panel-coloured one uncovered, and that rim is the
    // ring.
    painter.setBrush(fill);
    painter.drawEllipse(box.adjusted(kRing, kRing, -kRing, -kRing));
    const QRectF iconBox(box.center() - QPointF(iconSide / 2, iconSide / 2), QSizeF(iconSide, iconSide));
    paintHomeIcon(painter, icon, iconBox, Qt::white);
    painter.restore();
}

void paintDot(QPainter& painter, const QRectF& box) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(AppColors::panelBackground());
    painter.drawEllipse(box);
    painter.setBrush(AppColors::dangerFill());
    painter.drawEllipse(box.adjusted(kRing, kRing, -kRing, -kRing));
    painter.restore();
}

} // namespace belmiq::RailBadges
