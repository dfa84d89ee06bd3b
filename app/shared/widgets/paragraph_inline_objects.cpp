#include "shared/widgets/paragraph_inline_objects.h"

#include "shared/widgets/custom_emoji_inline.h"
#include "shared/widgets/paragraph_layout.h"

#include <QFontMetricsF>

namespace belmiq {

namespace {

constexpr double kRollChipFontSize = 13;
constexpr double kRollChipPadX = 7;

QFont rollChipFont() {
    QFont font = emojiCapableFont(kRollChipFontSize);
    font.setWeight(QFont::DemiBold);
    return font;
}

} // namespace

ParagraphInlineObjects::ParagraphInlineObjects(const Paragraph& runs, QColor rollChipFill, QColor rollChipText)
    : _runs(runs), _rollChipFill(rollChipFill), _rollChipText(rollChipText) {}

QString ParagraphInlineObjects::rollChipText(const DiceResult& roll) {
    return QStringLiteral("\U0001F3B2 ") + roll.notation() + QStringLiteral("  ") + QString::number(roll.total);
}

QSizeF ParagraphInlineObjects::sizeOf(std::size_t runIndex) const {
    if (CustomEmojiInline* emoji = _emojiByRun.value(runIndex))
        return emoji->size() + QSizeF(2, 0);
    if (runIndex < _runs.size()) {
        if (const auto* embedded = std::get_if<EmbeddedRun>(&_runs[runIndex]); embedded && embedded->roll()) {
            const QFontMetricsF metrics(rollChipFont());
            return {metrics.horizontalAdvance(rollChipText(*embedded->roll())) + 2 * kRollChipPadX,
                    metrics.height() + 4};
        }
    }
    return {};
}

void ParagraphInlineObjects::paint(QPainter& painter, const QRectF& rect, std::size_t runIndex) const {
    if (CustomEmojiInline* emoji = _emojiByRun.value(runIndex)) {
        emoji->paint(painter, rect.adjusted(1, 0, -1, 0));
        return;
    }
    const auto* embedded = runIndex < _runs.size() ? std::get_if<EmbeddedRun>(&_runs[runIndex]) : nullptr;
    if (!embedded || !embedded->roll())
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(_rollChipFill);
    painter.drawRoundedRect(rect, rect.height() / 2, rect.height() / 2);
    painter.setFont(rollChipFont());
    painter.setPen(_rollChipText);
    painter.drawText(rect, Qt::AlignCenter, rollChipText(*embedded->roll()));
    painter.restore();
}

} // namespace belmiq
