/*
 * Breaks paragraphs with LineBreaker and holds the result against the lines QTextLayout makes of
 * the same text, font, formats and widths, so Qt's answer is the expected value and no
 * measurements are written down here. A LinesCase feeds both sides: qtLines turns it into a Qt
 * layout, OurLines shapes the text, breaks it line by line and keeps what the lines refer to. The
 * parameterised test then compares extents, metrics, glyph places and cursor mapping for each
 * line. The single tests below it cover a wrap mode that changes between lines, an empty
 * paragraph, and how one run's glyphs are shared out among lines.
 */
#include "core/theme/app_fonts.h"
#include "shared/widgets/text/line_breaker.h"
#include "shared/widgets/text/line_cursor.h"
#include "shared/widgets/text/shaped_paragraph.h"
#include "tests/support/case_name.h"

#include <QGlyphRun>
#include <QTextLayout>
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>

using namespace belmiq;

namespace {

QTextCharFormat boldFormat() {
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    return bold;
}

// The type decides what the number means: under PercentageSpacing 310 makes a character's advance
// 3.1 times as wide, under AbsoluteSpacing 36.5 adds that many pixels to it.
QTextCharFormat spacedFormat(QFont::SpacingType type, double spacing) {
    QTextCharFormat spaced;
    spaced.setFontLetterSpacingType(type);
    spaced.setFontLetterSpacing(spacing);
    return spaced;
}

// Built by position in the suite below, so a new field belongs at the end with a default, or the
// existing cases shift their values.
struct LinesCase {
    const char* name;
    const char16_t* text;
    std::vector<double> widths; // of the lines one after the other; the last one for the rest
    QList<QTextLayout::FormatRange> formats = {};
    Qt::LayoutDirection direction = Qt::LeftToRight;
    Qt::Alignment alignment = Qt::AlignLeft;
    QTextOption::WrapMode wrap = QTextOption::WrapAtWordBoundaryOrAnywhere;

    // GoogleTest finds this by argument-dependent lookup and prints the case's name in a failure,
    // where it would otherwise dump the struct's bytes.
    friend void PrintTo(const LinesCase& linesCase, std::ostream* out) { *out << linesCase.name; }
};

double widthOfLine(const LinesCase& linesCase, std::size_t line) {
    return linesCase.widths[std::min(line, linesCase.widths.size() - 1)];
}

QTextOption optionOf(const LinesCase& linesCase) {
    QTextOption option;
    option.setWrapMode(linesCase.wrap);
    option.setTextDirection(linesCase.direction);
    option.setAlignment(linesCase.alignment);
    return option;
}

// Returned by pointer because a QTextLayout can't be copied. The QTextLine values taken from it
// are only handles into the layout, so the caller keeps it alive while it uses them.
std::unique_ptr<QTextLayout> qtLines(const QString& text, const QFont& font, const LinesCase& linesCase) {
    auto layout = std::make_unique<QTextLayout>(text, font);
    layout->setTextOption(optionOf(linesCase));
    layout->setFormats(linesCase.formats);
    layout->beginLayout();
    // A line takes its text when its width is set, and the next createLine goes on from there, so
    // each width has to be set before the loop's step. An invalid line means the text is used up.
    for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine())
        line.setLineWidth(widthOfLine(linesCase, std::size_t(line.lineNumber())));
    layout->endLayout();
    return layout;
}

struct PlacedGlyph {
    quint32 index = 0;
    double x = 0; // from the paragraph's left edge
};

// Our engine's lines of one paragraph, with what they are cut from.
struct OurLines {
    // Members are initialised in the order they are declared, not in the order of this list:
    // `runs` is built from `shaped`, so `shaped` has to stay declared before it.
    OurLines(const QString& text, const QFont& font, const LinesCase& linesCase)
        : shaped(shapeParagraph(text, font, linesCase.formats, linesCase.direction))
        , runs(text, shaped, font)
        , boundaries(text)
        , rightToLeft(linesCase.direction == Qt::RightToLeft) {
        LineBreaker breaker(text, runs, boundaries, linesCase.direction, linesCase.alignment);
        // `lines.size()` is read before the push, so it is the index of the line about to be
        // broken and picks that line's width. The breaker isn't at its end before the first line
        // even for an empty text, which is why an empty paragraph still gets one line.
        while (!breaker.atEnd())
            lines.push_back(breaker.nextLine(widthOfLine(linesCase, lines.size()), linesCase.wrap));
    }

    // The last argument is true only for the paragraph's last line. `line` must be a valid index,
    // as nothing checks it.
    LineCursor cursorOn(std::size_t line) const {
        return LineCursor(lines[line], runs, boundaries, rightToLeft, line + 1 == lines.size());
    }

    // Where each glyph of a line is drawn: a right-to-left piece's glyphs from its right edge.
    std::vector<PlacedGlyph> glyphsOn(std::size_t line) const {
        std::vector<PlacedGlyph> glyphs;
        for (const LinePiece& piece : lines[line].pieces) {
            const ShapedText& text = shaped[piece.text];
            // This hides the member of the same name on purpose of the loop: the pen follows the
            // direction of the piece's own run, which can differ from the paragraph's, as with
            // Latin words in a Hebrew paragraph.
            const bool rightToLeft = text.run.rightToLeft();
            // Three offsets add up here: the line's within the paragraph, the piece's within the
            // line, and for a right-to-left piece its width. Take such a piece at x 10, 30 wide,
            // with advances 12 and 18: the pen starts at 40, and the glyphs land at 28 and 10.
            double pen = lines[line].x + piece.x + (rightToLeft ? piece.width : 0);
            for (int g = piece.glyphFrom; g < piece.glyphTo; ++g) {
                // Glyph indexes count from the start of the run, but a piece's advances count from
                // its own first glyph, hence the subtraction. The advances come from the piece and
                // not from the run because the line can change them, for a tab or for spaces that
                // end it.
                const double advance = piece.advances[std::size_t(g - piece.glyphFrom)];
                if (rightToLeft)
                    pen -= advance;
                // The offset shifts only this glyph, such as a mark over its base; the pen itself
                // moves by advances alone, so the glyphs after it stay where they are.
                glyphs.push_back(
                    {text.glyphs->glyphs[std::size_t(g)], pen + text.glyphs->offsets[std::size_t(g)].x()});
                if (!rightToLeft)
                    pen += advance;
            }
        }
        return glyphs;
    }

    std::vector<ShapedText> shaped;
    LineRuns runs;
    TextBoundaries boundaries;
    std::vector<LaidOutLine> lines;
    bool rightToLeft = false;
};

class LinesMatchQt : public ::testing::TestWithParam<LinesCase> {};

// Format ranges are a start and a length in UTF-16 units. In "format_edge" {6, 4} covers "bold",
// while {11, 3} covers only "pla" of the second "plain", so that one word is cut into two runs
// with no place to break between them.
INSTANTIATE_TEST_SUITE_P(
    Texts, LinesMatchQt,
    ::testing::Values(
        LinesCase{"prose_narrow", u"The quick brown fox jumps over the lazy dog, then rests a while.", {80}},
        LinesCase{"prose_medium", u"The quick brown fox jumps over the lazy dog, then rests a while.", {150}},
        LinesCase{"prose_wide_then_narrow", u"The quick brown fox jumps over the lazy dog.", {230, 60}},
        LinesCase{"word_too_long", u"a supercalifragilisticexpialidocious word", {60}},
        LinesCase{"word_too_long_wrapped_anywhere",
                  u"a supercalifragilistic word",
                  {60},
                  {},
                  Qt::LeftToRight,
                  Qt::AlignLeft,
                  QTextOption::WrapAnywhere},
        LinesCase{"spaces_at_a_break", u"word          next      word", {70}},
        LinesCase{"spaces_wider_than_the_line", u"ab                                        cd", {40}},
        LinesCase{"line_separators", u"first\u2028second line\u2028\u2028third \u2028", {300}},
        LinesCase{"tabs", u"a\tbc\t\tdefgh ij\tk\tlm nop\tq", {300, 120, 90}},
        LinesCase{"cjk", u"\u4F60\u597D\u4E16\u754C\u4F60\u597D\u4E16\u754C\u4F60\u597D\u4E16\u754C", {50}},
        LinesCase{"hyphen_and_punctuation", u"state-of-the-art (really) well-known", {60}},
        LinesCase{"format_edge",
                  u"plain bold plain text again",
                  {120},
                  {{6, 4, boldFormat()}, {11, 3, boldFormat()}}},
        LinesCase{"script_change",
                  u"hello \u041F\u0440\u0438\u0432\u0435\u0442 \u03B3\u03B5\u03B9\u03AC world",
                  {100}},
        // Emoji stand on no-break spaces widened in proportion, their other units zero-width spaces.
        LinesCase{"widened_no_break_spaces",
                  u"ab\u00A0\u200B\u200Bcd \u00A0\u200B x \u00A0\u00A0\u00A0 yz",
                  {60},
                  {{2, 3, spacedFormat(QFont::PercentageSpacing, 310)},
                   {8, 2, spacedFormat(QFont::PercentageSpacing, 310)},
                   {13, 3, spacedFormat(QFont::PercentageSpacing, 310)}}},
        // An inline object's slot: a no-break space widened by its object's width.
        LinesCase{"absolute_spacing",
                  u"see \u200B\u00A0\u200B here and \u200B\u00A0\u200B there",
                  {70},
                  {{5, 1, spacedFormat(QFont::AbsoluteSpacing, 36.5)},
                   {18, 1, spacedFormat(QFont::AbsoluteSpacing, 12)}}},
        LinesCase{"spaced_letters",
                  u"spaced letters in a run",
                  {90},
                  {{0, 14, spacedFormat(QFont::AbsoluteSpacing, 2)}}},
        LinesCase{"ligatures_and_conjuncts",
                  u"office fifty \u0928\u092E\u0938\u094D\u0924\u0947 \u0915\u094D\u0937",
                  {300}},
        LinesCase{
            "right_aligned", u"The quick brown fox jumps over", {90}, {}, Qt::LeftToRight, Qt::AlignRight},
        LinesCase{"centred", u"The quick brown fox jumps over", {90}, {}, Qt::LeftToRight, Qt::AlignHCenter},
        LinesCase{"hebrew_in_latin", u"abc \u05E9\u05DC\u05D5\u05DD \u05E2\u05D5\u05DC\u05DD def", {300}},
        // A right-to-left paragraph stands at the right edge, as TextFlow aligns it.
        LinesCase{"latin_in_hebrew",
                  u"\u05E9\u05DC\u05D5\u05DD abc \u05E2\u05D5\u05DC\u05DD",
                  {300},
                  {},
                  Qt::RightToLeft,
                  Qt::AlignRight},
        LinesCase{"hebrew_broken",
                  u"\u05E9\u05DC\u05D5\u05DD \u05E2\u05D5\u05DC\u05DD  \u05E9\u05DC\u05D5\u05DD",
                  {50},
                  {},
                  Qt::RightToLeft,
                  Qt::AlignRight},
        LinesCase{"hebrew_broken_left_aligned",
                  u"\u05E9\u05DC\u05D5\u05DD \u05E2\u05D5\u05DC\u05DD \u05E9\u05DC\u05D5\u05DD",
                  {50},
                  {},
                  Qt::RightToLeft,
                  Qt::AlignLeft},
        // A one-line label's text, laid out in room far wider than any text and drawn from its end.
        LinesCase{"arabic_in_unbounded_room",
                  u"\u0645\u0631\u062D\u0628\u0627",
                  {1e6},
                  {},
                  Qt::RightToLeft,
                  Qt::AlignRight},
        LinesCase{"arabic",
                  u"\u0645\u0631\u062D\u0628\u0627 \u0628\u0643\u0645 12 \u0645\u0631\u062D\u0628\u0627",
                  {300},
                  {},
                  Qt::RightToLeft,
                  Qt::AlignRight}),
    belmiq::testing::NamedCase());

TEST_P(LinesMatchQt, BreaksMeasuresAndPlacesCursorsAsQt) {
    const LinesCase& linesCase = GetParam();
    const QString text = QString::fromUtf16(linesCase.text);
    const QFont font = appFont(15);
    const auto qt = qtLines(text, font, linesCase);
    const OurLines ours(text, font, linesCase);
    // Stops the test on a mismatch, since the loop asks Qt for a line by our index.
    ASSERT_EQ(int(ours.lines.size()), qt->lineCount());
    for (std::size_t i = 0; i < ours.lines.size(); ++i) {
        SCOPED_TRACE("line " + std::to_string(i));
        const QTextLine expected = qt->lineAt(int(i));
        const LaidOutLine& line = ours.lines[i];
        // Start and length are asserted, not just expected: once a line holds other text than
        // Qt's, the glyph and cursor checks below would only bury the first difference under many
        // that follow from it.
        ASSERT_EQ(line.start, expected.textStart());
        ASSERT_EQ(line.length, expected.textLength());
        // Qt lays text out in fixed-point units of 1/64 pixel, so this tolerance is one such step.
        // The ascent and descent have to agree as doubles.
        EXPECT_NEAR(line.naturalWidth, expected.naturalTextWidth(), 1.0 / 64);
        EXPECT_DOUBLE_EQ(line.ascent, expected.ascent());
        EXPECT_DOUBLE_EQ(line.descent, expected.descent());
        // Every glyph Qt draws on the line, ours draws at the same place.
        const std::vector<PlacedGlyph> placed = ours.glyphsOn(i);
        for (const QGlyphRun& run : expected.glyphRuns()) {
            for (qsizetype g = 0; g < run.glyphIndexes().size(); ++g) {
                const double x = run.positions()[g].x();
                // Looks for the glyph by index and place together, because the two sides may list
                // a line's glyphs in different orders. Only x is compared, and the search runs
                // from Qt's glyphs to ours.
                const bool found = std::any_of(placed.begin(), placed.end(), [&](const PlacedGlyph& glyph) {
                    return glyph.index == run.glyphIndexes()[g] && std::abs(glyph.x - x) <= 1.0 / 64;
                });
                EXPECT_TRUE(found) << "glyph " << run.glyphIndexes()[g] << " at x " << x;
            }
        }
        const LineCursor cursor = ours.cursorOn(i);
        // Goes one past the last unit, as the line's end is a cursor position too; an empty line
        // is still checked at its start.
        for (int at = line.start; at <= line.start + line.length; ++at)
            EXPECT_NEAR(cursor.xOf(at), expected.cursorToX(at), 1.0 / 64) << "position " << at;
        const double width = widthOfLine(linesCase, i);
        // Starts left of the line and goes on past its right edge, so points outside the text are
        // mapped as well. The step is smaller than a pixel, to land on both halves of narrow
        // characters. At a width of 1e6 this makes about 1.3 million points.
        for (double x = -2; x <= width + 4; x += 0.75) {
            EXPECT_EQ(cursor.positionAt(x, QTextLine::CursorBetweenCharacters),
                      expected.xToCursor(x, QTextLine::CursorBetweenCharacters))
                << "between characters at x " << x;
            EXPECT_EQ(cursor.positionAt(x, QTextLine::CursorOnCharacter),
                      expected.xToCursor(x, QTextLine::CursorOnCharacter))
                << "on a character at x " << x;
        }
    }
}

// TextFlow breaks a line that starts in a long unbroken stretch anywhere and the others at word
// boundaries, changing the mode between lines.
TEST(LineBreaker, TakesEachLinesOwnWrapMode) {
    const QFont font = appFont(15);
    const QString text = QStringLiteral("https://example.com/a/long/path then words follow here");
    // Lines past the first break inside words too, which the first does only inside the stretch.
    const std::vector<QTextOption::WrapMode> modes{QTextOption::WrapAtWordBoundaryOrAnywhere,
                                                   QTextOption::WrapAnywhere};
    const auto modeOf = [&](std::size_t line) { return modes[std::min(line, modes.size() - 1)]; };
    constexpr double kWidth = 90;
    QTextLayout qt(text, font);
    QTextOption option;
    qt.beginLayout();
    // The mode has to be set between createLine and setLineWidth: setting the width is what breaks
    // the line, and it does so under the option in force at that moment.
    for (QTextLine line = qt.createLine(); line.isValid(); line = qt.createLine()) {
        option.setWrapMode(modeOf(std::size_t(line.lineNumber())));
        qt.setTextOption(option);
        line.setLineWidth(kWidth);
    }
    qt.endLayout();
    const auto shaped = shapeParagraph(text, font, {}, Qt::LeftToRight);
    const LineRuns runs(text, shaped, font);
    const TextBoundaries boundaries(text);
    LineBreaker breaker(text, runs, boundaries, Qt::LeftToRight, Qt::AlignLeft);
    std::vector<std::pair<int, int>> ours;
    while (!breaker.atEnd()) {
        // The count of lines so far is the index of this one, so both loops ask modeOf for the
        // same line.
        const LaidOutLine line = breaker.nextLine(kWidth, modeOf(ours.size()));
        ours.emplace_back(line.start, line.length);
    }
    std::vector<std::pair<int, int>> expected;
    for (int i = 0; i < qt.lineCount(); ++i)
        expected.emplace_back(qt.lineAt(i).textStart(), qt.lineAt(i).textLength());
    EXPECT_EQ(ours, expected);
}

TEST(LineBreaker, EndsAnEmptyParagraphAfterOneLineOfTheFontsHeight) {
    const QFont font = appFont(15);
    // Only the width and the options of this case are used; the text is handed to both sides
    // separately.
    const LinesCase empty{"empty", u"", {100}};
    const auto qt = qtLines(QString(), font, empty);
    const OurLines ours(QString(), font, empty);
    ASSERT_EQ(ours.lines.size(), 1u);
    EXPECT_EQ(ours.lines[0].length, 0);
    EXPECT_DOUBLE_EQ(ours.lines[0].ascent, qt->lineAt(0).ascent());
    EXPECT_DOUBLE_EQ(ours.lines[0].descent, qt->lineAt(0).descent());
}

TEST(LineBreaker, SplitsARunAtClustersWithoutShapingAgain) {
    const QFont font = appFont(15);
    const QString text = QStringLiteral("one two three four five six");
    // Here too the case supplies just the width, and `text` above is what gets broken.
    const LinesCase narrow{"narrow", u"", {60}};
    const OurLines ours(text, font, narrow);
    ASSERT_EQ(ours.shaped.size(), 1u);
    // With three lines or more, at least one piece is cut out of the run at both of its ends.
    ASSERT_GT(ours.lines.size(), 2u);
    int glyph = 0;
    for (const LaidOutLine& line : ours.lines) {
        ASSERT_EQ(line.pieces.size(), 1u);
        const LinePiece& piece = line.pieces.front();
        EXPECT_EQ(piece.text, 0u);
        // Each piece has to begin at the glyph where the one before it stopped. Together with the
        // check after the loop, that the last piece stops at the run's glyph count, this shows
        // that no glyph is lost or given to two lines.
        EXPECT_EQ(piece.glyphFrom, glyph);
        EXPECT_EQ(piece.from, line.start);
        // The piece reaches the line's full end, so the spaces at a break belong to it as well.
        EXPECT_EQ(piece.to, line.start + line.length);
        glyph = piece.glyphTo;
    }
    EXPECT_EQ(glyph, int(ours.shaped.front().glyphs->glyphs.size()));
}

} // namespace
