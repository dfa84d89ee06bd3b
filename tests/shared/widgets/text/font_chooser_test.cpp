/*
 * Compares the font chosen for each character with the one Qt's own text layout uses. Every case
 * is split into runs by itemise and laid out by Qt from the same text, font and direction. The
 * test then walks the text once, matching each character's run against Qt's font at that position.
 */
#include "core/theme/app_fonts.h"
#include "shared/widgets/paragraph_layout.h"
#include "shared/widgets/text/text_itemiser.h"
#include "tests/shared/widgets/text/qt_glyphs.h"
#include "tests/support/case_name.h"

#include <gtest/gtest.h>

using namespace belmiq;

namespace {

// The direction defaults to left to right, so right to left cases have to name theirs; it goes to
// both layouts, keeping the comparison like for like.
struct ChoosingCase {
    const char* name;
    const char16_t* text;
    QFont font;
    Qt::LayoutDirection direction = Qt::LeftToRight;
};

class FontChooserMatchesQt : public ::testing::TestWithParam<ChoosingCase> {};

INSTANTIATE_TEST_SUITE_P(
    Scripts, FontChooserMatchesQt,
    ::testing::Values(
        ChoosingCase{"latin", u"AVAVAV To", appFont(15)},
        ChoosingCase{"bold", u"AVAWAY", test::boldAppFont()},
        // Common and Latin characters the first family has, lacks (a snowman, a command key, a
        // mathematical letter, a dotted circle) or maps to another glyph (a no-break space).
        ChoosingCase{
            "common_characters_in_and_out_of_the_first_family",
            u"\u00E9\u20AC\u2026\u00A0\u01C5\u2603 \u2318\u0301x\u25CC\u2192\U0001D400 1\u2007\u0283",
            appFont(15)},
        ChoosingCase{"bold_common_characters", u"\u00E9\u2603\u2318 \u00A0\u2192", test::boldAppFont()},
        ChoosingCase{"arabic", u"\u0645\u0631\u062D\u0628\u0627\u060C \u0645", appFont(15), Qt::RightToLeft},
        ChoosingCase{"hebrew", u"\u05E9\u05DC\u05D5\u05DD \u05B8", appFont(15), Qt::RightToLeft},
        ChoosingCase{"devanagari", u"\u0928\u092E\u0938\u094D\u0924\u0947\u0964", appFont(15)},
        ChoosingCase{"han_with_its_punctuation", u"\u4F60\u597D\u3001\u4E16\u754C\u3002", appFont(15)},
        ChoosingCase{"kana", u"\u3053\u3093\u306B\u3061\u306F\u30FC", appFont(15)},
        ChoosingCase{"hangul", u"\uC548\uB155\uD558\uC138\uC694", appFont(15)},
        ChoosingCase{"combining_mark", u"e\u0301a\u0308o\u0323", appFont(15)},
        ChoosingCase{"emoji_sequence", u"x\U0001F469\u200D\U0001F4BB\u2764\uFE0F", emojiCapableFont(15)},
        ChoosingCase{"joiner_after_an_arabic_fallback", u"a\u0628\u200D b\u200Dc", appFont(15)},
        ChoosingCase{"scripts_side_by_side", u"a \u0645 \u4F60 \u05E9 \u0928 \u041F \U0001D400",
                     appFont(15)}),
    belmiq::testing::NamedCase());

TEST_P(FontChooserMatchesQt, DrawsEachCharacterInQtsFont) {
    const ChoosingCase& choosing = GetParam();
    const QString text = QString::fromUtf16(choosing.text);
    const std::vector<TextRun> runs = itemise(text, choosing.font, {}, choosing.direction);
    const auto qt = test::qtLaidOut(text, choosing.font, choosing.direction);
    auto run = runs.begin();
    for (int at = 0; at < text.size();) {
        // Positions count UTF-16 units, and a character beyond U+FFFF takes two. In
        // "emoji_sequence" the x is at 0, the woman at 1 and 2, and the joiner at 3.
        const int units = text[at].isHighSurrogate() ? 2 : 1;
        // A run covers start up to but not including start + length, so it is passed once its end
        // is at or before this character. The iterator moves forward and never back, which relies
        // on the runs being in text order.
        while (run != runs.end() && run->start + run->length <= at)
            ++run;
        // Guards the dereference below: runs that end before the text does fail here.
        ASSERT_NE(run, runs.end());
        const QRawFont drawn = test::qtFontAt(*qt, at, units);
        // Where no valid font comes back for Qt's side there is nothing to compare, so the
        // character is passed over.
        if (drawn.isValid()) {
            EXPECT_EQ(FontChooser::instance().font(run->font), drawn)
                << "at " << at << ": ours "
                << FontChooser::instance().font(run->font).familyName().toStdString() << ", Qt's "
                << drawn.familyName().toStdString();
        }
        at += units;
    }
}

} // namespace
