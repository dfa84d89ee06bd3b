/*
 * Measures, paints and describes one emoji chip without keeping any state: the caller passes the
 * emoji, the count and the box on each call. widthFor() and paint() share the paddings below, so a
 * change to one of them moves the drawing and the measured width together.
 */
#include "features/chat/widgets/bubble/reaction_chip.h"

#include "core/constants/app_colors.h"
#include "core/theme/app_fonts.h"
#include "shared/widgets/custom_emoji_inline.h"
#include "shared/widgets/emoji_atom.h"
#include "shared/widgets/text_sizes.h"

#include <QPainter>

namespace belmiq {

namespace {

constexpr double kChipLeftPad = 8;
constexpr double kChipCountGap = 6;
constexpr double kChipRightPad = 9;

QFont chipCountFont() {
    QFont font = appFont(12);
    font.setWeight(QFont::DemiBold);
    return font;
}

} // namespace

double ReactionChip::widthFor(const EmojiAtom& emoji, qint64 count) {
    // An emoji 16 wide gives 8 + 16 + 6 + 9 = 39 plus the advance of the digits.
    return kChipLeftPad + emoji.size().width() + kChipCountGap +
           TextSizes::instance().advance(QString::number(count), appFont(12)) + kChipRightPad;
}

bool ReactionChip::paint(QPainter& painter, const QRectF& box, const EmojiAtom& emoji, qint64 count,
                         bool own) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill = own ? AppColors::primary() : AppColors::onSurfaceAlpha(0.06);
    // Only the fill turns translucent; the border below keeps the full primary colour.
    if (own)
        fill.setAlphaF(0.18);
    painter.setPen(own ? QPen(AppColors::primary(), 1) : QPen(AppColors::onSurfaceAlpha(0.08), 1));
    painter.setBrush(fill);
    // Half a unit in on each side keeps the 1 wide border within the box.
    painter.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    const QSizeF atomSize = emoji.size();
    const bool drawn = emoji.paint(
        painter,
        QRectF(QPointF(box.left() + kChipLeftPad, box.center().y() - atomSize.height() / 2), atomSize),
        AppColors::onSurface());
    painter.setFont(chipCountFont());
    painter.setPen(own ? (AppColors::isLight() ? AppColors::primaryDark() : AppColors::primaryLight())
                       : AppColors::textSecondary());
    // Only the left edge moves, by 8 + 16 + 6 = 30 for an emoji 16 wide, so the count stays
    // centred over the full height.
    painter.drawText(box.adjusted(kChipLeftPad + atomSize.width() + kChipCountGap, 0, 0, 0),
                     Qt::AlignLeft | Qt::AlignVCenter, QString::number(count));
    painter.restore();
    return drawn;
}

QString ReactionChip::tooltip(const EmojiAtom& emoji, const QStringList& userIds,
                              const QHash<QString, QString>& names) {
    QStringList lines{emoji.custom() ? emoji.custom()->shortcode() : emoji.emoji() + QStringLiteral("  ")};
    for (const QString& id : userIds)
        lines.append(names.value(id, id));
    return lines.join(u'\n');
}

} // namespace belmiq
