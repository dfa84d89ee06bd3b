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

    bool operator<(const Glyph& other) const {
        return std::tie(x, y, index) < std::tie(other.x, other.y, other.index);
    }
};

// Where Qt draws each glyph of a one-line text, left to right.
std::vector<Glyph> qtGlyphs(const QTextLayout& layout, int length) {
    const QTextLine line = layout.lineAt(0);
    const double left = std::min(line.cursorToX(0), line.cursorToX(length));
    std::vector<Glyph> glyphs;
    for (const QGlyphRun& run : layout.glyphRuns()) {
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
    ::testing::Values(
        ShapingCase{"latin_kerning", u"AVAVAV To Wa", appFont(15)},
        ShapingCase{"bold", u"AVAWAY Ty", test::boldAppFont()},
        ShapingCase{"small_size", u"AVAVAV", appFont(12.5)},
        ShapingCase{"arabic", u"\u0645\u0631\u062D\u0628\u0627", appFont(15), Qt::RightToLeft},
        ShapingCase{"hebrew", u"\u05E9\u05DC\u05D5\u05DD", appFont(15), Qt::RightToLeft},
        ShapingCase{"devanagari", u"\u0928\u092E\u0938\u094D\u0924\u0947 \u0915\u093F", appFont(15)},
        ShapingCase{"han", u"\u4F60\u597D\u4E16\u754C", appFont(15)},
        ShapingCase{"hiragana", u"\u3053\u3093\u306B\u3061\u306F", appFont(15)},
        ShapingCase{"katakana", u"\u30AB\u30BF\u30AB\u30CA\u30FC", appFont(15)},
        ShapingCase{"hangul", u"\uC548\uB155\uD558\uC138\uC694", appFont(15)},
        ShapingCase{"combining_mark", u"e\u0301a\u0308o\u0323", appFont(15)},
        ShapingCase{"emoji_sequence", u"\U0001F469\u200D\U0001F4BB", emojiCapableFont(15)},
        // Shaped word by word, as neither font's lookups take the space in.
        ShapingCase{"words_kerning_over_spaces", u"To Wa. Te T. AV 1,250 Yo", test::familyFont("Noto Sans")},
        ShapingCase{"arabic_words",
                    u"\u0645\u0631\u062D\u0628\u0627 \u0628\u0627\u0644\u0639\u0627\u0644\u0645",
                    test::familyFont("Noto Sans Arabic"), Qt::RightToLeft}),
    belmiq::testing::NamedCase());

TEST_P(RunShaperMatchesQt, GivesQtsGlyphsAndAdvances) {
    const ShapingCase& shapingCase = GetParam();
    const QString text = QString::fromUtf16(shapingCase.text);
    RunShaper shaper;
    const std::vector<ShapedText> ours =
        shapeParagraph(text, shapingCase.font, {}, shapingCase.direction, shaper);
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
    EXPECT_NEAR(ours.front().glyphs->width, std::abs(line.cursorToX(int(text.size())) - line.cursorToX(0)),
                1.0 / 64);
}

struct WordsCase {
    const char* name;
    const char16_t* text;
    QFont font;
    Qt::LayoutDirection direction = Qt::LeftToRight;
    bool byWords = true; // whether the font and script let the runs be shaped word by word
};

class WordByWord : public ::testing::TestWithParam<WordsCase> {};

INSTANTIATE_TEST_SUITE_P(
    Texts, WordByWord,
    ::testing::Values(
        // Pairs that kern on either side of a space, and a space's own neighbours.
        WordsCase{"latin_prose", u"Ta. To Wa, Te T. Yo AV  P. LT 'A' \"W\" f.",
                  test::familyFont("Noto Sans")},
        WordsCase{"numbers", u"1 11 2,500.75 3.14 T1 7. 10:45 #4 $5 (6)", test::familyFont("Noto Sans")},
        // A mark after a space belongs to the space's cluster, so no word starts there.
        WordsCase{"marks_after_spaces", u"a \u0301b c \u0308 d\u0323 e", test::familyFont("Noto Sans")},
        WordsCase{"right_to_left_latin", u"To Wa Te", test::familyFont("Noto Sans"), Qt::RightToLeft},
        WordsCase{"arabic_phrase",
                  u"\u0645\u0631\u062D\u0628\u0627 \u0628\u0627\u0644\u0639\u0627\u0644\u0645 "
                  u"\u0644\u0627 \u0641\u064A \u0627\u0644\u0628\u064E\u064A\u062A",
                  test::familyFont("Noto Sans Arabic"), Qt::RightToLeft},
        WordsCase{"hebrew", u"\u05E9\u05DC\u05D5\u05DD \u05E2\u05D5\u05DC\u05DD \u05E9\u05DC\u05D5\u05DD",
                  test::familyFont("Noto Sans Hebrew"), Qt::RightToLeft},
        // Inter's contextual alternates look over spaces and its bold kerns pairs with a space, as
        // the Devanagari fallback's conjuncts look back over one: their runs stay whole.
        WordsCase{"inter_uses_the_space", u"A - B To Wa Te T.", appFont(15), Qt::LeftToRight, false},
        WordsCase{"inter_bold_kerns_the_space", u"A Y T. Te", test::boldAppFont(), Qt::LeftToRight, false},
        WordsCase{"devanagari",
                  u"\u0928\u092E\u0938\u094D\u0924\u0947 \u0926\u0941\u0928\u093F\u092F\u093E "
                  u"\u0915\u093F \u0930\u094D\u0915",
                  appFont(15), Qt::LeftToRight, false},
        // Written without spaces between words, so nothing is gained by splitting it.
        WordsCase{"han_stays_whole", u"\u4F60\u597D \u4E16\u754C", appFont(15), Qt::LeftToRight, false}),
    belmiq::testing::NamedCase());

TEST_P(WordByWord, GivesTheWholeRunsGlyphsAdvancesOffsetsAndClusters) {
    const WordsCase& wordsCase = GetParam();
    const QString text = QString::fromUtf16(wordsCase.text);
    RunShaper byWords;
    RunShaper whole(RunShaper::kDefaultCacheBytes, RunShaper::Splitting::never);
    const std::vector<ShapedText> ours =
        shapeParagraph(text, wordsCase.font, {}, wordsCase.direction, byWords);
    const std::vector<ShapedText> wholeRuns =
        shapeParagraph(text, wordsCase.font, {}, wordsCase.direction, whole);
    ASSERT_EQ(ours.size(), wholeRuns.size());
    for (std::size_t i = 0; i < ours.size(); ++i) {
        const TextRun& run = ours[i].run;
        if (text.sliced(run.start, run.length).trimmed().contains(u' ')) {
            EXPECT_EQ(byWords.splitsAtWords(run.font, run.script), wordsCase.byWords) << "run " << i;
        }
        const ShapedRun& actual = *ours[i].glyphs;
        const ShapedRun& expected = *wholeRuns[i].glyphs;
        EXPECT_EQ(actual.glyphs, expected.glyphs) << "run " << i;
        EXPECT_EQ(actual.advances, expected.advances) << "run " << i;
        EXPECT_EQ(actual.offsets, expected.offsets) << "run " << i;
        EXPECT_EQ(actual.clusters, expected.clusters) << "run " << i;
        EXPECT_EQ(actual.width, expected.width) << "run " << i;
    }
    EXPECT_EQ(byWords.harfBuzzShapings() > whole.harfBuzzShapings(), wordsCase.byWords);
}

TEST(WordByWordCache, ShapesEachWordOnceAcrossRuns) {
    RunShaper shaper;
    const FontId font = FontChooser::instance().idOf(QRawFont::fromFont(test::familyFont("Noto Sans")));
    ASSERT_TRUE(shaper.splitsAtWords(font, QChar::Script_Latin));
    const auto first = shaper.shape(font, QChar::Script_Latin, false, u"the cat the cat the cat ");
    EXPECT_EQ(shaper.harfBuzzShapings(), 2u); // "the " and "cat "
    const auto next = shaper.shape(font, QChar::Script_Latin, false, u"cat the dog the");
    EXPECT_EQ(shaper.harfBuzzShapings(), 4u); // "dog " and the last "the", which has no space after it
    // A word is the same glyphs wherever it stands.
    const auto cat = shaper.shape(font, QChar::Script_Latin, false, u"cat ");
    EXPECT_EQ(shaper.harfBuzzShapings(), 4u);
    ASSERT_GE(next->glyphs.size(), cat->glyphs.size());
    EXPECT_TRUE(std::equal(cat->glyphs.begin(), cat->glyphs.end(), next->glyphs.begin()));
    EXPECT_EQ(std::vector<quint32>(next->clusters.begin() + 4, next->clusters.begin() + 8),
              (std::vector<quint32>{4, 5, 6, 7}));
    EXPECT_EQ(shaper.shape(font, QChar::Script_Latin, false, u"the cat the cat the cat "), first);
    EXPECT_EQ(shaper.harfBuzzShapings(), 4u);
}

TEST(RunShaperCache, ShapesARunOnceAndTellsDirectionsAndFontsApart) {
    RunShaper shaper;
    const FontId regular = FontChooser::instance().idOf(QRawFont::fromFont(appFont(15)));
    const FontId bold = FontChooser::instance().idOf(QRawFont::fromFont(test::boldAppFont()));
    const auto first = shaper.shape(regular, QChar::Script_Latin, false, u"Wave");
    EXPECT_EQ(shaper.harfBuzzShapings(), 1u);
    const auto again =
        shaper.shape(regular, QChar::Script_Latin, false, QString::fromUtf16(u"Waves").first(4));
    EXPECT_EQ(shaper.harfBuzzShapings(), 1u);
    EXPECT_EQ(again, first);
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
    for (int i = 1; i < 500; ++i) {
        shaper.shape(font, QChar::Script_Latin, false, word(i));
        // The first word, used again and again, stays while the others come and go.
        shaper.shape(font, QChar::Script_Latin, false, word(0));
        ASSERT_LE(shaper.cache().bytes(), kBound);
    }
    EXPECT_EQ(shaper.harfBuzzShapings(), 500u);
    shaper.shape(font, QChar::Script_Latin, false, word(499));
    EXPECT_EQ(shaper.harfBuzzShapings(), 500u);
    shaper.shape(font, QChar::Script_Latin, false, word(1));
    EXPECT_EQ(shaper.harfBuzzShapings(), 501u);
    EXPECT_GT(shaper.cache().bytes(), kBound / 2);
}

} // namespace
