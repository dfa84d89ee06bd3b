/*
 * Paints paragraphs twice, once with QTextLayout::draw and once with paintLines, and compares the
 * two images pixel by pixel. To test the painting apart from the line breaking, linesLike rebuilds
 * our line structures from the lines Qt has broken, using our own shaped runs for the glyphs. Each
 * PaintCase goes through qtLines, shapeParagraph and linesLike in that order, and then both
 * painters get the same origin, selections and clip. The small format helpers exist to keep the
 * table of cases readable.
 */
#include "core/theme/app_fonts.h"
#include "shared/widgets/text/line_painter.h"
#include "tests/shared/widgets/text/qt_glyphs.h"
#include "tests/support/case_name.h"

#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <optional>

using namespace belmiq;

namespace {

// In logical pixels; `painted` multiplies it by the device pixel ratio. What a case draws outside
// it isn't compared.
constexpr QSize kImageSize(420, 80);
// Text without a foreground of its own takes the painter's pen, and this colour differs from plain
// black, so a painter that ignores the pen shows up.
const QColor kPainterPen(40, 40, 60);

// `text` laid out by Qt in lines of `lineWidth`, stacked as a paragraph stacks them.
std::unique_ptr<QTextLayout> qtLines(const QString& text, const QFont& font, Qt::LayoutDirection direction,
                                     const QList<QTextLayout::FormatRange>& formats, double lineWidth) {
    auto layout = std::make_unique<QTextLayout>(text, font);
    QTextOption option;
    option.setTextDirection(direction);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout->setTextOption(option);
    layout->setFormats(formats);
    layout->beginLayout();
    double y = 0;
    for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
        // The width comes first because it fills the line, and only a filled line knows its
        // height. That height then sets where the next line starts.
        line.setLineWidth(lineWidth);
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    layout->endLayout();
    return layout;
}

// Even levels run left to right, odd ones right to left.
int levelOf(const LinePiece& piece, const std::vector<ShapedText>& paragraph) {
    return paragraph[piece.text].run.bidiLevel;
}

// Logical pieces in visual order: every stretch at a level or above reversed, from the highest
// level down to the lowest odd one.
void reorder(std::vector<LinePiece>& pieces, const std::vector<ShapedText>& paragraph) {
    int highest = 0;
    // Higher than any level the bidirectional algorithm gives, so if no piece has an odd level the
    // loop below doesn't run and the pieces keep their order.
    int lowestOdd = 255;
    for (const LinePiece& piece : pieces) {
        const int level = levelOf(piece, paragraph);
        highest = std::max(highest, level);
        if (level % 2 == 1)
            lowestOdd = std::min(lowestOdd, level);
    }
    // Take pieces A, B, C, D at levels 0, 1, 2, 1. Level 2 reverses C alone and changes nothing;
    // level 1 reverses B, C, D together, which gives A, D, C, B. Going from the highest level down
    // matters, since the inner stretches must be turned before the ones that hold them.
    for (int level = highest; level >= lowestOdd; --level) {
        for (auto at = pieces.begin(); at != pieces.end();) {
            const auto below = [&](const LinePiece& piece) { return levelOf(piece, paragraph) < level; };
            // Finds the next stretch at this level or above. If none is left, both ends are
            // `pieces.end()`, the reversal does nothing and the loop stops.
            const auto start = std::find_if_not(at, pieces.end(), below);
            const auto end = std::find_if(start, pieces.end(), below);
            std::reverse(start, end);
            at = end;
        }
    }
}

// The lines Qt broke `paragraph` into, built as the line breaker builds them: each run's glyphs
// on the line as a piece in visual order, the spaces that end a line taking no room.
std::vector<LaidOutLine> linesLike(const QTextLayout& qt, const std::vector<ShapedText>& paragraph,
                                   const QString& text) {
    std::vector<LaidOutLine> lines;
    for (int i = 0; i < qt.lineCount(); ++i) {
        const QTextLine qtLine = qt.lineAt(i);
        LaidOutLine line;
        line.start = qtLine.textStart();
        line.length = qtLine.textLength();
        line.ascent = qtLine.ascent();
        line.descent = qtLine.descent();
        line.naturalWidth = qtLine.naturalTextWidth();
        // The natural rectangle starts where the text itself does, so the line's x includes any
        // shift from its alignment.
        line.x = qtLine.naturalTextRect().x();
        line.baseline = qtLine.y() + qtLine.ascent();
        const int end = line.start + line.length;
        // Marks where the white space that ends the line begins. For "ab" and two spaces from unit
        // 0, `end` is 4 and `textEnd` 2. A line separator counts as space too. In a line of
        // nothing but spaces it goes back to the line's start, so the whole line hangs.
        int textEnd = end;
        while (textEnd > line.start && text[textEnd - 1].isSpace())
            --textEnd;
        for (std::size_t r = 0; r < paragraph.size(); ++r) {
            const TextRun& run = paragraph[r].run;
            const ShapedRun& glyphs = *paragraph[r].glyphs;
            // The part of the run that lies on this line. A run of units 5 to 20 on a line of
            // units 10 to 30 gives 10 to 20; a run that lies wholly on another line gives `from >=
            // to` and is skipped.
            const int from = std::max(run.start, line.start);
            const int to = std::min(run.start + run.length, end);
            if (from >= to)
                continue;
            // Clusters count units from the run's start and must be in ascending order for the
            // binary search, in right-to-left runs as well. With clusters 0, 0, 2, 3, unit 2 gives
            // glyph 2, and the run's end, unit 4, gives 4, one past the last glyph, as `glyphTo`
            // needs.
            const auto glyphAt = [&](int unit) {
                const auto at = std::lower_bound(glyphs.clusters.begin(), glyphs.clusters.end(),
                                                 quint32(unit - run.start));
                return int(at - glyphs.clusters.begin());
            };
            LinePiece piece;
            // An index into `paragraph`, not a pointer, so the lines are only good together with
            // the same vector of shaped runs.
            piece.text = r;
            piece.glyphFrom = glyphAt(from);
            piece.glyphTo = glyphAt(to);
            piece.from = from;
            piece.to = to;
            for (int g = piece.glyphFrom; g < piece.glyphTo; ++g) {
                // The first unit of the glyph's cluster. Glyphs that share a cluster share this
                // unit, so they hang or stay together.
                const int unit = run.start + int(glyphs.clusters[std::size_t(g)]);
                // A tab reaches the next tab stop, which the line breaker finds as Qt does.
                const double tab = std::abs(qtLine.cursorToX(unit + 1) - qtLine.cursorToX(unit));
                const bool hangs = unit >= textEnd;
                // Hanging is tested first, so a tab among the spaces that end a line gets no width
                // either. There is one entry for each glyph, zero ones included, since the
                // advances are indexed by the glyph's place in the piece.
                piece.advances.push_back(hangs                 ? 0
                                         : text[unit] == u'\t' ? tab
                                                               : glyphs.advances[std::size_t(g)]);
                piece.width += piece.advances.back();
            }
            line.pieces.push_back(std::move(piece));
        }
        // Must come before the x positions are given out, because those add up the widths from
        // left to right in visual order.
        reorder(line.pieces, paragraph);
        double x = 0;
        for (LinePiece& piece : line.pieces) {
            piece.x = x;
            x += piece.width;
        }
        lines.push_back(std::move(line));
    }
    return lines;
}

// On a device of `pixelRatio` device pixels to a logical one.
QImage painted(const std::function<void(QPainter&)>& paint, double pixelRatio = 1) {
    // The ratio scales the pixel buffer here and is then set on the image, so painting still uses
    // logical coordinates: at a ratio of 2 the buffer is 840 by 160, and a point at (12, 6) falls
    // on device pixel (24, 12).
    QImage image(kImageSize * pixelRatio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(pixelRatio);
    // A new QImage holds undefined pixels, which would make the comparison random; the opaque
    // white also lets translucent fills blend as they would on a page.
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setPen(kPainterPen);
    paint(painter);
    return image;
}

struct Difference {
    int largest = 0; // of any channel of any pixel
    int pixels = 0;  // that differ at all
};

Difference differenceOf(const QImage& a, const QImage& b) {
    Difference difference;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            // The largest gap of the four channels, not their sum: colours (255, 255, 255) and
            // (250, 255, 252) differ by 5 and count as one pixel.
            const int channel = std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                          std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
            difference.largest = std::max(difference.largest, channel);
            difference.pixels += channel > 0 ? 1 : 0;
        }
    }
    return difference;
}

// Calls `set` before it returns, which is why the helpers below can let their lambdas capture a
// colour by reference.
QTextLayout::FormatRange formatted(int start, int length, const std::function<void(QTextCharFormat&)>& set) {
    QTextCharFormat format;
    set(format);
    return {start, length, format};
}

QTextLayout::FormatRange bold(int start, int length) {
    return formatted(start, length, [](QTextCharFormat& f) { f.setFontWeight(QFont::Bold); });
}
QTextLayout::FormatRange italic(int start, int length) {
    return formatted(start, length, [](QTextCharFormat& f) { f.setFontItalic(true); });
}
QTextLayout::FormatRange coloured(int start, int length, const QColor& colour) {
    return formatted(start, length, [&](QTextCharFormat& f) { f.setForeground(colour); });
}
QTextLayout::FormatRange behind(int start, int length, const QColor& colour) {
    return formatted(start, length, [&](QTextCharFormat& f) { f.setBackground(colour); });
}
// The default colour is an invalid one, which leaves the underline in the colour of the text.
QTextLayout::FormatRange underlined(int start, int length, const QColor& colour = QColor()) {
    return formatted(start, length, [&](QTextCharFormat& f) {
        f.setFontUnderline(true);
        f.setUnderlineColor(colour);
    });
}
// QTextCharFormat has no separate colour for a strike-out, so the underline colour carries it.
QTextLayout::FormatRange struckOut(int start, int length, const QColor& colour = QColor()) {
    return formatted(start, length, [&](QTextCharFormat& f) {
        f.setFontStrikeOut(true);
        f.setUnderlineColor(colour);
    });
}
// Without a valid text colour the foreground is left unset, so selected text keeps the colours of
// its own formats.
QTextLayout::FormatRange selected(int start, int length, const QColor& fill, const QColor& text = QColor()) {
    return formatted(start, length, [&](QTextCharFormat& f) {
        f.setBackground(fill);
        if (text.isValid())
            f.setForeground(text);
    });
}

const QColor kRed(200, 30, 40);
const QColor kBlue(30, 60, 210);
const QColor kYellow(250, 220, 90);
// Translucent, so the order in which backgrounds, selection and text are painted shows in the
// pixels.
const QColor kSelection(60, 120, 230, 120);

// Far wider than any of the texts here, so only a hard line break can start a second line.
constexpr double kOneLine = 100000;

struct PaintCase {
    const char* name;
    const char16_t* text;
    QList<QTextLayout::FormatRange> formats;
    Qt::LayoutDirection direction = Qt::LeftToRight;
    QList<QTextLayout::FormatRange> selections = {};
    double lineWidth = kOneLine;
    // In logical pixels and applied when painting; the lines themselves are laid out from (0, 0).
    QPointF origin = QPointF(12, 6);
    // The line whose box, less a pixel at its top and bottom, is the clip; none: no clip.
    std::optional<int> clipLine = std::nullopt;
    double pixelRatio = 1;
};

// The ranges below count into this: "Sphinx" is units 0 to 5, "of" 7 and 8, "black" 10 to 14,
// "quartz," 16 to 22. So a range of {7, 8} covers "of black".
constexpr char16_t kPangram[] = u"Sphinx of black quartz, judge my vow";

class LinePainterMatchesQt : public ::testing::TestWithParam<PaintCase> {};

// Some ranges overlap on purpose: bold(16, 3) and italic(16, 6) make "qua" bold and italic but
// "rtz" only italic, so runs are cut where any of the formats changes.
INSTANTIATE_TEST_SUITE_P(
    Paragraphs, LinePainterMatchesQt,
    ::testing::Values(
        PaintCase{"plain_latin", kPangram, {}},
        PaintCase{"between_pixels", kPangram, {}, Qt::LeftToRight, {}, kOneLine, QPointF(12.3, 6.6)},
        PaintCase{"bold_and_italic_runs", kPangram, {bold(0, 6), italic(10, 5), bold(16, 3), italic(16, 6)}},
        PaintCase{"coloured_run", kPangram, {coloured(7, 8, kRed)}},
        PaintCase{"background", kPangram, {behind(3, 9, kYellow), bold(7, 2)}},
        PaintCase{"underline", kPangram, {underlined(0, 6)}},
        PaintCase{"underline_in_its_own_colour", kPangram, {underlined(0, 6, kBlue), coloured(3, 8, kRed)}},
        // Underlines that touch across a format edge share one position and thickness.
        PaintCase{
            "underline_across_formats", kPangram, {underlined(0, 15), bold(4, 6), coloured(10, 3, kRed)}},
        // Each run's underline from its own font's metrics; a right-to-left stretch's runs touch
        // in the line's order but not in the text's, so each keeps its own.
        PaintCase{"underline_into_hebrew",
                  u"say \u05E9\u05DC\u05D5\u05DD \u05E2\u05D5\u05DC\u05DD twice",
                  {underlined(0, 9), struckOut(9, 10)}},
        PaintCase{"underline_across_hebrew", u"\u05E9\u05DC \u05E2\u05D5 ab", {underlined(0, 8)}},
        PaintCase{"underline_after_hebrew", u"ab \u05E9\u05DC\u05D5\u05DD", {underlined(0, 8)}},
        PaintCase{"underline_across_sizes",
                  kPangram,
                  {underlined(0, 15), formatted(4, 6, [](QTextCharFormat& f) { f.setFontPointSize(20); })}},
        PaintCase{"strike_out", kPangram, {struckOut(7, 8)}},
        PaintCase{"strike_out_in_its_own_colour", kPangram, {struckOut(7, 8, kBlue), coloured(7, 4, kRed)}},
        PaintCase{"selection_in_a_word", kPangram, {}, Qt::LeftToRight, {selected(2, 3, kSelection)}},
        PaintCase{"selection_with_its_text_colour",
                  kPangram,
                  {behind(0, 9, kYellow)},
                  Qt::LeftToRight,
                  {selected(4, 9, QColor(20, 40, 90), Qt::white)}},
        PaintCase{"selection_across_a_format_edge",
                  kPangram,
                  {bold(0, 9), underlined(5, 8), behind(7, 6, kYellow)},
                  Qt::LeftToRight,
                  {selected(4, 7, kSelection)}},
        PaintCase{"hebrew", u"\u05E9\u05DC\u05D5\u05DD \u05E2\u05D5\u05DC\u05DD", {}, Qt::RightToLeft},
        PaintCase{"hebrew_in_latin",
                  u"say \u05E9\u05DC\u05D5\u05DD \u05E2\u05D5\u05DC\u05DD twice",
                  {coloured(6, 5, kRed), behind(4, 3, kYellow)},
                  Qt::LeftToRight,
                  {selected(5, 7, kSelection)}},
        PaintCase{"two_lines_selected_across",
                  kPangram,
                  {bold(12, 6), underlined(20, 8)},
                  Qt::LeftToRight,
                  {selected(8, 14, kSelection)},
                  150},
        // The space that ends the first line hangs past it, with no background or underline.
        PaintCase{"background_across_the_break",
                  kPangram,
                  {behind(9, 12, kYellow), underlined(12, 10)},
                  Qt::LeftToRight,
                  {},
                  150},
        PaintCase{"hard_line_break", u"first line\u2028second", {behind(3, 12, kYellow), underlined(6, 7)}},
        PaintCase{"tab", u"code\tblock\t\tend", {behind(2, 6, kYellow), underlined(3, 10)}},
        PaintCase{"two_device_pixels_a_pixel",
                  kPangram,
                  {underlined(0, 9), struckOut(9, 9), behind(20, 6, kYellow)},
                  Qt::LeftToRight,
                  {selected(4, 9, kSelection)},
                  kOneLine,
                  QPointF(12.5, 6),
                  std::nullopt,
                  2},
        PaintCase{"middle_line_clipped", u"ONE TWO THREE", {}, Qt::LeftToRight, {}, 60, QPointF(12, 6), 1}),
    belmiq::testing::NamedCase());

TEST_P(LinePainterMatchesQt, DrawsWhatTheTextLayoutDraws) {
    const PaintCase& paintCase = GetParam();
    const QString text = QString::fromUtf16(paintCase.text);
    const QFont font = appFont(15);
    const auto qt = qtLines(text, font, paintCase.direction, paintCase.formats, paintCase.lineWidth);
    const std::vector<ShapedText> paragraph =
        shapeParagraph(text, font, paintCase.formats, paintCase.direction);
    // Built from `qt`'s lines and the shaped runs, so a difference in the images comes from
    // shaping or painting and not from where the lines break.
    const std::vector<LaidOutLine> lines = linesLike(*qt, paragraph, text);
    QRectF clip;
    if (paintCase.clipLine) {
        const QTextLine line = qt->lineAt(*paintCase.clipLine);
        // The clip is in the painter's coordinates, so the origin is added to the line's own y.
        // One pixel off the top and two off the height keep it strictly inside the line's box,
        // with the neighbouring lines wholly outside.
        clip = QRectF(0, paintCase.origin.y() + line.y() + 1, kImageSize.width(),
                      line.ascent() + line.descent() - 2);
    }
    const QImage expected = painted(
        [&](QPainter& painter) {
            // Qt draws a line above the clip as well, and leaves it to the painter's clip.
            if (clip.isValid())
                painter.setClipRect(clip);
            // With no clip line `clip` stays a null rectangle, which QTextLayout::draw takes as no
            // clip.
            qt->draw(&painter, paintCase.origin, paintCase.selections, clip);
        },
        paintCase.pixelRatio);
    // Without a clip of the painter's own, what lies outside the clip shows unless skipped.
    const QImage actual = painted(
        [&](QPainter& painter) {
            paintLines(painter, paintCase.origin, text, font, paragraph, lines, paintCase.selections, clip);
        },
        paintCase.pixelRatio);
    ASSERT_GT(differenceOf(expected, painted([](QPainter&) {})).pixels, 0) << "Qt drew nothing";
    const Difference difference = differenceOf(expected, actual);
    // There is no tolerance: one channel off by one in a single pixel fails the case. The pixel
    // count only goes into the message, to tell a stray edge from a misplaced line.
    EXPECT_EQ(difference.largest, 0) << difference.pixels << " pixels differ";
}

} // namespace
