#include "shared/widgets/text_flow.h"

#include "core/utils/text/emoji_ranges.h"
#include "shared/widgets/emoji_pictures.h"

#include <QFontMetricsF>
#include <QTextOption>
#include <algorithm>
#include <cmath>
#include <optional>

namespace belmiq {

QTextCharFormat charFormatOf(const RunStyle& style, double baseSize) {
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

// How long a run of one format and script may grow before a picture in it starts a new one: cuts
// stay few, and placing a picture walks at most this far.
constexpr int kMaxRunBetweenCuts = 128;

// How many visible characters must follow a line's end inside its stretch for the stretch's
// width past the line to outweigh whatever the line's last glyph overhangs.
constexpr int kVisibleBeyondLine = 4;

bool isVisible(QChar c) {
    switch (c.category()) {
    case QChar::Mark_NonSpacing:
    case QChar::Mark_Enclosing:
        return false;
    default:
        return c.isPrint();
    }
}

bool drawsInvisibly(const QTextCharFormat& format) {
    return format.hasProperty(QTextFormat::ForegroundBrush) && format.hasProperty(QTextFormat::BackgroundBrush) &&
           format.foreground().color() == format.background().color();
}

} // namespace

TextFlow::TextFlow(QString text, const QFont& font, QList<QTextLayout::FormatRange> formats, std::vector<Slot> objects,
                   double lineHeight, Qt::LayoutDirection direction)
    : _text(std::move(text))
    , _shown(_text)
    , _formats(std::move(formats))
    , _slots(std::move(objects))
    , _lineHeight(lineHeight) {
    for (const TextRange& emoji : emojiRanges(_text)) {
        _pictures.push_back({int(emoji.start), int(emoji.end - emoji.start), false});
        _shown[emoji.start] = kPictureSpace;
        for (qsizetype i = emoji.start + 1; i < emoji.end; ++i)
            _shown[i] = kZeroWidthSpace;
    }
    _unbreakable = UnbreakableStretches(_shown);
    dropRangesRestatingTheFont(font);
    cutLongRunsAtPictures();
    widenPictureSpaces(font);
    _layout.setText(_shown);
    _layout.setFont(font);
    const QFontMetricsF metrics(font);
    _halfXHeight = metrics.xHeight() / 2;
    _textBoxPerEm = (metrics.ascent() + metrics.descent()) / std::max(1.0, metrics.horizontalAdvance(kEmSpace));
    _ascentShare = metrics.ascent() / std::max(1.0, metrics.ascent() + metrics.descent());
    _slotSpaceAdvance = metrics.horizontalAdvance(QChar(0x00A0));
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    // Qt resolves an automatic direction again on every cursor query, walking the text up to its
    // first strong character: all of it when nothing is strong (emoji and spaces), once for every
    // picture placed. Resolved here once by the same rule; the alignment stays the given one's.
    const bool rightToLeft =
        direction == Qt::RightToLeft || (direction == Qt::LayoutDirectionAuto && _shown.isRightToLeft());
    option.setTextDirection(rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
    // A paragraph starts from its own side: right to left text stands at the right edge.
    option.setAlignment(direction == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft);
    _layout.setTextOption(option);
    // The shaped glyphs are kept for painting and hit tests.
    _layout.setCacheEnabled(true);
}

double TextFlow::pictureSide(const QFont& font) {
    const QFontMetricsF metrics(font);
    return std::min(metrics.ascent() + metrics.descent(),
                    metrics.horizontalAdvance(kEmSpace) * kPictureWidthPerEm);
}

void TextFlow::dropRangesRestatingTheFont(const QFont& font) {
    // Any range at all makes Qt resolve a font of its own for every run of one script, the
    // dearest part of laying out text that changes script often; one that only restates the
    // flow's size changes nothing drawn.
    _formats.removeIf([&](const QTextLayout::FormatRange& range) {
        return range.format.propertyCount() == 1 && range.format.hasProperty(QTextFormat::FontPointSize) &&
               range.format.fontPointSize() == font.pointSizeF();
    });
}

std::vector<int> TextFlow::picturesToCutAt() const {
    // Qt ends a run at a format's edge, a line break and a change of script; a picture far from
    // the last such end starts a run of its own.
    std::vector<int> edges;
    for (const QTextLayout::FormatRange& range : _formats)
        edges.insert(edges.end(), {range.start, range.start + range.length});
    std::sort(edges.begin(), edges.end());
    std::vector<int> cuts;
    auto edge = edges.begin();
    auto picture = _pictures.begin();
    int runStart = 0;
    QChar::Script script = QChar::Script_Common;
    for (int at = 0, next = 0; at < _shown.size() && picture != _pictures.end(); at = next) {
        const bool pair =
            at + 1 < _shown.size() && _shown[at].isHighSurrogate() && _shown[at + 1].isLowSurrogate();
        const char32_t c = pair ? QChar::surrogateToUcs4(_shown[at], _shown[at + 1]) : _shown[at].unicode();
        next = at + (pair ? 2 : 1);
        for (; edge != edges.end() && *edge <= at; ++edge)
            runStart = std::max(runStart, *edge);
        const QChar::Script own = QChar::script(c);
        if (c == kLineBreak.unicode()) {
            runStart = at + 1;
        } else if (own > QChar::Script_Common && own != script) {
            script = own;
            runStart = at;
        }
        if (at != picture->position)
            continue;
        if (at >= runStart + kMaxRunBetweenCuts) {
            cuts.push_back(at);
            runStart = at;
        }
        ++picture;
    }
    return cuts;
}

void TextFlow::cutLongRunsAtPictures() {
    // Qt finds where a position is drawn by walking the glyphs of its run of one format and script
    // from the run's start up to the line, so placing each picture of a run as long as the text
    // would cost the whole text. Starting a run at a picture now and then keeps that walk short
    // (a space, which a picture is, joins nothing that a cut there could break). Text without
    // long runs gets no cuts: any range at all makes every run of the layout dearer.
    const std::vector<int> cuts = picturesToCutAt();
    auto picture = _pictures.begin();
    for (const QTextLayout::FormatRange& range : std::as_const(_formats)) {
        for (; picture != _pictures.end() && picture->position < range.start + range.length; ++picture)
            picture->hidden = picture->position >= range.start && drawsInvisibly(range.format);
    }
    if (cuts.empty())
        return;
    QList<QTextLayout::FormatRange> split;
    auto cut = cuts.begin();
    // [from, to) in `format`; a stretch of no format is only cut, not covered.
    const auto append = [&](int from, int to, const QTextCharFormat& format, bool covered) {
        for (; cut != cuts.end() && *cut < to; ++cut) {
            if (*cut <= from)
                continue;
            if (covered)
                split.append({from, *cut - from, format});
            from = *cut;
            covered = true;
        }
        if (covered && to > from)
            split.append({from, to - from, format});
    };
    int previousEnd = 0;
    for (const QTextLayout::FormatRange& range : std::as_const(_formats)) {
        append(previousEnd, range.start, QTextCharFormat(), false);
        append(range.start, range.start + range.length, range.format, true);
        previousEnd = range.start + range.length;
    }
    append(previousEnd, int(_shown.size()), QTextCharFormat(), false);
    _formats = std::move(split);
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
        const double percent =
            100 * metrics.horizontalAdvance(kEmSpace) / std::max(1.0, metrics.horizontalAdvance(kPictureSpace));
        percentOfFont.emplace_back(own, percent);
        return percent;
    };
    QList<QTextLayout::FormatRange> widened;
    auto range = _formats.cbegin();
    // The pictures of one range share its font, which is resolved once for them.
    const QTextLayout::FormatRange* percentRange = nullptr;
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
        if (last && last->start + last->length == picture.position && last->format.fontLetterSpacing() == percent) {
            last->length += picture.length;
            continue;
        }
        QTextCharFormat format;
        format.setFontLetterSpacingType(QFont::PercentageSpacing);
        format.setFontLetterSpacing(percent);
        widened.append({picture.position, picture.length, format});
    }
    _formats += widened;
}

double TextFlow::layout(double width, const SizeOf& sizeOf) {
    std::vector<QSizeF> sizes;
    sizes.reserve(_slots.size());
    for (const Slot& slot : _slots)
        sizes.push_back(sizeOf ? sizeOf(slot.id) : QSizeF());
    if (sizes != _slotSizes || _lines.empty()) {
        _slotSizes = std::move(sizes);
        QList<QTextLayout::FormatRange> formats = _formats;
        for (std::size_t i = 0; i < _slots.size(); ++i) {
            QTextCharFormat widened;
            widened.setFontLetterSpacingType(QFont::AbsoluteSpacing);
            widened.setFontLetterSpacing(_slotSizes[i].width() - _slotSpaceAdvance);
            formats.append({_slots[i].position, 1, widened});
        }
        _layout.setFormats(formats);
    }
    _lines.clear();
    _naturalWidth = 0;
    double y = 0;
    std::size_t slot = 0;
    _layout.beginLayout();
    for (QTextLine line = _layout.createLine(); line.isValid(); line = _layout.createLine()) {
        breakLine(line, std::max(1.0, width));
        double ascent = line.ascent();
        double descent = line.descent();
        const int lineEnd = line.textStart() + line.textLength();
        for (; slot < _slots.size() && _slots[slot].position < lineEnd; ++slot) {
            const double objectHeight = _slotSizes[slot].height();
            ascent = std::max(ascent, (objectHeight + _halfXHeight) / 2);
            descent = std::max(descent, (objectHeight - _halfXHeight) / 2);
        }
        const double height = std::ceil(ascent + descent);
        line.setPosition(QPointF(0, y + ascent - line.ascent()));
        _lines.push_back({y, height, y + ascent});
        _naturalWidth = std::max(_naturalWidth, line.naturalTextWidth());
        y += height * _lineHeight;
    }
    _layout.endLayout();
    _height = y;
    return _height;
}

void TextFlow::breakLine(QTextLine& line, double width) {
    // A line that starts in a word too long for it breaks anywhere. Qt finds that out by taking the
    // whole word first, up to its end however far that is, and then laying the line out again:
    // for every line a long stretch fills, which made a text of one unbroken stretch cost its
    // length squared. Such a line is laid out breaking anywhere at once, as Qt would end up doing,
    // and again the ordinary way only when the stretch may end on it.
    const int stretchEnd = _unbreakable.endOfStretchAt(line.textStart());
    if (stretchEnd >= 0) {
        QTextOption option = _layout.textOption();
        option.setWrapMode(QTextOption::WrapAnywhere);
        _layout.setTextOption(option);
        line.setLineWidth(width);
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        _layout.setTextOption(option);
        int visible = 0;
        for (int at = line.textStart() + line.textLength(); at < stretchEnd && visible < kVisibleBeyondLine;
             ++at)
            visible += isVisible(std::as_const(_shown).at(at)) ? 1 : 0;
        if (visible == kVisibleBeyondLine)
            return;
    }
    line.setLineWidth(width);
    _unbreakable.lineEndedAt(line.textStart() + line.textLength());
}

const TextFlow::Line* TextFlow::lineAtY(double y) const {
    if (_lines.empty())
        return nullptr;
    const auto after = std::upper_bound(_lines.begin(), _lines.end(), y,
                                        [](double at, const Line& line) { return at < line.top; });
    return after == _lines.begin() ? &_lines.front() : &*std::prev(after);
}

QRectF TextFlow::slotRect(std::size_t slot) const {
    const int position = _slots[slot].position;
    const QTextLine line = _layout.lineForTextPosition(position);
    if (!line.isValid())
        return {};
    const Line& placed = _lines[std::size_t(line.lineNumber())];
    const double left = std::min(line.cursorToX(position), line.cursorToX(position + 1));
    const QSizeF size = _slotSizes[slot];
    return {left, placed.baseline - (size.height() + _halfXHeight) / 2, size.width(), size.height()};
}

bool TextFlow::paint(QPainter& painter, const QPointF& origin, int selectionFrom, int selectionTo,
                     const QColor& selectionFill, const PaintSlot& paintSlot) const {
    QList<QTextLayout::FormatRange> selections;
    selectionFrom = std::max(selectionFrom, 0);
    selectionTo = std::min(selectionTo, int(_text.size()));
    if (selectionTo > selectionFrom) {
        QTextCharFormat selected;
        selected.setBackground(selectionFill);
        selections.append({selectionFrom, selectionTo - selectionFrom, selected});
    }
    // Only the lines inside the painter's clip are drawn.
    const QRectF clip = painter.hasClipping() ? painter.clipBoundingRect() : QRectF();
    _layout.draw(&painter, origin, selections, clip);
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
    std::size_t lineIndex = 0;
    for (const Picture& picture : _pictures) {
        while (lineIndex < _lines.size()) {
            const QTextLine line = _layout.lineAt(int(lineIndex));
            if (picture.position < line.textStart() + line.textLength())
                break;
            ++lineIndex;
        }
        if (lineIndex == _lines.size())
            break;
        const Line& placed = _lines[lineIndex];
        const double top = origin.y() + placed.top;
        if (picture.hidden || (!clip.isNull() && (top > clip.bottom() || top + placed.height < clip.top())))
            continue;
        const QTextLine line = _layout.lineAt(int(lineIndex));
        const double a = line.cursorToX(picture.position);
        const double b = line.cursorToX(picture.position + 1);
        const double em = std::abs(b - a);
        const double height = em * _textBoxPerEm;
        const double side = std::min(height, em * kPictureWidthPerEm);
        const QPointF centre(origin.x() + (a + b) / 2,
                             origin.y() + placed.baseline - height * _ascentShare + height / 2);
        const QRectF box(centre - QPointF(side / 2, side / 2), QSizeF(side, side));
        if (!EmojiPictures::instance().paint(painter, box, _text.sliced(picture.position, picture.length)))
            all = false;
    }
    return all;
}

int TextFlow::positionAt(const QPointF& point, bool exact) const {
    const Line* placed = lineAtY(point.y());
    if (!placed)
        return exact ? -1 : 0;
    const QTextLine line = _layout.lineAt(int(placed - _lines.data()));
    if (exact) {
        const bool onLine = point.y() >= placed->top && point.y() < placed->top + placed->height * _lineHeight;
        const double left = line.cursorToX(line.textStart());
        const double right = line.cursorToX(line.textStart() + line.textLength());
        const bool onText = point.x() >= std::min(left, right) && point.x() < std::max(left, right);
        if (!onLine || !onText)
            return -1;
        return std::min(line.xToCursor(point.x(), QTextLine::CursorOnCharacter), int(_text.size()) - 1);
    }
    return line.xToCursor(point.x(), QTextLine::CursorBetweenCharacters);
}

QRectF TextFlow::rectAt(int position) const {
    const QTextLine line = _layout.lineForTextPosition(position);
    if (!line.isValid() || position >= _text.size())
        return {};
    const Line& placed = _lines[std::size_t(line.lineNumber())];
    const double a = line.cursorToX(position);
    const double b = line.cursorToX(position + 1);
    return {std::min(a, b), placed.top, std::abs(b - a), placed.height};
}

} // namespace belmiq
