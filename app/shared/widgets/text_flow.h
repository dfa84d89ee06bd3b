#pragma once

#include "core/utils/text/styled_run.h"
#include "shared/widgets/text/laid_out_line.h"
#include "shared/widgets/text/line_runs.h"
#include "shared/widgets/text/shaped_paragraph.h"
#include "shared/widgets/text/text_boundaries.h"

#include <QColor>
#include <QFont>
#include <QList>
#include <QPainter>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QTextLayout>
#include <functional>
#include <memory>
#include <vector>

namespace belmiq {

// The character format a run's style asks for; unset fields stay unset but the size, which falls
// back to `baseSize`.
QTextCharFormat charFormatOf(const RunStyle& style, double baseSize);

// Appends `piece` to a flow's text in `format`.
void appendStyledText(QString& text, QList<QTextLayout::FormatRange>& formats, QStringView piece,
                      const QTextCharFormat& format);

// Styled text laid out for a painted view through the app's own paragraph engine, which breaks and
// draws it as QTextLayout would, shaping each distinct run once for the process. Hard line breaks are
// U+2028. An inline object stands in the text as a no-break space widened to the object's width
// between two zero-width spaces (so a line may break beside it); the owner paints the object where
// the flow placed it. An emoji is laid out as a no-break space widened to an em of its text's font
// (zero-width spaces after it keep the positions of its code units), so a line that has no room
// for it wraps before it as before a glyph, and painted over it as a picture of the text's
// height, so shaping never meets the colour emoji font. Lines stack at a proportional line
// height, tall enough for their objects, centred on the text as inline objects are.
class TextFlow {
public:
    struct Slot {
        int position = 0;   // of the no-break space
        std::size_t id = 0; // the owner's object
    };
    using SizeOf = std::function<QSizeF(std::size_t id)>;
    using PaintSlot = std::function<void(std::size_t id, const QRectF& rect)>;

    static constexpr QChar kLineBreak = QChar::LineSeparator;
    // What a slot puts in the text; its no-break space is at kSlotOffset.
    static QString slotText() { return QStringLiteral("\u200B\u00A0\u200B"); }
    static constexpr int kSlotOffset = 1;
    // The side of the square an emoji's picture fills in text of `font`: as high as the text's
    // box, and at most a little wider than an em.
    static double pictureSide(const QFont& font);

    TextFlow(QString text, const QFont& font, QList<QTextLayout::FormatRange> formats, std::vector<Slot> objects,
             double lineHeight, Qt::LayoutDirection direction);
    ~TextFlow();
    TextFlow(const TextFlow&) = delete;
    TextFlow& operator=(const TextFlow&) = delete;

    const QString& text() const { return _text; }
    // Lays the text out at `width` with each slot as large as `sizeOf` says; the height.
    double layout(double width, const SizeOf& sizeOf);
    double height() const { return _height; }
    int lineCount() const { return int(_lines.size()); }
    // The widest line of the last layout.
    double naturalWidth() const { return _naturalWidth; }

    // Paints at `origin`; [selectionFrom, selectionTo) in the flow's positions is drawn selected.
    // False when an emoji's picture is still to come (EmojiPictures::picturesDue follows).
    bool paint(QPainter& painter, const QPointF& origin, int selectionFrom, int selectionTo,
               const QColor& selectionFill, const PaintSlot& paintSlot) const;
    // With `exact`, the character under the point or -1; otherwise the nearest cursor position.
    int positionAt(const QPointF& point, bool exact) const;
    QRectF rectAt(int position) const;

private:
    struct Line {
        double top = 0;    // of its box
        double height = 0; // of its text and objects, without the proportional spacing
    };
    struct Picture {
        int position = 0;    // of its widened space
        int length = 0;      // of the emoji in code units
        bool hidden = false; // in text drawn in its background's colour (a hidden spoiler)
    };

    void dropRangesRestatingTheFont(const QFont& font);
    void hidePicturesDrawnInvisibly();
    void widenPictureSpaces(const QFont& font);
    void shape();
    // The line that holds `position` (the last one for the text's end), or -1.
    int lineOf(int position) const;
    // The x of `position` on line `line`, from the flow's left edge.
    double xOn(std::size_t line, int position) const;
    const Line* lineAtY(double y) const;
    QRectF slotRect(std::size_t slot) const;
    bool paintPictures(QPainter& painter, const QPointF& origin, const QRectF& clip) const;

    QString _text;  // as given
    QString _shown; // with emoji as spaces
    QFont _font;
    Qt::LayoutDirection _direction; // resolved
    Qt::Alignment _alignment;
    TextBoundaries _boundaries; // of the shown text
    QList<QTextLayout::FormatRange> _formats;
    std::vector<Slot> _slots;
    std::vector<QSizeF> _slotSizes;
    std::vector<Picture> _pictures;
    std::vector<ShapedText> _shaped;
    std::unique_ptr<LineRuns> _runs; // of _shaped
    std::vector<LaidOutLine> _laidOut;
    std::vector<Line> _lines; // of _laidOut, stacked
    double _lineHeight;
    double _halfXHeight;
    double _textBoxPerEm; // the text's height (ascent and descent) per em, which sizes a picture
    double _ascentShare;  // of that height, above the baseline
    double _slotSpaceAdvance;
    double _height = 0;
    double _naturalWidth = 0;
};

} // namespace belmiq
