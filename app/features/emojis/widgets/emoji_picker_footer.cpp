/*
 * Paints a 48 px bar that mirrors the hovered emoji, its name above its source, or a smiley and a
 * hint while there is none. The setters only store state and ask for a repaint; paintEvent reads
 * that state and works out the layout afresh each time. lockRect serves both the painting and the
 * tooltip test, so the lock is drawn where it answers the pointer. A right-to-left layout swaps
 * the ends where the emoji and the lock sit.
 */
#include "features/emojis/widgets/emoji_picker_footer.h"

#include "core/constants/app_colors.h"
#include "core/l10n/translations.h"
#include "core/theme/app_fonts.h"
#include "features/emojis/widgets/emoji_picker_paint.h"
#include "shared/widgets/cached_image.h"
#include "shared/widgets/chat_icons.h"
#include "shared/widgets/custom_emoji_inline.h"

#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>

namespace belmiq {

namespace {

constexpr int kFooterHeight = 48;
constexpr int kFooterInset = 12;
constexpr int kFooterEmojiBox = 28;
constexpr int kFooterLockSize = 14;

} // namespace

EmojiPickerFooter::EmojiPickerFooter(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("emoji_picker_footer"));
    setFixedHeight(kFooterHeight);
    // Repaints when an image fails to load; a custom emoji's own changes arrive through the signal
    // connected in setHover.
    connect(&ImageStore::instance(), &ImageStore::imageFailed, this, qOverload<>(&QWidget::update));
}

// Defined here, where the header of CustomEmojiInline is included, because the unique_ptr needs
// the complete type to delete it.
EmojiPickerFooter::~EmojiPickerFooter() = default;

// An equal hover returns early and costs no repaint. One CustomEmojiInline is kept and given a new
// token for each further custom emoji, so its changed signal is connected just once. It stays
// alive when the hover moves on to a unicode emoji or to none, which is why paintEvent tests
// _hover->custom as well as _custom.
void EmojiPickerFooter::setHover(const std::optional<EmojiHoverInfo>& hover) {
    if (hover == _hover)
        return;
    _hover = hover;
    if (_hover && _hover->custom) {
        const CustomEmoji& emoji = *_hover->custom;
        if (_custom) {
            _custom->setToken(emoji.id, emoji.name, std::nullopt, emoji.animated);
        } else {
            _custom = std::make_unique<CustomEmojiInline>(emoji.id, emoji.name, std::nullopt, emoji.animated, kFooterEmojiBox);
            connect(_custom.get(), &CustomEmojiInline::changed, this, qOverload<>(&QWidget::update));
        }
    }
    update();
}

void EmojiPickerFooter::setBlockedText(const std::optional<QString>& text) {
    _blockedText = text;
    update();
}

// The trailing end, centred vertically: in a footer 300 px wide the lock is at x = 300 - 12 - 14 =
// 274 and y = (48 - 14) / 2 = 17.
QRect EmojiPickerFooter::lockRect() const {
    const int x = layoutDirection() == Qt::RightToLeft ? kFooterInset : width() - kFooterInset - kFooterLockSize;
    return {x, (height() - kFooterLockSize) / 2, kFooterLockSize, kFooterLockSize};
}

bool EmojiPickerFooter::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        const auto* help = static_cast<QHelpEvent*>(event);
        // Without a blocked text no lock is painted, so its area must not show a tooltip either.
        if (_blockedText && lockRect().contains(help->pos()))
            QToolTip::showText(help->globalPos(), *_blockedText, this, lockRect());
        else
            QToolTip::hideText();
        return true;
    }
    return QWidget::event(event);
}

void EmojiPickerFooter::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool rightToLeft = layoutDirection() == Qt::RightToLeft;
    const QRect emojiBox(rightToLeft ? width() - kFooterInset - kFooterEmojiBox : kFooterInset, (height() - kFooterEmojiBox) / 2, kFooterEmojiBox,
                         kFooterEmojiBox);
    if (!_hover) {
        emoji_picker_paint::paintSmiley(painter, QRectF(emojiBox).adjusted(2, 2, -2, -2), AppColors::textTertiary());
    } else if (_hover->custom && _custom) {
        const QSizeF size = _custom->size();
        _custom->paint(painter, QRectF(emojiBox.center().x() + 0.5 - size.width() / 2,
                                       emojiBox.center().y() + 0.5 - size.height() / 2, size.width(), size.height()));
    } else {
        painter.setFont(emoji_picker_paint::emojiFont(24));
        painter.setPen(AppColors::onSurface());
        painter.drawText(emojiBox.adjusted(-4, -4, 4, 4), Qt::AlignCenter, _hover->unicode.value_or(QString()));
    }

    // The text starts 12 + 28 + 10 = 50 px from the emoji's end. A lock takes another 14 + 8 px
    // from the other end, so long text is elided before it reaches the lock.
    QRect text = rect().adjusted(kFooterInset + kFooterEmojiBox + 10, 0, -kFooterInset, 0);
    if (rightToLeft)
        text = rect().adjusted(kFooterInset, 0, -(kFooterInset + kFooterEmojiBox + 10), 0);
    if (_blockedText) {
        if (rightToLeft)
            text.setLeft(text.left() + kFooterLockSize + 8);
        else
            text.setRight(text.right() - kFooterLockSize - 8);
        paintChatIcon(painter, ChatIcon::lock, lockRect(), AppColors::textSecondary());
    }
    const Qt::Alignment leading = Qt::AlignLeading | Qt::AlignVCenter;
    // The return also guards the lines below, which read _hover without testing it.
    if (!_hover) {
        painter.setFont(appFont(12));
        painter.setPen(AppColors::textTertiary());
        painter.drawText(text, leading, painter.fontMetrics().elidedText(l10n::tr(QStringLiteral("emoji_picker_hint")),
                                                                         Qt::ElideRight, text.width()));
        return;
    }
    QFont name = appFont(13);
    name.setWeight(QFont::DemiBold);
    painter.setFont(name);
    painter.setPen(AppColors::onSurface());
    // Two lines of 18 px: at height 48 the name takes y 6 to 23, and the source starts at
    // text.center().y() = 23.
    const QRect top(text.left(), text.top() + 6, text.width(), text.height() / 2 - 6);
    painter.drawText(top, leading, painter.fontMetrics().elidedText(_hover->name, Qt::ElideRight, text.width()));
    painter.setFont(appFont(11));
    painter.setPen(AppColors::textSecondary());
    const QString from = l10n::trArgs(QStringLiteral("emoji_from"), {{QStringLiteral("source"), _hover->source}});
    const QRect bottom(text.left(), text.center().y(), text.width(), text.height() / 2 - 6);
    painter.drawText(bottom, leading, painter.fontMetrics().elidedText(from, Qt::ElideRight, text.width()));
}

} // namespace belmiq
