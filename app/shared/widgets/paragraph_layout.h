#pragma once

#include "core/utils/text/styled_run.h"

#include <QColor>
#include <QFont>
#include <QObject>
#include <QPainter>
#include <QPointF>
#include <QSizeF>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace belmiq {

class CustomEmojiInline;
class ParagraphInlineObjects;

struct ParagraphStyle {
    double fontSize = 15;
    QColor textColor;
    QColor codeBlockFill;
    QColor codeBlockBorder;
    QColor rollChipFill;
    QColor rollChipText;
    double lineHeight = 1.25; // proportional, for text lines
};

// One parsed message text laid out for painting: the runs of the markup parser as blocks of styled
// text (custom emoji and roll chips as inline objects centred on the line; emoji as pictures of
// the colour emoji font at the text's height) and framed monospace code blocks, broken at a width. Positions count the shown text,
// one more between two blocks; the text of a range copies custom emoji and rolls as their
// source text, so a paste brings them back.
class ParagraphLayout {
public:
    // Bounds on what one text may cost to lay out, whatever a sender packs into it: runs past
    // the first kMaxFormattedRuns show as their plain source text (each formatted run costs the
    // text layout a font lookup of its own), and text past kMaxLaidOutLength UTF-16 units (the
    // most a message of 4,000 code points can take) is cut with an ellipsis.
    static constexpr std::size_t kMaxFormattedRuns = 256;
    static constexpr qsizetype kMaxLaidOutLength = 8000;

    // `source` is the text the runs were parsed from. `onChanged` is called when an inline emoji
    // resolved or failed (its size may change).
    ParagraphLayout(std::shared_ptr<const Paragraph> runs, QString source, const ParagraphStyle& style,
                    std::function<void()> onChanged = {});
    ~ParagraphLayout();
    ParagraphLayout(const ParagraphLayout&) = delete;
    ParagraphLayout& operator=(const ParagraphLayout&) = delete;

    // Lays the text out for `width` (again only when the width changed or an inline object did).
    QSizeF layout(double width);
    double width() const { return _width; }
    // The width of the longest line (for views that shrink to their text).
    double idealWidth();

    // Paints at `origin` (the layout's top-left); a non-empty [from, to) is drawn selected.
    void paint(QPainter& painter, const QPointF& origin, int selectionFrom = 0, int selectionTo = 0,
               const QColor& selectionFill = {}) const;

    // The position under a point (local coordinates): with `exact`, -1 when no character is
    // there; otherwise the nearest position.
    int positionAt(const QPointF& point, bool exact) const;
    int length() const;
    // The run drawn at a position, or null (frame edges, line breaks between runs).
    const ParagraphRun* runAt(int position) const;
    // The character's rectangle, or an empty one.
    QRectF rectAt(int position) const;
    // The bounds of the whole run drawn at a position (hover and tooltips), or an empty one.
    QRectF runRectAt(int position) const;
    QString textOf(int from, int to) const;

    const std::vector<std::unique_ptr<CustomEmojiInline>>& customEmoji() const { return _emoji; }

private:
    struct Block;
    class Assembler;
    struct Placed {
        int start = 0;
        int end = 0;
        std::size_t runIndex = 0;
    };

    void build();
    // Asks the owner to paint again once emoji pictures still missing can be drawn.
    void repaintWhenPicturesAreDue() const;
    // The source from `from` on as plain text, within the laid-out length.
    QString plainTail(qsizetype from) const;
    const Placed* placedAt(int position) const;
    const Block* blockAt(int position) const;
    const Block* blockAtY(double y) const;

    std::shared_ptr<const Paragraph> _runs;
    QString _source;
    ParagraphStyle _style;
    std::function<void()> _onChanged;
    std::unique_ptr<ParagraphInlineObjects> _objects;
    std::vector<std::unique_ptr<CustomEmojiInline>> _emoji;
    std::vector<Placed> _placed;
    std::vector<Block> _blocks;
    double _width = -1;
    double _height = 0;
    bool _dirty = true;
    mutable QMetaObject::Connection _picturesDue;
};

// The app's font at a size with the colour emoji font behind it, so emoji never fall back to a
// monochrome face.
QFont emojiCapableFont(double pixelSize);

} // namespace belmiq
