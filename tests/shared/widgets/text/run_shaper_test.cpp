/*
 * Shapes short texts with RunShaper and checks glyph indexes, positions and total width against a
 * one-line QTextLayout of the same text and font. Both sides are brought into one form first, a
 * list of glyphs measured from the text's left edge and the baseline and sorted by place. The
 * cache tests don't look at positions: they count how often HarfBuzz was really called to tell a
 * cached result from a new one, and watch the cache's size in bytes.
 */
#include "core/theme/app_fonts.h"
#include "shared/widgets/paragraph_layout.h"
#include "shared/widgets/text/shaped_paragraph.h"
#include "tests/shared/widgets/text/qt_glyphs.h"
#include "tests/support/case_name.h"

#include <QGlyphRun>
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <tuple>

using namespace belmiq;

namespace {

struct Glyph {
    quint32 index = 0;
    double x = 0; // from the left edge of the text
    double y = 0; // from the baseline, downwards

    // Sorting by place lets lists made in different orders be compared entry by entry. The y and
    // the index settle ties, as when a mark sits at the same x as its base.
    bool operator<(const Glyph& other) const {
        return std::tie(x, y, index) < std::tie(other.x, other.y, other.index);
    }
};

// Where Qt draws each glyph of a one-line text, left to right.
std::vector<Glyph> qtGlyphs(const QTextLayout& layout, int length) {
    const QTextLine line = layout.lineAt(0);
    // In a right-to-left text position 0 is at the right edge and the text's end at the left, so
    // the smaller of the two is the left edge in both directions.
    const double left = std::min(line.cursorToX(0), line.cursorToX(length));
    std::vector<Glyph> glyphs;
    for (const QGlyphRun& run : layout.glyphRuns()) {
        // Qt gives positions from the top of the line, so taking off the ascent makes them
        // relative to the baseline, as our offsets are.
        for (qsizetype i = 0; i < run.glyphIndexes().size(); ++i)
            glyphs.push_back({run.glyphIndexes()[i], run.positions()[i].x() - left,
                              run.positions()[i].y() - line.ascent()});
    }
    std::sort(glyphs.begin(), glyphs.end());
    return glyphs;
}

// Where our engine draws each glyph of a text of one run, left to right.
std::vector<Glyph> ourGlyphs(const ShapedText& shaped) {
    const ShapedRun& run = *shaped.glyphs;
    const bool rightToLeft = shaped.run.rightToLeft();
    std::vector<Glyph> glyphs;
    // A right-to-left run is drawn from its right edge: with width 30 and advances 12 and 18 the
    // pen goes from 30 to 18 and then to 0, stepping before each glyph. From left to right it
    // starts at 0 and steps after each glyph.
    double pen = rightToLeft ? run.width : 0;
    for (std::size_t i = 0; i < run.glyphs.size(); ++i) {
        if (rightToLeft)
            pen -= run.advances[i];
        glyphs.push_back({run.glyphs[i], pen + run.offsets[i].x(), run.offsets[i].y()});
        if (!rightToLeft)
            pen += run.advances[i];
    }
    std::sort(glyphs.begin(), glyphs.end());
    return glyphs;
}

struct ShapingCase {
    const char* name;
    const char16_t* text;
    QFont font;
    Qt::LayoutDirection direction = Qt::LeftToRight;
};

class RunShaperMatchesQt : public ::testing::TestWithParam<ShapingCase> {};

// Pairs that kern, joining forms, reordering and marks, and fonts of their own for each script.
INSTANTIATE_TEST_SUITE_P(
    Scripts, RunShaperMatchesQt,
    ::testing::Values(ShapingCase{"latin_kerning", u"AVAVAV To Wa", appFont(15)},
                      ShapingCase{"bold", u"AVAWAY Ty", test::boldAppFont()},
                      ShapingCase{"small_size", u"AVAVAV", appFont(12.5)},
                      ShapingCase{"arabic", u"\u0645\u0631\u062D\u0628\u0627", appFont(15), Qt::RightToLeft},
                      ShapingCase{"hebrew", u"\u05E9\u05DC\u05D5\u05DD", appFont(15), Qt::RightToLeft},
                      ShapingCase{"devanagari", u"\u0928\u092E\u0938\u094D\u0924\u0947 \u0915\u093F",
                                  appFont(15)},
                      ShapingCase{"han", u"\u4F60\u597D\u4E16\u754C", appFont(15)},
                      ShapingCase{"hiragana", u"\u3053\u3093\u306B\u3061\u306F", appFont(15)},
                      ShapingCase{"katakana", u"\u30AB\u30BF\u30AB\u30CA\u30FC", appFont(15)},
                      ShapingCase{"hangul", u"\uC548\uB155\uD558\uC138\uC694", appFont(15)},
                      ShapingCase{"combining_mark", u"e\u0301a\u0308o\u0323", appFont(15)},
                      ShapingCase{"emoji_sequence", u"\U0001F469\u200D\U0001F4BB", emojiCapableFont(15)}),
    belmiq::testing::NamedCase());

TEST_P(RunShaperMatchesQt, GivesQtsGlyphsAndAdvances) {
    const ShapingCase& shapingCase = GetParam();
    const QString text = QString::fromUtf16(shapingCase.text);
    // A shaper of its own for each case, so no glyphs come from a cache that an earlier case
    // filled.
    RunShaper shaper;
    const std::vector<ShapedText> ours =
        shapeParagraph(text, shapingCase.font, {}, shapingCase.direction, shaper);
    // ourGlyphs places a single run from 0, so a text that splits into several can't be compared
    // this way.
    ASSERT_EQ(ours.size(), 1u);
    const auto qt = test::qtLaidOut(text, shapingCase.font, shapingCase.direction);
    const std::vector<Glyph> expected = qtGlyphs(*qt, int(text.size()));
    const std::vector<Glyph> actual = ourGlyphs(ours.front());
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i) {
        EXPECT_EQ(actual[i].index, expected[i].index) << "glyph " << i;
        EXPECT_NEAR(actual[i].x, expected[i].x, 1.0 / 64) << "glyph " << i;
        EXPECT_NEAR(actual[i].y, expected[i].y, 1.0 / 64) << "glyph " << i;
    }
    const QTextLine line = qt->lineAt(0);
    // The cursor distance is negative for right-to-left text, hence the absolute value.
    EXPECT_NEAR(ours.front().glyphs->width, std::abs(line.cursorToX(int(text.size())) - line.cursorToX(0)),
                1.0 / 64);
}

TEST(RunShaperCache, ShapesARunOnceAndTellsDirectionsAndFontsApart) {
    RunShaper shaper;
    const FontId regular = FontChooser::instance().idOf(QRawFont::fromFont(appFont(15)));
    const FontId bold = FontChooser::instance().idOf(QRawFont::fromFont(test::boldAppFont()));
    const auto first = shaper.shape(regular, QChar::Script_Latin, false, u"Wave");
    EXPECT_EQ(shaper.harfBuzzShapings(), 1u);
    // The same four letters from another buffer: the cache has to compare the text itself, not its
    // address, for the count to stay at 1.
    const auto again =
        shaper.shape(regular, QChar::Script_Latin, false, QString::fromUtf16(u"Waves").first(4));
    EXPECT_EQ(shaper.harfBuzzShapings(), 1u);
    EXPECT_EQ(again, first);
    // Each of these three calls differs from the first in one thing, the direction, the font or
    // the script, and each has to be shaped anew: 1 + 3 = 4.
    shaper.shape(regular, QChar::Script_Latin, true, u"Wave");
    shaper.shape(bold, QChar::Script_Latin, false, u"Wave");
    shaper.shape(regular, QChar::Script_Common, false, u"Wave");
    EXPECT_EQ(shaper.harfBuzzShapings(), 4u);
}

TEST(RunShaperCache, StaysWithinItsBoundDroppingTheLeastRecentlyUsed) {
    constexpr std::size_t kBound = 8 * 1024;
    RunShaper shaper(kBound);
    const FontId font = FontChooser::instance().idOf(QRawFont::fromFont(appFont(15)));
    const auto word = [](int i) { return QStringLiteral("word%1").arg(i); };
    shaper.shape(font, QChar::Script_Latin, false, word(0));
    // Words 1 to 499 are new, and with word 0 that makes 500 shapings. Word 0 is asked for after
    // each of them, so had it been dropped even once, the count would be higher.
    for (int i = 1; i < 500; ++i) {
        shaper.shape(font, QChar::Script_Latin, false, word(i));
        // The first word, used again and again, stays while the others come and go.
        shaper.shape(font, QChar::Script_Latin, false, word(0));
        ASSERT_LE(shaper.cache().bytes(), kBound);
    }
    EXPECT_EQ(shaper.harfBuzzShapings(), 500u);
    // Among the last words used, so it must still be there, and the count stays at 500.
    shaper.shape(font, QChar::Script_Latin, false, word(499));
    EXPECT_EQ(shaper.harfBuzzShapings(), 500u);
    // Used once at the start and long since pushed out, so it has to be shaped again.
    shaper.shape(font, QChar::Script_Latin, false, word(1));
    EXPECT_EQ(shaper.harfBuzzShapings(), 501u);
    // The cache must also be put to use: one that emptied itself whenever it got full could stay
    // within the bound too, but might end up nearly empty.
    EXPECT_GT(shaper.cache().bytes(), kBound / 2);
}

} // namespace
