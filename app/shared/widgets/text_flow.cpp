/*
 * Turns styled text with emoji and inline objects into stacked lines, paints them and maps between
 * points and text positions. The constructor settles what does not depend on the width: it swaps
 * emoji for spaces in a second string of equal length, so one position is valid in both, and adds
 * format ranges that widen those spaces. layout() then shapes when needed, breaks lines and stacks
 * them, filling _laidOut and _lines index for index. Painting and hit testing read those two
 * lists, so they find no lines until layout() has run, and their answers hold for its last width.
 */
#include "shared/widgets/text_flow.h"

#include "core/utils/text/emoji_ranges.h"
#include "shared/widgets/emoji_pictures.h"
#include "shared/widgets/text/line_breaker.h"
#include "shared/widgets/text/line_cursor.h"
#include "shared/widgets/text/line_painter.h"

#include <QFontMetricsF>
#include <algorithm>
#include <cmath>
#include <optional>

namespace belmiq {

QTextCharFormat charFormatOf(const RunStyle& style, double baseSize) {
    // The size is set even when the style has none, so a plain run yields a format with exactly
    // one property, the case dropRangesRestatingTheFont() looks for. A size of 16 becomes 12
    // points.
    QTextCharFormat format;
    // As appFont does: logical pixels given as points, so fractional sizes stay.
    format.setFontPointSize(0.75 * style.fontSize.value_or(baseSize));
    if (style.color)
        format.setForeground(*style.color);
    if (style.backgroundColor)
        format.setBackground(*style.backgroundColor);
    if (style.fontWeight)
        format.setFontWeight(*style.fontWeight);
    if (style.italic)
        format.setFontItalic(*style.italic);
    if (style.decoration == TextDecoration::underline)
        format.setFontUnderline(true);
    if (style.decoration == TextDecoration::lineThrough)
        format.setFontStrikeOut(true);
    if (style.decorationColor)
        format.setUnderlineColor(*style.decorationColor);
    if (style.fontFamily) {
        if (*style.fontFamily == u"monospace") {
            format.setFontFamilies(QStringList{QStringLiteral("DejaVu Sans Mono"), QStringLiteral("monospace")});
            // The hint and the fixed pitch steer font matching towards a monospaced face if
            // neither family is installed.
            format.setFontStyleHint(QFont::Monospace);
            format.setFontFixedPitch(true);
        } else {
            format.setFontFamilies(QStringList{*style.fontFamily});
        }
    }
    return format;
}

void appendStyledText(QString& text, QList<QTextLayout::FormatRange>& formats, QStringView piece,
                      const QTextCharFormat& format) {
    if (piece.isEmpty())
        return;
    // The range must be added before the text grows, as its start is the old length. Pieces
    // appended this way give ranges in text order that never overlap, which the constructor's
    // single passes over them rely on.
    formats.append({int(text.size()), int(piece.size()), format});
    text += piece;
}

namespace {

// A picture stands on a no-break space widened to one em of its font: a breakable space would
// hang past the end of a line it wraps, left with no room of its own.
constexpr QChar kPictureSpace = QChar::Nbsp;
constexpr QChar kEmSpace = QChar(0x2003);
constexpr QChar kZeroWidthSpace = QChar(0x200B);
// A picture is a little wider than its em space, which the neighbours' side bearings leave room for.
constexpr double kPictureWidthPerEm = 1.1;

// Both properties must be present: unset brushes come back as the same default brush, so without
// the checks plain text would count as hidden.
bool drawsInvisibly(const QTextCharFormat& format) {
    return format.hasProperty(QTextFormat::ForegroundBrush) && format.hasProperty(QTextFormat::BackgroundBrush) &&
           format.foreground().color() == format.background().color();
}

} // namespace

TextFlow::TextFlow(QString text, const QFont& font, QList<QTextLayout::FormatRange> formats, std::vector<Slot> objects,
                   double lineHeight, Qt::LayoutDirection direction)
    : _text(std::move(text))
    , _shown(_text)
    , _font(font)
    , _boundaries(QStringView())
    , _formats(std::move(formats))
    , _slots(std::move(objects))
    , _lineHeight(lineHeight) {
    for (const TextRange& emoji : emojiRanges(_text)) {
        // An emoji of two units at 5 becomes a no-break space at 5 and a zero-width space at 6.
        // Keeping the length is what lets slots, formats and selections use the caller's positions
        // unchanged.
        _pictures.push_back({int(emoji.start), int(emoji.end - emoji.start), false});
        _shown[emoji.start] = kPictureSpace;
        for (qsizetype i = emoji.start + 1; i < emoji.end; ++i)
            _shown[i] = kZeroWidthSpace;
    }
    // Built only now, when _shown has its final characters; nothing changes that string
    // afterwards.
    _boundaries = TextBoundaries(_shown);
    // An automatic direction is the first strong character's; the alignment stays the given one's:
    // a paragraph starts from its own side, so right to left text stands at the right edge.
    const bool rightToLeft =
        direction == Qt::RightToLeft || (direction == Qt::LayoutDirectionAuto && _shown.isRightToLeft());
    _direction = rightToLeft ? Qt::RightToLeft : Qt::LeftToRight;
    _alignment = direction == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft;
    dropRangesRestatingTheFont(font);
    hidePicturesDrawnInvisibly();
    // Widening comes last because the ranges it appends start again from earlier positions, out of
    // the text order the walks over _formats need.
    widenPictureSpaces(font);
    const QFontMetricsF metrics(font);
    _halfXHeight = metrics.xHeight() / 2;
    // With an ascent of 16, a descent of 4 and an em of 16 this is 1.25, and the ascent share
    // below is 0.8. The lower bound of 1 keeps a font without measurable glyphs from dividing by
    // zero.
    _textBoxPerEm = (metrics.ascent() + metrics.descent()) / std::max(1.0, metrics.horizontalAdvance(kEmSpace));
    _ascentShare = metrics.ascent() / std::max(1.0, metrics.ascent() + metrics.descent());
    _slotSpaceAdvance = metrics.horizontalAdvance(QChar(0x00A0));
}

TextFlow::~TextFlow() = default;

// The same rule as in paintPictures(), but from the font's metrics instead of a laid out advance.
// A text box 20 high and an em of 16 give min(20, 17.6), so 17.6.
double TextFlow::pictureSide(const QFont& font) {
    const QFontMetricsF metrics(font);
    return std::min(metrics.ascent() + metrics.descent(),
                    metrics.horizontalAdvance(kEmSpace) * kPictureWidthPerEm);
}

void TextFlow::dropRangesRestatingTheFont(const QFont& font) {
    // A range that only restates the flow's size changes nothing drawn, but each of its edges
    // would cut a run to be shaped and kept on its own.
    _formats.removeIf([&](const QTextLayout::FormatRange& range) {
        // The size must be the range's only property, since any other one changes what is drawn.
        // For a font sized in pixels pointSizeF() is -1, so no range is dropped.
        return range.format.propertyCount() == 1 && range.format.hasProperty(QTextFormat::FontPointSize) &&
               range.format.fontPointSize() == font.pointSizeF();
    });
}

// One forward pass over two ordered lists: each picture is judged by the first range that ends
// after it, and pictures lying before that range's start stay visible.
void TextFlow::hidePicturesDrawnInvisibly() {
    auto picture = _pictures.begin();
    for (const QTextLayout::FormatRange& range : std::as_const(_formats)) {
        for (; picture != _pictures.end() && picture->position < range.start + range.length; ++picture)
            picture->hidden = picture->position >= range.start && drawsInvisibly(range.format);
    }
}

void TextFlow::widenPictureSpaces(const QFont& font) {
    // A space is widened in proportion, so to an em of whatever font its run has (bold, code, a
    // size of its own); the zero-width spaces of an emoji stay zero wide, which lets neighbouring
    // pictures of one font share a range.
    std::vector<std::pair<QFont, double>> percentOfFont;
    const auto percentOf = [&](const QFont& own) {
        const auto known = std::find_if(percentOfFont.begin(), percentOfFont.end(),
                                        [&](const auto& entry) { return entry.first == own; });
        if (known != percentOfFont.end())
            return known->second;
        const QFontMetricsF metrics(own);
        // Percentage spacing scales the glyph's own advance, 100 leaving it as it is. An em of 16
        // over a space of 4 gives 400, which makes the space 16 wide.
        const double percent =
            100 * metrics.horizontalAdvance(kEmSpace) / std::max(1.0, metrics.horizontalAdvance(kPictureSpace));
        percentOfFont.emplace_back(own, percent);
        return percent;
    };
    QList<QTextLayout::FormatRange> widened;
    auto range = _formats.cbegin();
    // The pictures of one range share its font, which is resolved once for them.
    const QTextLayout::FormatRange* percentRange = nullptr;
    // Empty until the first picture is seen; a null percentRange cannot tell that, as it also
    // stands for text under no range.
    std::optional<double> rangePercent;
    for (const Picture& picture : _pictures) {
        while (range != _formats.cend() && range->start + range->length <= picture.position)
            ++range;
        const bool styled = range != _formats.cend() && range->start <= picture.position;
        const QTextLayout::FormatRange* own = styled ? &*range : nullptr;
        if (!rangePercent || own != percentRange) {
            rangePercent = percentOf(own ? own->format.font().resolve(font) : font);
            percentRange = own;
        }
        const double percent = *rangePercent;
        QTextLayout::FormatRange* last = widened.isEmpty() ? nullptr : &widened.last();
        // Emoji that touch and need the same percentage extend one range, so two of two units at 5
        // and 7 end as a single range of length 4 at 5. Fewer ranges mean fewer edges to cut runs
        // at.
        if (last && last->start + last->length == picture.position && last->format.fontLetterSpacing() == percent) {
            last->length += picture.length;
            continue;
        }
        QTextCharFormat format;
        format.setFontLetterSpacingType(QFont::PercentageSpacing);
        format.setFontLetterSpacing(percent);
        widened.append({picture.position, picture.length, format});
    }
    // Appended only after the loop, because `range` and percentRange point into _formats and
    // growing it could move its elements.
    _formats += widened;
}

double TextFlow::layout(double width, const SizeOf& sizeOf) {
    std::vector<QSizeF> sizes;
    sizes.reserve(_slots.size());
    for (const Slot& slot : _slots)
        sizes.push_back(sizeOf ? sizeOf(slot.id) : QSizeF());
    // A new width alone only breaks the lines again; shaping is repeated when an object's size
    // changes. The test of _runs is for the first call, where a flow without slots compares two
    // empty lists as equal.
    if (sizes != _slotSizes || !_runs) {
        _slotSizes = std::move(sizes);
        shape();
    }
    _laidOut.clear();
    _lines.clear();
    _naturalWidth = 0;
    double y = 0;
    std::size_t slot = 0;
    LineBreaker breaker(_shown, *_runs, _boundaries, _direction, _alignment);
    while (!breaker.atEnd()) {
        LaidOutLine line = breaker.nextLine(std::max(1.0, width));
        double ascent = line.ascent;
        double descent = line.descent;
        // `slot` carries on from line to line, so the slots must be in text order. An object 30
        // high with a _halfXHeight of 4 asks for 17 above the baseline and 13 below, and the line
        // grows only where its text has less.
        for (; slot < _slots.size() && _slots[slot].position < line.start + line.length; ++slot) {
            const double objectHeight = _slotSizes[slot].height();
            ascent = std::max(ascent, (objectHeight + _halfXHeight) / 2);
            descent = std::max(descent, (objectHeight - _halfXHeight) / 2);
        }
        // The box is rounded up before the spacing applies: 12 and 3.2 give a height of 16, and
        // with a line height of 1.5 the next line starts 24 lower.
        const double height = std::ceil(ascent + descent);
        line.baseline = y + ascent;
        _lines.push_back({y, height});
        _naturalWidth = std::max(_naturalWidth, line.naturalWidth);
        _laidOut.push_back(std::move(line));
        y += height * _lineHeight;
    }
    _height = y;
    return _height;
}

void TextFlow::shape() {
    QList<QTextLayout::FormatRange> formats = _formats;
    for (std::size_t i = 0; i < _slots.size(); ++i) {
        QTextCharFormat widened;
        widened.setFontLetterSpacingType(QFont::AbsoluteSpacing);
        // The spacing is added to the space's own advance, which is therefore taken off first: an
        // object 40 wide over a space of 4 needs 36.
        widened.setFontLetterSpacing(_slotSizes[i].width() - _slotSpaceAdvance);
        // Slot ranges follow all others because later formats win where they overlap, so a styled
        // range cannot undo an object's width.
        formats.append({_slots[i].position, 1, widened});
    }
    // The runs are built from _shaped, so they are released before it is replaced and made anew
    // after.
    _runs.reset();
    _shaped = shapeParagraph(_shown, _font, formats, _direction);
    _runs = std::make_unique<LineRuns>(_shown, _shaped, _font);
}

int TextFlow::lineOf(int position) const {
    if (_laidOut.empty() || position < 0 || position > _shown.size())
        return -1;
    const auto after = std::upper_bound(_laidOut.begin(), _laidOut.end(), position,
                                        [](int at, const LaidOutLine& line) { return at < line.start; });
    return int(std::prev(after) - _laidOut.begin());
}

double TextFlow::xOn(std::size_t line, int position) const {
    const LineCursor cursor(_laidOut[line], *_runs, _boundaries, _direction == Qt::RightToLeft,
                            line + 1 == _laidOut.size());
    return cursor.xOf(position);
}

// Any y gets a line once there are some: above the text the first, below it the last, and in the
// spacing between two lines the upper one. Callers that need a real hit must check the bounds
// themselves.
const TextFlow::Line* TextFlow::lineAtY(double y) const {
    if (_lines.empty())
        return nullptr;
    const auto after = std::upper_bound(_lines.begin(), _lines.end(), y,
                                        [](double at, const Line& line) { return at < line.top; });
    return after == _lines.begin() ? &_lines.front() : &*std::prev(after);
}

QRectF TextFlow::slotRect(std::size_t slot) const {
    const int position = _slots[slot].position;
    const int line = lineOf(position);
    if (line < 0)
        return {};
    // In right to left text the next position lies to the left, so the smaller x is the object's
    // left edge.
    const double left = std::min(xOn(std::size_t(line), position), xOn(std::size_t(line), position + 1));
    const QSizeF size = _slotSizes[slot];
    return {left, _laidOut[std::size_t(line)].baseline - (size.height() + _halfXHeight) / 2, size.width(),
            size.height()};
}

bool TextFlow::paint(QPainter& painter, const QPointF& origin, int selectionFrom, int selectionTo,
                     const QColor& selectionFill, const PaintSlot& paintSlot) const {
    QList<QTextLayout::FormatRange> selections;
    // The range is clamped to the text, so a caller may pass one that runs past either end; an
    // empty or reversed one selects nothing.
    selectionFrom = std::max(selectionFrom, 0);
    selectionTo = std::min(selectionTo, int(_text.size()));
    if (selectionTo > selectionFrom) {
        QTextCharFormat selected;
        selected.setBackground(selectionFill);
        selections.append({selectionFrom, selectionTo - selectionFrom, selected});
    }
    // Only the lines inside the painter's clip are drawn.
    const QRectF clip = painter.hasClipping() ? painter.clipBoundingRect() : QRectF();
    paintLines(painter, origin, _shown, _font, _shaped, _laidOut, selections, clip);
    // Pictures and objects follow the lines so that they lie over the text's backgrounds and the
    // selection's fill.
    const bool allPictures = paintPictures(painter, origin, clip);
    if (paintSlot) {
        for (std::size_t i = 0; i < _slots.size(); ++i) {
            const QRectF rect = slotRect(i).translated(origin);
            if (clip.isNull() || rect.intersects(clip))
                paintSlot(_slots[i].id, rect);
        }
    }
    return allPictures;
}

bool TextFlow::paintPictures(QPainter& painter, const QPointF& origin, const QRectF& clip) const {
    bool all = true;
    std::size_t line = 0;
    for (const Picture& picture : _pictures) {
        // Pictures are in text order, so the line index only moves forward.
        while (line < _laidOut.size() && picture.position >= _laidOut[line].start + _laidOut[line].length)
            ++line;
        if (line == _laidOut.size())
            break;
        const Line& placed = _lines[line];
        const double top = origin.y() + placed.top;
        if (picture.hidden || (!clip.isNull() && (top > clip.bottom() || top + placed.height < clip.top())))
            continue;
        const double a = xOn(line, picture.position);
        const double b = xOn(line, picture.position + 1);
        // The em is read back from the widened space as laid out, so a picture in larger or bold
        // text follows its own run's size.
        const double em = std::abs(b - a);
        const double height = em * _textBoxPerEm;
        const double side = std::min(height, em * kPictureWidthPerEm);
        // The picture is centred on the text's box, not on the baseline: a height of 20 with an
        // ascent share of 0.8 puts the centre 6 above the baseline.
        const QPointF centre(origin.x() + (a + b) / 2,
                             origin.y() + _laidOut[line].baseline - height * _ascentShare + height / 2);
        const QRectF box(centre - QPointF(side / 2, side / 2), QSizeF(side, side));
        // The emoji is taken from _text, as _shown has only spaces there. One missing picture
        // makes the result false, but the rest are still drawn.
        if (!EmojiPictures::instance().paint(painter, box, _text.sliced(picture.position, picture.length)))
            all = false;
    }
    return all;
}

int TextFlow::positionAt(const QPointF& point, bool exact) const {
    const Line* placed = lineAtY(point.y());
    if (!placed)
        return exact ? -1 : 0;
    const std::size_t index = std::size_t(placed - _lines.data());
    const LaidOutLine& line = _laidOut[index];
    const LineCursor cursor(line, *_runs, _boundaries, _direction == Qt::RightToLeft, index + 1 == _laidOut.size());
    if (exact) {
        // lineAtY() also answers for points outside the text, hence this check. The proportional
        // spacing below a line counts as part of it.
        const bool onLine = point.y() >= placed->top && point.y() < placed->top + placed->height * _lineHeight;
        const double left = cursor.xOf(line.start);
        const double right = cursor.xOf(line.start + line.length);
        const bool onText = point.x() >= std::min(left, right) && point.x() < std::max(left, right);
        if (!onLine || !onText)
            return -1;
        return std::min(cursor.positionAt(point.x(), QTextLine::CursorOnCharacter), int(_text.size()) - 1);
    }
    return cursor.positionAt(point.x(), QTextLine::CursorBetweenCharacters);
}

// Null for the text's end, which has no character, and before a layout. The height is that of the
// line's box, without the proportional spacing.
QRectF TextFlow::rectAt(int position) const {
    const int line = lineOf(position);
    if (line < 0 || position >= _text.size())
        return {};
    const Line& placed = _lines[std::size_t(line)];
    const double a = xOn(std::size_t(line), position);
    const double b = xOn(std::size_t(line), position + 1);
    return {std::min(a, b), placed.top, std::abs(b - a), placed.height};
}

} // namespace belmiq
