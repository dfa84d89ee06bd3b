#include "core/theme/app_fonts.h"
#include "shared/widgets/paragraph_layout.h"
#include "shared/widgets/text/text_itemiser.h"
#include "tests/shared/widgets/text/qt_glyphs.h"
#include "tests/support/case_name.h"

#include <gtest/gtest.h>
#include <ostream>

using namespace belmiq;

namespace {

struct ExpectedRun {
    int start = 0;
    int length = 0;
    QChar::Script script = QChar::Script_Common;
    int bidiLevel = 0;
    bool bold = false;
    bool italic = false;

    bool operator==(const ExpectedRun&) const = default;
    friend std::ostream& operator<<(std::ostream& out, const ExpectedRun& run) {
        return out << "{" << run.start << ", " << run.length << ", script " << int(run.script) << ", level "
                   << run.bidiLevel << (run.bold ? ", bold" : "") << (run.italic ? ", italic" : "") << "}";
    }
};

QList<QTextLayout::FormatRange> weightAt(int start, int length, QFont::Weight weight) {
    QTextCharFormat format;
    format.setFontWeight(weight);
    return {{start, length, format}};
}

QList<QTextLayout::FormatRange> boldAt(int start, int length) {
    return weightAt(start, length, QFont::Bold);
}

QList<QTextLayout::FormatRange> italicAt(int start, int length) {
    QTextCharFormat italic;
    italic.setFontItalic(true);
    return {{start, length, italic}};
}

struct ItemisingCase {
    const char* name;
    const char16_t* text;
    QList<QTextLayout::FormatRange> formats;
    Qt::LayoutDirection direction;
    std::vector<ExpectedRun> runs;
};

class Itemiser : public ::testing::TestWithParam<ItemisingCase> {};

INSTANTIATE_TEST_SUITE_P(
    TrickyTexts, Itemiser,
    ::testing::Values(
        // The comma and space take Hebrew's script but the paragraph's level, and Inter's glyphs.
        ItemisingCase{"common_punctuation_between_scripts",
                      u"\u05E9\u05DC, abc",
                      {},
                      Qt::LeftToRight,
                      {{0, 2, QChar::Script_Hebrew, 1},
                       {2, 2, QChar::Script_Hebrew, 0},
                       {4, 3, QChar::Script_Latin, 0}}},
        // Leading punctuation takes the first script, in the font of the paragraph.
        ItemisingCase{"leading_common_in_a_right_to_left_paragraph",
                      u"(\u05E9\u05DC)",
                      {},
                      Qt::RightToLeft,
                      {{0, 1, QChar::Script_Hebrew, 1},
                       {1, 2, QChar::Script_Hebrew, 1},
                       {3, 1, QChar::Script_Hebrew, 1}}},
        // An inherited mark after a change of script takes the new script, in a font of its own when
        // the base's lacks it.
        ItemisingCase{"inherited_mark_after_a_script_change",
                      u"ab\u05E9\u0301",
                      {},
                      Qt::LeftToRight,
                      {{0, 2, QChar::Script_Latin, 0},
                       {2, 1, QChar::Script_Hebrew, 1},
                       {3, 1, QChar::Script_Hebrew, 1}}},
        // A Hebrew point on a Latin base stays in the Latin run, though Hebrew's font draws it.
        ItemisingCase{
            "mark_of_another_script_on_its_base",
            u"a\u05B8b",
            {},
            Qt::LeftToRight,
            {{0, 1, QChar::Script_Latin, 0}, {1, 1, QChar::Script_Latin, 0}, {2, 1, QChar::Script_Latin, 0}}},
        // Surrogate pairs (a mathematical letter of Common, a Han character past the first plane, each
        // in a fallback font) stay whole.
        ItemisingCase{"surrogate_pairs",
                      u"a\U0001D400\u4E2D\U00020000",
                      {},
                      Qt::LeftToRight,
                      {{0, 1, QChar::Script_Latin, 0},
                       {1, 2, QChar::Script_Latin, 0},
                       {3, 1, QChar::Script_Han, 0},
                       {4, 2, QChar::Script_Han, 0}}},
        // A format edge cuts a run of one script, even inside a word that joins.
        ItemisingCase{"format_edges_inside_a_script_run",
                      u"abcdef \u0645\u0631\u062D\u0628\u0627",
                      boldAt(2, 2) + boldAt(9, 2),
                      Qt::LeftToRight,
                      {{0, 2, QChar::Script_Latin, 0},
                       {2, 2, QChar::Script_Latin, 0, true},
                       {4, 3, QChar::Script_Latin, 0},
                       {7, 2, QChar::Script_Arabic, 1},
                       {9, 2, QChar::Script_Arabic, 1, true},
                       {11, 1, QChar::Script_Arabic, 1}}},
        // Where ranges overlap, all apply, and of two that set the weight the later wins.
        ItemisingCase{"overlapping_formats",
                      u"abcdefgh",
                      boldAt(0, 4) + italicAt(2, 4) + weightAt(3, 2, QFont::Normal),
                      Qt::LeftToRight,
                      {{0, 2, QChar::Script_Latin, 0, true},
                       {2, 1, QChar::Script_Latin, 0, true, true},
                       {3, 1, QChar::Script_Latin, 0, false, true},
                       {4, 1, QChar::Script_Latin, 0, false, true},
                       {5, 1, QChar::Script_Latin, 0, false, true},
                       {6, 2, QChar::Script_Latin, 0}}},
        // Line separators are a run of their own.
        ItemisingCase{"line_separator",
                      u"ab\u2028cd",
                      {},
                      Qt::LeftToRight,
                      {{0, 2, QChar::Script_Latin, 0},
                       {2, 1, QChar::Script_Latin, 0},
                       {3, 2, QChar::Script_Latin, 0}}}),
    belmiq::testing::NamedCase());

TEST_P(Itemiser, CutsWhereTheTextLayoutCutsInTheFontsItDrawsWith) {
    const ItemisingCase& itemising = GetParam();
    const QString text = QString::fromUtf16(itemising.text);
    const QFont font = appFont(15);
    const std::vector<TextRun> runs = itemise(text, font, itemising.formats, itemising.direction);
    std::vector<ExpectedRun> actual;
    for (const TextRun& run : runs)
        actual.push_back({run.start, run.length, run.script, run.bidiLevel,
                          run.format.fontWeight() == QFont::Bold, run.format.fontItalic()});
    EXPECT_EQ(actual, itemising.runs);
    const auto qt = test::qtLaidOut(text, font, itemising.direction, itemising.formats);
    for (const TextRun& run : runs) {
        const QRawFont drawn =
            test::qtFontAt(*qt, run.start, QChar::isHighSurrogate(text[run.start].unicode()) ? 2 : 1);
        if (drawn.isValid()) {
            EXPECT_EQ(FontChooser::instance().font(run.font), drawn)
                << "run at " << run.start << ": ours "
                << FontChooser::instance().font(run.font).familyName().toStdString() << ", Qt's "
                << drawn.familyName().toStdString();
        }
    }
}

TEST(ItemiserLimits, CutsAStretchEvery4096Units) {
    const QString text(5000, u'x');
    const std::vector<TextRun> runs = itemise(text, appFont(15), {}, Qt::LeftToRight);
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0].length, 4096);
    EXPECT_EQ(runs[1].length, 5000 - 4096);
}

} // namespace
