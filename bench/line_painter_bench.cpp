// Cost of painting one full line of 80 characters into a frame with the paragraph engine's line
// painter and with the text layout it is to replace (QTextLayout::draw, its glyphs kept as
// TextFlow keeps them), plain and in a few formats (bold, a colour, an underline, a background),
// the text shaped and laid out beforehand.

#include "core/theme/app_fonts.h"
#include "shared/widgets/text/line_painter.h"

#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>
#include <functional>

using namespace belmiq;

namespace {

const QString kLine =
    QStringLiteral("The quick brown fox jumps over the lazy dog as five boxing wizards jump quickly.");

QList<QTextLayout::FormatRange> formatsOf(bool styled) {
    if (!styled)
        return {};
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    QTextCharFormat coloured;
    coloured.setForeground(QColor(200, 30, 40));
    QTextCharFormat underlined;
    underlined.setFontUnderline(true);
    QTextCharFormat behind;
    behind.setBackground(QColor(250, 220, 90));
    return {{4, 6, bold}, {20, 5, coloured}, {36, 9, underlined}, {60, 6, behind}};
}

// The text on one line, as the text layout and as the engine's line breaker lay it out.
struct OneLine {
    explicit OneLine(bool styled)
        : formats(formatsOf(styled))
        , qt(kLine, appFont(15)) {
        qt.setFormats(formats);
        qt.setCacheEnabled(true);
        qt.beginLayout();
        QTextLine qtLine = qt.createLine();
        qtLine.setLineWidth(100000);
        qt.endLayout();
        paragraph = shapeParagraph(kLine, appFont(15), formats, Qt::LeftToRight);
        LaidOutLine line;
        line.length = int(kLine.size());
        line.ascent = qtLine.ascent();
        line.descent = qtLine.descent();
        line.baseline = qtLine.ascent();
        for (std::size_t i = 0; i < paragraph.size(); ++i) {
            const ShapedText& shaped = paragraph[i];
            LinePiece piece;
            piece.text = i;
            piece.glyphTo = int(shaped.glyphs->glyphs.size());
            piece.from = shaped.run.start;
            piece.to = shaped.run.start + shaped.run.length;
            piece.x = line.naturalWidth;
            piece.width = shaped.glyphs->width;
            piece.advances = shaped.glyphs->advances;
            line.naturalWidth += piece.width;
            line.pieces.push_back(std::move(piece));
        }
        lines.push_back(std::move(line));
    }

    QList<QTextLayout::FormatRange> formats;
    QTextLayout qt;
    std::vector<ShapedText> paragraph;
    std::vector<LaidOutLine> lines;
};

void paintEach(benchmark::State& state, const std::function<void(QPainter&)>& paint) {
    QImage frame(720, 40, QImage::Format_ARGB32_Premultiplied);
    frame.fill(Qt::white);
    QPainter painter(&frame);
    for (auto _ : state) {
        paint(painter);
        benchmark::ClobberMemory();
    }
}

void BM_PaintLineOurs(benchmark::State& state) {
    const OneLine line(state.range(0) != 0);
    paintEach(state, [&](QPainter& painter) {
        paintLines(painter, QPointF(8, 8), kLine, appFont(15), line.paragraph, line.lines);
    });
}

void BM_PaintLineTextLayout(benchmark::State& state) {
    OneLine line(state.range(0) != 0);
    paintEach(state, [&](QPainter& painter) { line.qt.draw(&painter, QPointF(8, 8)); });
}

BENCHMARK(BM_PaintLineOurs)->ArgName("styled")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PaintLineTextLayout)->ArgName("styled")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace
