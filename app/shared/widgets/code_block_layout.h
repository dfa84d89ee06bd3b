#pragma once

#include "core/utils/text/styled_run.h"

#include <QColor>
#include <QGlyphRun>
#include <QPainter>
#include <QRawFont>
#include <QStringView>

#include <memory>
#include <vector>

namespace belmiq {

class TextFlow;

// A fenced code block laid out as framed monospace lines. A line's glyphs are looked up in the
// monospace faces and placed by column, one run of glyphs per line and token style, built when
// the line is first painted at a width; wrapping is column arithmetic. A line holding what those
// faces cannot place by column (another script, an emoji, a mark, a control character) is laid
// out by a TextFlow instead.
class CodeBlockLayout {
public:
    // Around the code: the frame's margin above and below, its border and its padding.
    static constexpr double kMargin = 4;
    static constexpr double kBorder = 1;
    static constexpr double kPadding = 8;

    // `source` is the text the run was parsed from and must outlive the layout.
    CodeBlockLayout(QStringView source, const CodeBlockRun& run, QColor fill, QColor border);
    ~CodeBlockLayout();
    CodeBlockLayout(const CodeBlockLayout&) = delete;
    CodeBlockLayout& operator=(const CodeBlockLayout&) = delete;

    // Positions are those of the code, its line breaks included.
    int length() const { return int(_code.size()); }
    QStringView code() const { return _code; }

    // The height at `width`, frame and margins included.
    double layout(double width);
    double naturalWidth() const;

    // False when an emoji's picture is still to come, as TextFlow::paint.
    bool paint(QPainter& painter, const QPointF& origin, int selectionFrom, int selectionTo,
               const QColor& selectionFill) const;
    int positionAt(const QPointF& point, bool exact) const;
    QRectF rectAt(int position) const;

private:
    struct Face;
    struct SourceLine;
    struct Row;
    struct ColouredRun {
        QColor color;
        QGlyphRun glyphs;
    };

    const Face& faceOf(CodeTokenClass tokenClass) const;
    int columnOf(const SourceLine& line, int position) const;
    int positionAtColumn(const SourceLine& line, int from, int to, double column) const;
    const Row* rowAtY(double y) const;
    const std::vector<ColouredRun>& glyphRunsOf(const Row& row) const;
    QPointF contentOrigin() const { return {kBorder + kPadding, kMargin + kBorder + kPadding}; }

    QStringView _code;
    int _codeStart; // in the source, where token ranges count from
    std::vector<quint8> _classes; // the token class of each code unit
    std::vector<const Face*> _faceByClass;
    std::vector<QColor> _colorByClass;
    QColor _fill;
    QColor _border;
    double _advance = 0;
    double _ascent = 0;
    double _rowHeight = 0; // code lines stand close, without a text line's spacing
    std::vector<SourceLine> _lines;
    std::vector<Row> _rows;
    mutable std::vector<std::unique_ptr<std::vector<ColouredRun>>> _glyphRuns; // per row, once painted
    double _width = -1;
    double _height = 0;
};

} // namespace belmiq
