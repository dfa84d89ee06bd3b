#pragma once

#include "core/utils/text/styled_run.h"

#include <QColor>
#include <QHash>
#include <QObject>
#include <QTextObjectInterface>

namespace belmiq {

class CustomEmojiInline;

// Sizes and paints the inline objects of a ParagraphLayout: custom emoji and roll chips. Each
// object character carries the index of its run.
class ParagraphInlineObjects : public QObject, public QTextObjectInterface {
    Q_OBJECT
    Q_INTERFACES(QTextObjectInterface)
public:
    static constexpr int kObjectType = QTextFormat::UserObject + 1;
    static constexpr int kRunIndexProperty = QTextFormat::UserProperty + 1;

    ParagraphInlineObjects(const Paragraph& runs, QColor rollChipFill, QColor rollChipText);

    void addEmoji(std::size_t runIndex, CustomEmojiInline* emoji) { _emojiByRun.insert(runIndex, emoji); }

    QSizeF intrinsicSize(QTextDocument* document, int position, const QTextFormat& format) override;
    void drawObject(QPainter* painter, const QRectF& rect, QTextDocument* document, int position,
                    const QTextFormat& format) override;

    // "🎲 2d6  8": the chip of a roll result.
    static QString rollChipText(const DiceResult& roll);

private:
    const Paragraph& _runs;
    QColor _rollChipFill;
    QColor _rollChipText;
    QHash<std::size_t, CustomEmojiInline*> _emojiByRun;
};

} // namespace belmiq
