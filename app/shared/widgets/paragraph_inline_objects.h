#pragma once

#include "core/utils/text/styled_run.h"

#include <QColor>
#include <QHash>
#include <QPainter>
#include <QRectF>
#include <QSizeF>
#include <QStaticText>

namespace belmiq {

class CustomEmojiInline;

// Sizes and paints the inline objects of a ParagraphLayout: custom emoji and roll chips, each
// known by the index of its run.
class ParagraphInlineObjects {
public:
    ParagraphInlineObjects(const Paragraph& runs, QColor rollChipFill, QColor rollChipText);

    void addEmoji(std::size_t runIndex, CustomEmojiInline* emoji) { _emojiByRun.insert(runIndex, emoji); }

    QSizeF sizeOf(std::size_t runIndex) const;
    void paint(QPainter& painter, const QRectF& rect, std::size_t runIndex) const;

private:
    const Paragraph& _runs;
    QColor _rollChipFill;
    QColor _rollChipText;
    QHash<std::size_t, CustomEmojiInline*> _emojiByRun;
    mutable QHash<std::size_t, QStaticText> _rollLabels; // shaped once, painted at every frame
};

} // namespace belmiq
