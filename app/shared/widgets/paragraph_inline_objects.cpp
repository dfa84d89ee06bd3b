/*
 * Answers two questions about a run that is drawn as an object: how much room it takes, and how it
 * looks in the rectangle it got. Emoji are found in a table by run index and paint themselves,
 * while roll chips are composed here from a rounded box, a die and a label. Sizing and painting
 * use the same font and paddings, so a change to one has to be made in the other.
 */
#include "shared/widgets/paragraph_inline_objects.h"

#include "core/theme/app_fonts.h"
#include "shared/widgets/custom_emoji_inline.h"
#include "shared/widgets/emoji_pictures.h"

#include <QFontMetricsF>

namespace belmiq {

namespace {

constexpr double kRollChipFontSize = 13;
constexpr double kRollChipPadX = 7;

QFont rollChipFont() {
    QFont font = appFont(kRollChipFontSize);
    font.setWeight(QFont::DemiBold);
    return font;
}

// A roll's chip shows a die and "2d6  8"; the die is an emoji picture, so measuring and painting
// the chip shapes no colour glyph.
QString rollChipLabel(const DiceResult& roll) {
    return roll.notation() + QStringLiteral("  ") + QString::number(roll.total);
}

const QString& die() {
    static const QString sequence = QStringLiteral("\U0001F3B2");
    return sequence;
}

} // namespace

// Keeps a reference to `runs`, not a copy: the caller has to keep them alive and at the same
// indexes.
ParagraphInlineObjects::ParagraphInlineObjects(const Paragraph& runs, QColor rollChipFill, QColor rollChipText)
    : _runs(runs), _rollChipFill(rollChipFill), _rollChipText(rollChipText) {}

QSizeF ParagraphInlineObjects::sizeOf(std::size_t runIndex) const {
    // One extra pixel on either side, which paint takes off again. A run that is neither an emoji
    // nor a roll falls through to an empty size.
    if (CustomEmojiInline* emoji = _emojiByRun.value(runIndex))
        return emoji->size() + QSizeF(2, 0);
    if (runIndex < _runs.size()) {
        if (const auto* embedded = std::get_if<EmbeddedRun>(&_runs[runIndex]); embedded && embedded->roll()) {
            const QFontMetricsF metrics(rollChipFont());
            // The width adds up what paint lays side by side: padding, a die as wide as the font
            // is high, a space, the label, padding. The 4 in the height leaves 2 above and 2 below
            // the die.
            return {metrics.height() + metrics.horizontalAdvance(u' ') +
                        metrics.horizontalAdvance(rollChipLabel(*embedded->roll())) + 2 * kRollChipPadX,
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
    const QFont font = rollChipFont();
    const QFontMetricsF metrics(font);
    const QRectF dieBox(rect.left() + kRollChipPadX, rect.center().y() - metrics.height() / 2, metrics.height(),
                        metrics.height());
    EmojiPictures::instance().paint(painter, dieBox, die());
    // The label is made at the first paint of the run and kept under its index; it does not follow
    // a later change of the roll.
    auto label = _rollLabels.find(runIndex);
    if (label == _rollLabels.end()) {
        label = _rollLabels.insert(runIndex, QStaticText(rollChipLabel(*embedded->roll())));
        label->setTextFormat(Qt::PlainText);
        // Laid out now with the font set on the painter below, so that drawing need not lay it out
        // again.
        label->prepare(QTransform(), font);
    }
    painter.setFont(font);
    painter.setPen(_rollChipText);
    painter.drawStaticText(QPointF(dieBox.right() + metrics.horizontalAdvance(u' '), dieBox.top()), *label);
    painter.restore();
}

} // namespace belmiq
