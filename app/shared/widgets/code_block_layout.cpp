/*
 * Turns a code block into lines, then into wrapped rows for a width, then into glyph runs for the
 * rows that get painted. The constructor does the work that does not depend on width: fonts, a
 * token class per code unit, and the choice for each line between column arithmetic and a
 * `TextFlow`. `layout` must run before painting, hit testing or `rectAt`, since these read its
 * rows. Positions count code units from the start of the code throughout, and are shifted by the
 * line's start when passed to a flow.
 */
#include "shared/widgets/code_block_layout.h"

#include "shared/widgets/text_flow.h"

#include <QFontMetricsF>

#include <algorithm>
#include <cmath>

namespace belmiq {

namespace {

// As QTextOption's default: a tab reaches the next multiple of 80 pixels.
constexpr double kTabStop = 80;

QFont monospaceFont(const RunStyle& style) {
    QFont font;
    font.setFamilies({QStringLiteral("DejaVu Sans Mono"), QStringLiteral("monospace")});
    font.setStyleHint(QFont::Monospace);
    font.setFixedPitch(true);
    // As appFont does: logical pixels given as points, so fractional sizes stay.
    font.setPointSizeF(0.75 * style.fontSize.value_or(13));
    font.setWeight(QFont::Weight(style.fontWeight.value_or(QFont::Normal)));
    font.setItalic(style.italic.value_or(false));
    return font;
}

bool isPlainAscii(QChar c) {
    return c.unicode() >= 0x20 && c.unicode() < 0x7F;
}

} // namespace

// `font` is the key the shared faces are found by and serves for metrics and flows; `raw` looks up
// and draws the glyphs.
struct CodeBlockLayout::Face {
    QFont font;
    QRawFont raw;
};

struct CodeBlockLayout::SourceLine {
    int start = 0; // in the code
    int end = 0;   // before its line break
    // The column each code unit starts at, and one past the end; empty while it is the unit's index.
    std::vector<int> columns;
    std::unique_ptr<TextFlow> flow; // for a line the faces cannot place by column
};

// One wrapped stretch of a line, `to` excluded. A line with a flow has a single row however tall
// it is, because the flow wraps within it.
struct CodeBlockLayout::Row {
    std::size_t line = 0;
    int from = 0; // in the code
    int to = 0;
    double top = 0; // in the content
    double height = 0;
};

const CodeBlockLayout::Face& CodeBlockLayout::faceOf(CodeTokenClass tokenClass) const {
    return *_faceByClass[std::size_t(tokenClass)];
}

CodeBlockLayout::CodeBlockLayout(QStringView source, const CodeBlockRun& run, QColor fill, QColor border)
    : _code(source.sliced(run.code.start, run.code.end - run.code.start))
    , _codeStart(int(run.code.start))
    , _fill(fill)
    , _border(border) {
    // Faces live as long as the process: a handful of sizes and weights.
    static std::vector<std::unique_ptr<Face>> faces;
    // Filled in the order of the class values, so a token class indexes both vectors directly.
    for (std::size_t i = 0; i < kCodeTokenClassCount; ++i) {
        const QFont font = monospaceFont(run.styles[i]);
        auto found = std::find_if(faces.begin(), faces.end(), [&](const auto& face) { return face->font == font; });
        if (found == faces.end()) {
            // Each face is allocated on its own, so the pointers kept by layouts stay valid when
            // the vector grows.
            faces.push_back(std::make_unique<Face>(Face{font, QRawFont::fromFont(font)}));
            found = std::prev(faces.end());
        }
        _faceByClass.push_back(found->get());
        _colorByClass.push_back(run.styles[i].color.value_or(QColor()));
    }
    // Code units outside any token stay plain, and where tokens overlap the later one wins.
    _classes.assign(std::size_t(_code.size()), quint8(CodeTokenClass::plain));
    for (const CodeToken& token : run.tokens) {
        // Token ranges count from the source: with the code starting at 100, a token at 104 to 107
        // covers units 4 to 7. Clamping cuts off what lies outside the code and keeps `to` from
        // falling below `from`.
        const auto from = std::clamp<qsizetype>(token.range.start - _codeStart, 0, _code.size());
        const auto to = std::clamp<qsizetype>(token.range.end - _codeStart, from, _code.size());
        std::fill(_classes.begin() + from, _classes.begin() + to, quint8(token.tokenClass));
    }
    const Face& plain = faceOf(CodeTokenClass::plain);
    const QFontMetricsF metrics(plain.font);
    // The plain face's advance is the column width for all classes, so bold or italic tokens keep
    // to the same grid.
    _advance = metrics.horizontalAdvance(u'M');
    _ascent = metrics.ascent();
    _rowHeight = std::ceil(metrics.ascent() + metrics.descent());
    // With an advance of 7.8 a tab stop is 80 / 7.8, rounded to 10 columns. At least 1, as the
    // column arithmetic divides by it.
    const int tabColumns = std::max(1, int(std::lround(kTabStop / _advance)));

    // Runs once more after a final line break, so code ending in one gets an empty last line, and
    // empty code has one empty line.
    for (int start = 0;;) {
        const qsizetype newline = _code.indexOf(u'\n', start);
        const int end = newline < 0 ? int(_code.size()) : int(newline);
        SourceLine line{start, end, {}, {}};
        const QStringView text = _code.sliced(start, end - start);
        bool byColumn = std::all_of(text.begin(), text.end(), [](QChar c) { return isPlainAscii(c) || c == u'\t'; });
        if (!byColumn) {
            // Beyond ASCII a character keeps to the grid only when the face draws it at the one advance.
            QList<quint32> glyphs = plain.raw.glyphIndexesForString(text.toString());
            const QList<QPointF> advances = plain.raw.advancesForGlyphIndexes(glyphs);
            // A surrogate pair gives one glyph for two code units; once the counts differ, glyph i
            // no longer belongs to unit i.
            byColumn = glyphs.size() == text.size();
            for (qsizetype i = 0; byColumn && i < text.size(); ++i) {
                const QChar c = text[i];
                byColumn = c == u'\t' || (c.unicode() >= 0x20 && !c.isSurrogate() && !c.isMark() &&
                                          c.direction() == QChar::DirL && glyphs[i] != 0 &&
                                          std::abs(advances[i].x() - _advance) < 0.01);
            }
        }
        if (!byColumn) {
            QString shown;
            QList<QTextLayout::FormatRange> formats;
            // Cuts the line wherever the token class changes, so that each piece is appended with
            // the style of its class.
            for (int i = 0; i < text.size();) {
                int j = i + 1;
                while (j < text.size() && _classes[std::size_t(start + j)] == _classes[std::size_t(start + i)])
                    ++j;
                appendStyledText(shown, formats, text.sliced(i, j - i),
                                 charFormatOf(run.styles[_classes[std::size_t(start + i)]], 13));
                i = j;
            }
            line.flow = std::make_unique<TextFlow>(std::move(shown), plain.font, std::move(formats),
                                                   std::vector<TextFlow::Slot>{}, 1.0, Qt::LayoutDirectionAuto);
        } else if (text.contains(u'\t')) {
            // With 10 columns to a tab, "a", tab, "b" gives 0, 1, 10 and the closing 11. A tab
            // moves on even when it already stands at a stop.
            int column = 0;
            for (QChar c : text) {
                line.columns.push_back(column);
                column = c == u'\t' ? (column / tabColumns + 1) * tabColumns : column + 1;
            }
            line.columns.push_back(column);
        }
        _lines.push_back(std::move(line));
        if (newline < 0)
            break;
        start = end + 1;
    }
}

// Defined here because `Face`, `SourceLine` and `Row` are complete types only in this file, and
// destroying the members needs them.
CodeBlockLayout::~CodeBlockLayout() = default;

// `position` may be the line's end, which gives the width of the whole line in columns. Meaningful
// only for lines without a flow.
int CodeBlockLayout::columnOf(const SourceLine& line, int position) const {
    return line.columns.empty() ? position - line.start : line.columns[std::size_t(position - line.start)];
}

double CodeBlockLayout::layout(double width) {
    if (width == _width)
        return _height;
    _width = width;
    // The lower bounds keep at least one column per row however narrow the block. A width of 200
    // leaves 200 - 18 = 182, which at an advance of 7.8 is 23 columns.
    const double contentWidth = std::max(1.0, width - 2 * (kBorder + kPadding));
    const int perRow = std::max(1, int(contentWidth / _advance));
    _rows.clear();
    double y = 0;
    for (std::size_t l = 0; l < _lines.size(); ++l) {
        SourceLine& line = _lines[l];
        if (line.flow) {
            const double height = line.flow->layout(contentWidth, {});
            _rows.push_back({l, line.start, line.end, y, height});
            y += height;
            continue;
        }
        // Wraps as text does: after the last blank that fits, else where the row is full; a
        // blank that does not fit hangs past the edge.
        int from = line.start;
        // The body runs before the test so that an empty line still takes up a row.
        do {
            int to = from;
            // Measured from the column the row starts at, since tab stops are fixed for the whole
            // line and not for each row.
            while (to < line.end && columnOf(line, to + 1) - columnOf(line, from) <= perRow)
                ++to;
            if (to == from && to < line.end)
                ++to; // a tab wider than the row
            if (to < line.end) {
                if (_code[to] == u' ') {
                    ++to;
                } else {
                    // Walks back to just after the last blank. "int value" at 6 columns first
                    // fills up to unit 6, then goes back to 4, giving "int " and "value". Without
                    // a blank the row breaks where it is full.
                    int blank = to;
                    while (blank > from && _code[blank - 1] != u' ')
                        --blank;
                    if (blank > from)
                        to = blank;
                }
            }
            _rows.push_back({l, from, to, y, _rowHeight});
            y += _rowHeight;
            from = to;
        } while (from < line.end);
    }
    // Runs are stored by row index, so they are dropped with the old rows. The new entries are
    // null until `glyphRunsOf` fills them.
    _glyphRuns.clear();
    _glyphRuns.resize(_rows.size());
    // The frame adds 2 * (4 + 1 + 8) = 26 pixels to the rows.
    _height = y + 2 * (kMargin + kBorder + kPadding);
    return _height;
}

// Works on unwrapped lines, so it needs no earlier `layout`.
double CodeBlockLayout::naturalWidth() const {
    double widest = 0;
    for (const SourceLine& line : _lines)
        widest = std::max(widest, line.flow ? line.flow->naturalWidth() : columnOf(line, line.end) * _advance);
    return widest + 2 * (kBorder + kPadding);
}

// The last row starting at or above `y`, found by binary search as tops never decrease. Above the
// code it is the first row and below it the last, so callers that care must check the bounds
// themselves; null only when there are no rows.
const CodeBlockLayout::Row* CodeBlockLayout::rowAtY(double y) const {
    if (_rows.empty())
        return nullptr;
    const auto after =
        std::upper_bound(_rows.begin(), _rows.end(), y, [](double at, const Row& row) { return at < row.top; });
    return after == _rows.begin() ? &_rows.front() : &*std::prev(after);
}

// `row` must be an element of `_rows`, not a copy: its address gives the index into the cache.
const std::vector<CodeBlockLayout::ColouredRun>& CodeBlockLayout::glyphRunsOf(const Row& row) const {
    auto& cached = _glyphRuns[std::size_t(&row - _rows.data())];
    if (cached)
        return *cached;
    cached = std::make_unique<std::vector<ColouredRun>>();
    const SourceLine& line = _lines[row.line];
    const int rowColumn = columnOf(line, row.from);
    // One run per token class: its glyphs from the class's face, placed by column.
    std::array<int, kCodeTokenClassCount> runOfClass;
    runOfClass.fill(-1);
    std::array<QList<quint32>, kCodeTokenClassCount> glyphs;
    std::array<QList<QPointF>, kCodeTokenClassCount> positions;
    for (int i = row.from; i < row.to;) {
        const quint8 tokenClass = _classes[std::size_t(i)];
        int j = i + 1;
        while (j < row.to && _classes[std::size_t(j)] == tokenClass)
            ++j;
        const QStringView piece = _code.sliced(i, j - i);
        QList<quint32> indexes(piece.size());
        int count = int(piece.size());
        _faceByClass[tokenClass]->raw.glyphIndexesForChars(piece.data(), int(piece.size()), indexes.data(), &count);
        // Lines placed by column hold no surrogate pairs, so glyph k belongs to character k of the
        // piece.
        for (int k = 0; k < count && k < piece.size(); ++k) {
            // Blanks need no glyph; the columns of the characters after them already leave the
            // gap.
            if (piece[k] == u' ' || piece[k] == u'\t')
                continue;
            glyphs[tokenClass].append(indexes[k]);
            // Relative to the row's first column, so a wrapped row starts at the left edge. The
            // baseline is added when painting.
            positions[tokenClass].append(QPointF((columnOf(line, i + k) - rowColumn) * _advance, 0));
        }
        i = j;
    }
    for (std::size_t c = 0; c < kCodeTokenClassCount; ++c) {
        if (glyphs[c].isEmpty())
            continue;
        QGlyphRun run;
        run.setRawFont(_faceByClass[c]->raw);
        run.setGlyphIndexes(glyphs[c]);
        run.setPositions(positions[c]);
        cached->push_back({_colorByClass[c], std::move(run)});
    }
    return *cached;
}

bool CodeBlockLayout::paint(QPainter& painter, const QPointF& origin, int selectionFrom, int selectionTo,
                            const QColor& selectionFill) const {
    const QRectF frame(origin + QPointF(0, kMargin), QSizeF(_width, _height - 2 * kMargin));
    painter.fillRect(frame, _fill);
    painter.fillRect(QRectF(frame.topLeft(), QSizeF(frame.width(), kBorder)), _border);
    painter.fillRect(QRectF(frame.left(), frame.bottom() - kBorder, frame.width(), kBorder), _border);
    painter.fillRect(QRectF(frame.topLeft(), QSizeF(kBorder, frame.height())), _border);
    painter.fillRect(QRectF(frame.right() - kBorder, frame.top(), kBorder, frame.height()), _border);
    const QPointF content = origin + contentOrigin();
    // Without clipping the rectangle stays null and all rows are painted. Otherwise painting
    // starts at the row under the clip's top and stops below its bottom, so glyph runs are built
    // only for rows that come into view.
    const QRectF clip = painter.hasClipping() ? painter.clipBoundingRect() : QRectF();
    const Row* first = clip.isNull() ? (_rows.empty() ? nullptr : &_rows.front()) : rowAtY(clip.top() - content.y());
    if (!first)
        return true;
    bool allPictures = true;
    for (const Row* row = first; row != _rows.data() + _rows.size(); ++row) {
        const QPointF at = content + QPointF(0, row->top);
        if (!clip.isNull() && at.y() > clip.bottom())
            break;
        const SourceLine& line = _lines[row->line];
        if (line.flow) {
            if (!line.flow->paint(painter, at, selectionFrom - line.start, selectionTo - line.start, selectionFill, {}))
                allPictures = false;
            continue;
        }
        // The part of the selection within this row: 5 to 30 on a row from 10 to 20 fills 10 to
        // 20. It is painted before the glyphs so that they stay on top.
        const int from = std::max(selectionFrom, row->from);
        const int to = std::min(selectionTo, row->to);
        if (to > from) {
            const double left = (columnOf(line, from) - columnOf(line, row->from)) * _advance;
            const double right = (columnOf(line, to) - columnOf(line, row->from)) * _advance;
            painter.fillRect(QRectF(at.x() + left, at.y(), right - left, _rowHeight), selectionFill);
        }
        for (const ColouredRun& run : glyphRunsOf(*row)) {
            painter.setPen(run.color);
            painter.drawGlyphRun(at + QPointF(0, _ascent), run.glyphs);
        }
    }
    return allPictures;
}

// The last position at or before `column`, which counts from the row's start. Inside a tab that is
// the tab itself: with columns 0, 1, 10 and 11, column 5 gives position 1.
int CodeBlockLayout::positionAtColumn(const SourceLine& line, int from, int to, double column) const {
    int position = from;
    while (position < to && columnOf(line, position + 1) <= column + columnOf(line, from))
        ++position;
    return position;
}

// With `exact`, the character under the point or -1 when there is none; otherwise a position for a
// caret, with points outside drawn to the nearest row. At column 2.6 of a row without tabs the
// first gives the row's third character, the second the place after it.
int CodeBlockLayout::positionAt(const QPointF& point, bool exact) const {
    const QPointF local = point - contentOrigin();
    const Row* row = rowAtY(local.y());
    if (!row)
        return exact ? -1 : 0;
    const double contentWidth = _width - 2 * (kBorder + kPadding);
    if (exact && (local.y() < 0 || local.y() >= row->top + row->height || local.x() < 0 || local.x() >= contentWidth))
        return -1;
    const SourceLine& line = _lines[row->line];
    if (line.flow) {
        const int inLine = line.flow->positionAt(local - QPointF(0, row->top), exact);
        return inLine < 0 ? -1 : line.start + inLine;
    }
    const double column = local.x() / _advance;
    if (exact) {
        const int position = positionAtColumn(line, row->from, row->to, std::floor(column));
        // The row's end means the point lies to the right of its last character.
        return position < row->to ? position : -1;
    }
    return positionAtColumn(line, row->from, row->to, std::round(column));
}

QRectF CodeBlockLayout::rectAt(int position) const {
    // Empty rows are passed over, as no position lies before their end. A line break belongs to no
    // row: the search lands on a later row that starts after it, or on none, and the result is an
    // empty rectangle.
    const auto row = std::find_if(_rows.begin(), _rows.end(), [&](const Row& r) { return position < r.to; });
    if (row == _rows.end() || position < row->from)
        return {};
    const SourceLine& line = _lines[row->line];
    const QPointF content = contentOrigin() + QPointF(0, row->top);
    if (line.flow)
        return line.flow->rectAt(position - line.start).translated(content);
    const double left = (columnOf(line, position) - columnOf(line, row->from)) * _advance;
    // Taken from the next position's column, so a tab's rectangle covers its full width.
    const double right = (columnOf(line, position + 1) - columnOf(line, row->from)) * _advance;
    return QRectF(content.x() + left, content.y(), right - left, _rowHeight);
}

} // namespace belmiq
