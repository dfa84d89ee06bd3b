#include "shared/widgets/text/line_painter.h"

#include "shared/widgets/text/font_chooser.h"

#include <QGlyphRun>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QRawFont>
#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace belmiq {

namespace {

// As far right as the text layout's fixed-point coordinates reach: a selection's text is clipped
// to the paragraph's box stretched this far.
constexpr double kFarRight = 8388607;

// Where a line stands in the painter's coordinates.
struct LineBox {
    double left = 0; // of its text
    double top = 0;
    double height = 0; // its fonts' ascent and descent, as the layout fills behind a run
    double baseline = 0;
};

LineBox boxOf(const LaidOutLine& line, const QPointF& origin) {
    const double baseline = origin.y() + line.baseline;
    return {origin.x() + line.x, baseline - line.ascent, line.ascent + line.descent, baseline};
}

// The underlines and strike-outs of one line's pieces, drawn after all of its glyphs as the text
// layout draws them, each from the metrics of the font that draws its piece's glyphs: underlines
// of pieces that follow each other in the text and touch on the line share the lowest position
// and the largest thickness among them.
class LineDecorations {
public:
    // The underline or the strike-out of the piece at `from` in the text, or both, as its format asks.
    void add(const QRawFont& font, const QTextCharFormat& format, const QPen& textPen, int from, double x,
             double width, double baseline) {
        const bool underline = format.fontUnderline();
        const bool strikeOut = format.fontStrikeOut();
        QPen pen = textPen;
        pen.setStyle(Qt::SolidLine);
        pen.setWidthF(font.lineThickness());
        pen.setCapStyle(Qt::FlatCap);
        const double x1 = std::floor(x);
        const double x2 = std::floor(x + width);
        const QColor colour = format.underlineColor();
        if (underline) {
            // Below the glyphs by at least the font's offset rounded up, yet inside its descent,
            // and on the middle of a pixel row.
            const double position = font.underlinePosition();
            double offset = std::ceil(position) + 0.5;
            if (position <= font.descent())
                offset = std::min(offset, font.descent() - 0.5);
            QPen underlinePen = pen;
            if (colour.isValid())
                underlinePen.setColor(colour);
            _underlines.push_back({from, x1, x2, baseline + offset, underlinePen});
        }
        if (strikeOut) {
            pen.setColor(colour.isValid() ? colour : textPen.color());
            _strikeOuts.push_back({from, x1, x2, baseline - font.ascent() / 3, pen});
        }
    }

    // Draws and forgets what was added.
    void draw(QPainter& painter) {
        if (_underlines.empty() && _strikeOuts.empty())
            return;
        alignTouchingUnderlines();
        for (const std::vector<Decoration>* decorations : {&_underlines, &_strikeOuts}) {
            for (const Decoration& decoration : *decorations) {
                painter.setPen(decoration.pen);
                painter.drawLine(QLineF(decoration.x1, decoration.y, decoration.x2, decoration.y));
            }
        }
        _underlines.clear();
        _strikeOuts.clear();
    }

private:
    struct Decoration {
        int from = 0; // the piece's start in the text
        double x1 = 0;
        double x2 = 0;
        double y = 0;
        QPen pen;
    };

    void alignTouchingUnderlines() {
        // The text layout walks them in the text's order, so pieces of a right-to-left stretch that
        // touch on the line keep their own positions.
        std::stable_sort(_underlines.begin(), _underlines.end(),
                         [](const Decoration& a, const Decoration& b) { return a.from < b.from; });
        auto start = _underlines.begin();
        while (start != _underlines.end()) {
            double y = start->y;
            double thickness = start->pen.widthF();
            auto end = std::next(start);
            for (; end != _underlines.end() && qFuzzyCompare(std::prev(end)->x2, end->x1); ++end) {
                y = std::max(y, end->y);
                thickness = std::max(thickness, end->pen.widthF());
            }
            for (; start != end; ++start) {
                start->y = y;
                start->pen.setWidthF(thickness);
            }
        }
    }

    std::vector<Decoration> _underlines;
    std::vector<Decoration> _strikeOuts;
};

// The first glyph of the cluster that holds the paragraph's unit `at` of `piece`; the piece's
// end for its end.
int glyphOfUnit(const LinePiece& piece, const ShapedText& shaped, int at) {
    if (at >= piece.to)
        return piece.glyphTo;
    const auto& clusters = shaped.glyphs->clusters;
    const auto begin = clusters.begin() + piece.glyphFrom;
    const auto later =
        std::upper_bound(begin, clusters.begin() + piece.glyphTo, quint32(at - shaped.run.start));
    if (later == begin)
        return piece.glyphFrom;
    return int(std::lower_bound(begin, later, *std::prev(later)) - clusters.begin());
}

// How far into the cluster starting at `glyph` the unit `at` is, as a share of the glyph's
// advance by the units before it: the part of a ligature that comes before `at`.
double offsetInCluster(const LinePiece& piece, const ShapedText& shaped, int at, int glyph) {
    if (glyph >= piece.glyphTo)
        return 0;
    const auto& clusters = shaped.glyphs->clusters;
    const int clusterStart = shaped.run.start + int(clusters[glyph]);
    if (at <= clusterStart)
        return 0;
    const auto next =
        std::upper_bound(clusters.begin() + glyph, clusters.begin() + piece.glyphTo, clusters[glyph]);
    const int clusterEnd =
        next == clusters.begin() + piece.glyphTo ? piece.to : shaped.run.start + int(*next);
    return piece.advances[glyph - piece.glyphFrom] * (at - clusterStart) / (clusterEnd - clusterStart);
}

double advanceOf(const LinePiece& piece, int glyphFrom, int glyphTo) {
    double sum = 0;
    for (int glyph = glyphFrom; glyph < glyphTo; ++glyph)
        sum += piece.advances[glyph - piece.glyphFrom];
    return sum;
}

struct Extent {
    double x = 0;
    double width = 0;
};

// Where on the line the piece's clusters in [from, to) stand, the piece starting at `x`.
std::optional<Extent> selectedExtent(const LinePiece& piece, const ShapedText& shaped, double x, int from,
                                     int to) {
    from = std::max(from, piece.from);
    to = std::min(to, piece.to);
    if (from >= to)
        return std::nullopt;
    const int first = glyphOfUnit(piece, shaped, from);
    const int last = glyphOfUnit(piece, shaped, to);
    // A right-to-left piece's later glyphs stand to the left of its earlier ones.
    const double before = shaped.run.rightToLeft() ? advanceOf(piece, last, piece.glyphTo)
                                                   : advanceOf(piece, piece.glyphFrom, first);
    const double leftPart = offsetInCluster(piece, shaped, from, first);
    return Extent{x + before + leftPart,
                  advanceOf(piece, first, last) - leftPart + offsetInCluster(piece, shaped, to, last)};
}

// Whether the painter draws on a device that keeps what it is given as text rather than pixels (a
// picture, a PDF or SVG writer, a recorder of what a view shows).
bool keepsText(const QPainter& painter) {
    switch (painter.paintEngine()->type()) {
    case QPaintEngine::Picture:
    case QPaintEngine::Pdf:
    case QPaintEngine::SVG:
    case QPaintEngine::User:
        return true;
    default:
        return false;
    }
}

// Paints a paragraph's lines in passes: the runs as they are, or a selection's text over its
// background.
class ParagraphPainter {
public:
    ParagraphPainter(QPainter& painter, const QPointF& origin, QStringView text, const QFont& font,
                     const std::vector<ShapedText>& paragraph, const std::vector<LaidOutLine>& lines,
                     const QRectF& clip)
        : _painter(painter)
        , _origin(origin)
        , _text(text)
        , _font(font)
        , _paragraph(paragraph)
        , _lines(lines)
        , _clip(clip)
        , _pen(painter.pen())
        , _keepsText(keepsText(painter)) {}

    void paint(const QList<QTextLayout::FormatRange>& selections) {
        QPainterPath selected;
        for (const QTextLayout::FormatRange& selection : selections) {
            const QPainterPath area = selectedArea(selection.start, selection.start + selection.length);
            _painter.save();
            _painter.setPen(Qt::NoPen);
            _painter.setBrush(selection.format.background());
            _painter.drawPath(area);
            _painter.restore();
            _painter.save();
            _painter.setClipPath(area, Qt::IntersectClip);
            const QBrush foreground = selection.format.foreground();
            paintPass({selection.start, selection.start + selection.length,
                       foreground.style() == Qt::NoBrush ? nullptr : &foreground, false});
            _painter.restore();
            selected = selected.united(area);
        }
        if (selected.isEmpty()) {
            paintPass({});
            return;
        }
        QPainterPath outside;
        outside.addRect(_clip.isNull() ? bounds() : bounds().intersected(_clip));
        _painter.save();
        _painter.setClipPath(outside.subtracted(selected), Qt::IntersectClip);
        paintPass({});
        _painter.restore();
    }

private:
    struct Pass {
        // Only the pieces that reach into [from, to).
        int from = std::numeric_limits<int>::min();
        int to = std::numeric_limits<int>::max();
        const QBrush* foreground = nullptr; // instead of the runs' own
        bool backgrounds = true;
    };

    bool isVisible(const LineBox& box) const {
        return !_clip.isValid() || (box.top <= _clip.bottom() && box.top + box.height >= _clip.top());
    }

    void paintPass(const Pass& pass) {
        for (const LaidOutLine& line : _lines) {
            const LineBox box = boxOf(line, _origin);
            if (isVisible(box))
                paintLine(line, box, pass);
        }
    }

    void paintLine(const LaidOutLine& line, const LineBox& box, const Pass& pass) {
        for (const LinePiece& piece : line.pieces) {
            if (piece.to <= pass.from || piece.from >= pass.to)
                continue;
            // A line separator ends its line unseen; a tab is room without glyphs. Each is a run
            // of its own.
            const QChar first = _text[piece.from];
            if (first == QChar::LineSeparator || first == QChar::ParagraphSeparator)
                continue;
            const ShapedText& shaped = _paragraph[piece.text];
            const QTextCharFormat& format = shaped.run.format;
            const double x = box.left + piece.x;
            if (pass.backgrounds && piece.width > 0) {
                const QBrush background = format.background();
                if (background.style() != Qt::NoBrush)
                    _painter.fillRect(QRectF(x, box.top, piece.width, box.height).toAlignedRect(),
                                      background);
            }
            const QBrush foreground = pass.foreground ? *pass.foreground : format.foreground();
            const QPen pen = foreground.style() == Qt::NoBrush ? _pen : QPen(foreground, 0);
            if (pen.style() == Qt::NoPen)
                continue;
            _painter.setPen(pen);
            const QRawFont& font = FontChooser::instance().font(shaped.run.font);
            if (first != QChar::Tabulation) {
                if (_keepsText)
                    paintAsText(piece, shaped, x, box.baseline);
                else
                    paintGlyphs(piece, shaped, font, x, box.baseline);
            }
            if (format.fontUnderline() || format.fontStrikeOut())
                _decorations.add(font, format, pen, piece.from, x, piece.width, box.baseline);
        }
        _decorations.draw(_painter);
        _painter.setPen(_pen);
    }

    void paintGlyphs(const LinePiece& piece, const ShapedText& shaped, const QRawFont& font, double x,
                     double baseline) {
        const int count = piece.glyphTo - piece.glyphFrom;
        if (count <= 0)
            return;
        const ShapedRun& run = *shaped.glyphs;
        _positions.resize(std::size_t(count));
        // A right-to-left piece is placed from its right edge leftwards in logical order, as the text
        // layout draws it, so that overlapping glyphs blend alike.
        const bool rightToLeft = shaped.run.rightToLeft();
        double pen = rightToLeft ? x + piece.width : x;
        for (int i = 0; i < count; ++i) {
            const double advance = piece.advances[std::size_t(i)];
            if (rightToLeft)
                pen -= advance;
            const QPointF& offset = run.offsets[std::size_t(piece.glyphFrom + i)];
            _positions[std::size_t(i)] = QPointF(pen + offset.x(), baseline + offset.y());
            if (!rightToLeft)
                pen += advance;
        }
        QGlyphRun glyphs;
        glyphs.setRawFont(font);
        glyphs.setRawData(run.glyphs.data() + piece.glyphFrom, _positions.data(), count);
        _painter.drawGlyphRun(QPointF(), glyphs);
    }

    // A device that keeps text reads it from text items only (glyph runs reach it as shapes), so
    // the piece goes to it through a text layout of its own, measured in the screen's fonts as
    // the engine's are rather than in the device's, which may hint them otherwise.
    void paintAsText(const LinePiece& piece, const ShapedText& shaped, double x, double baseline) {
        QTextLayout layout(_text.sliced(piece.from, piece.to - piece.from).toString(),
                           shaped.run.format.font().resolve(_font));
        QTextOption option;
        option.setWrapMode(QTextOption::NoWrap);
        option.setTextDirection(shaped.run.rightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
        layout.setTextOption(option);
        layout.beginLayout();
        const QTextLine line = layout.createLine();
        layout.endLayout();
        layout.draw(&_painter, QPointF(x, baseline - line.ascent()));
    }

    // What a selection of [from, to) fills: on a line it starts or ends in, the extent of the
    // clusters it covers in each piece, widened to whole pixels; on a line it covers, the line's
    // text. The paragraph's end counts as one more unit, so a selection up to it ends in the last
    // line.
    QPainterPath selectedArea(int from, int to) const {
        QPainterPath area;
        area.setFillRule(Qt::WindingFill);
        for (const LaidOutLine& line : _lines) {
            const LineBox box = boxOf(line, _origin);
            const int end = line.start + line.length + (&line == &_lines.back() ? 1 : 0);
            if (!isVisible(box) || line.start > to || end <= from)
                continue;
            QRectF text(box.left, box.top, line.naturalWidth, box.height);
            text.setBottom(std::ceil(text.bottom()));
            if (_clip.isValid())
                text = text.intersected(_clip);
            if (line.length > 0 && (line.start <= from || to < end))
                addSelectedPieces(area, line, box, text, from, to);
            else
                area.addRect(text);
        }
        return area;
    }

    void addSelectedPieces(QPainterPath& area, const LaidOutLine& line, const LineBox& box,
                           const QRectF& text, int from, int to) const {
        Extent run{box.left, 0}; // of touching selected pieces
        const auto addRun = [&] {
            if (run.width > 0)
                area.addRect(text.intersected(QRectF(run.x, box.top, run.width, box.height)).toAlignedRect());
        };
        for (const LinePiece& piece : line.pieces) {
            const std::optional<Extent> extent =
                selectedExtent(piece, _paragraph[piece.text], box.left + piece.x, from, to);
            if (!extent)
                continue;
            if (extent->x == run.x + run.width) {
                run.width += extent->width;
                continue;
            }
            addRun();
            run = *extent;
        }
        addRun();
    }

    // The paragraph's lines, and all that is to the right of them.
    QRectF bounds() const {
        if (_lines.empty())
            return {};
        const double top = boxOf(_lines.front(), _origin).top;
        double bottom = top;
        for (const LaidOutLine& line : _lines) {
            const LineBox box = boxOf(line, _origin);
            bottom = std::max(bottom, box.top + std::ceil(box.height));
        }
        return QRectF(QPointF(_origin.x(), top), QPointF(kFarRight, bottom));
    }

    QPainter& _painter;
    QPointF _origin;
    QStringView _text;
    const QFont& _font; // of runs that have none of their own
    const std::vector<ShapedText>& _paragraph;
    const std::vector<LaidOutLine>& _lines;
    QRectF _clip;
    QPen _pen; // the painter's, for runs of no foreground
    bool _keepsText;
    LineDecorations _decorations;
    std::vector<QPointF> _positions;
};

} // namespace

void paintLines(QPainter& painter, const QPointF& origin, QStringView text, const QFont& font,
                const std::vector<ShapedText>& paragraph, const std::vector<LaidOutLine>& lines,
                const QList<QTextLayout::FormatRange>& selections, const QRectF& clip) {
    ParagraphPainter(painter, origin, text, font, paragraph, lines, clip).paint(selections);
}

} // namespace belmiq
