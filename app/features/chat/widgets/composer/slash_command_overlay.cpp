/*
 * Paints the rows of the command list and reports a pick by its index. New commands replace the
 * stored list, and the base list is told the row count; painting and picking then index that same
 * list, so an index holds only until the commands next change. Bot icons come from the shared
 * image store, whose ready signal repaints the list while it is visible.
 */
#include "features/chat/widgets/composer/slash_command_overlay.h"

#include "core/constants/app_colors.h"
#include "core/theme/app_fonts.h"
#include "features/emojis/widgets/emoji_picker_paint.h"
#include "shared/widgets/cached_image.h"

#include <QPainter>
#include <QPainterPath>

namespace belmiq {

SlashCommandOverlay::SlashCommandOverlay(ComposerField* field, QWidget* box, int boxInset,
                                         std::function<void(int)> onPick)
    : ComposerSuggestionList(QStringLiteral("slash_command_overlay"), {0, kRowHeight, kVisibleRows}, field,
                             box, boxInset)
    , _onPick(std::move(onPick)) {
    // The signal is not matched to a row's icon: whichever image becomes ready repaints a visible
    // list, and paintRow asks the store again.
    connect(&ImageStore::instance(), &ImageStore::imageReady, this, [this] {
        if (isVisible())
            update();
    });
}

void SlashCommandOverlay::setCommands(QList<SlashCommand> commands) {
    // Stored before showRows, so that a row painted for the new count finds its command.
    _commands = std::move(commands);
    showRows(int(_commands.size()));
}

void SlashCommandOverlay::pickAt(int index) {
    // An index outside the list, or an empty callback, makes the pick do nothing.
    if (index >= 0 && index < _commands.size() && _onPick)
        _onPick(index);
}

void SlashCommandOverlay::paintRow(QPainter& painter, int index, const QRectF& row, bool) {
    const SlashCommand& command = _commands[index];
    const qreal leading = row.left() + 12;
    std::optional<QImage> picture;
    if (command.isBot && command.iconUrl) {
        ImageRequest request;
        request.url = *command.iconUrl;
        // Twice the 26 px box, which keeps the icon sharp on a 2x display.
        request.decodeBound = QSize(52, 52);
        picture = ImageStore::instance().image(request);
    }
    // Without a picture, be it a built-in command or an icon the store has not delivered, the
    // glyph fills the same 26 px column, so the texts stay aligned.
    if (picture) {
        const QRectF box(leading, row.center().y() - 13, 26, 26);
        QPainterPath rounded;
        rounded.addRoundedRect(box, 8, 8);
        painter.setClipPath(rounded, Qt::IntersectClip);
        painter.drawImage(box, *picture);
        painter.setClipping(false);
    } else {
        painter.setFont(emoji_picker_paint::emojiFont(command.isBot ? 22 : 18));
        painter.setPen(AppColors::textSecondary());
        painter.drawText(QRectF(leading, row.top(), 26, row.height()), Qt::AlignCenter, command.glyph);
    }

    const qreal textLeft = leading + 26 + 12;
    qreal textRight = row.right() - 12;
    if (command.usage != command.name && !command.usage.isEmpty()) {
        painter.setFont(composerMonoFont(11));
        painter.setPen(AppColors::textTertiary());
        // The usage takes at most 45% of the row. In a row 400 wide starting at 0, a long usage
        // gets 180, textRight drops from 388 to 196, and name and description keep 196 - 50 = 146.
        const int usageWidth =
            std::min(painter.fontMetrics().horizontalAdvance(command.usage), int(row.width() * 0.45));
        painter.drawText(QRectF(textRight - usageWidth, row.top(), usageWidth, row.height()),
                         Qt::AlignVCenter | Qt::AlignTrailing,
                         painter.fontMetrics().elidedText(command.usage, Qt::ElideRight, usageWidth));
        textRight -= usageWidth + 12;
    }
    // A very narrow row could put textRight left of textLeft; the clamp keeps the width from going
    // negative.
    const int textWidth = int(std::max<qreal>(0, textRight - textLeft));
    QFont name = appFont(14);
    name.setWeight(QFont::DemiBold);
    painter.setFont(name);
    painter.setPen(AppColors::primary());
    painter.drawText(QRectF(textLeft, row.top() + 7, textWidth, 20), Qt::AlignVCenter | Qt::AlignLeading,
                     painter.fontMetrics().elidedText(command.name, Qt::ElideRight, textWidth));
    painter.setFont(appFont(12));
    painter.setPen(AppColors::textSecondary());
    painter.drawText(QRectF(textLeft, row.top() + 27, textWidth, 18), Qt::AlignVCenter | Qt::AlignLeading,
                     painter.fontMetrics().elidedText(command.description, Qt::ElideRight, textWidth));
}

} // namespace belmiq
