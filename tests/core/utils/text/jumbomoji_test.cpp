/*
 * Checks the count of emoji in a text made of nothing else, where 0 stands for every text that
 * does not qualify. Other words, more than three emoji and an empty text all give 0, so the result
 * alone does not tell why.
 */
#include "core/utils/text/jumbomoji.h"
#include "tests/support/case_name.h"

#include <gtest/gtest.h>

using belmiq::jumbomojiCount;

namespace {

struct JumboCase {
    const char* name;
    QString text;
    int expected;
};

void PrintTo(const JumboCase& c, std::ostream* os) {
    *os << c.name;
}

class JumbomojiCases : public ::testing::TestWithParam<JumboCase> {};

TEST_P(JumbomojiCases, Counts) {
    EXPECT_EQ(jumbomojiCount(GetParam().text), GetParam().expected);
}

// White space between emoji is ignored, and a joined sequence or a custom emoji token counts as
// one. The padding in the window cases is exact: 2 units of emoji and 59 spaces put the hand at 61
// and its skin tone at 63 and 64, so the edge at 64 cuts through a surrogate pair. With 52 spaces
// the last family member lands on the same two units. Changing a padding moves the emoji off the
// edge.
INSTANTIATE_TEST_SUITE_P(
    Jumbomoji, JumbomojiCases,
    ::testing::Values(
        JumboCase{"empty", "", 0}, JumboCase{"white space only", " \n ", 0},
        JumboCase{"two emoji with a space", "\U0001F600 \U0001F389", 2},
        JumboCase{"emoji and a word", "\U0001F600 hi", 0},
        JumboCase{"four emoji", "\U0001F600\U0001F600\U0001F600\U0001F600", 0},
        JumboCase{"custom emoji token", " <:blob:0123abcd> ", 1},
        JumboCase{"custom emoji and emoji", "<a:Blob:0123ABCD@89abcdef>\U0001F600", 2},
        JumboCase{"four custom emoji", "<:ab:01234567><:ab:01234567><:ab:01234567><:ab:01234567>", 0},
        JumboCase{"family joined by ZWJ is one", "\U0001F468\u200D\U0001F469\u200D\U0001F467\u200D\U0001F466",
                  1},
        JumboCase{"skin tones stay with their emoji", "\U0001F44D\U0001F3FD\U0001F44D\U0001F3FF", 2},
        JumboCase{"rainbow flag sequence", "\U0001F3F3\uFE0F\u200D\U0001F308", 1},
        JumboCase{"heart with variation selector", "\u2764\uFE0F", 1},
        JumboCase{"regional indicator flags are not pictographs", "\U0001F1E9\U0001F1EA", 0},
        JumboCase{"keycap digit is not a pictograph", "1\uFE0F\u20E3", 0},
        JumboCase{"unpaired surrogate", QString(QChar(0xD83D)), 0},
        // The text is searched in windows of 64 code units; an emoji across the edge is one.
        JumboCase{"skin tone across the window edge", "\U0001F600" + QString(59, ' ') + "\U0001F44D\U0001F3FD", 2},
        JumboCase{"family across the window edge",
                  "\U0001F600" + QString(52, ' ') + "\U0001F468\u200D\U0001F469\u200D\U0001F467\u200D\U0001F466", 2},
        JumboCase{"flag sequence across the second window edge",
                  "\U0001F600" + QString(120, ' ') + "\U0001F3F3\uFE0F\u200D\U0001F308", 2}),
    belmiq::testing::NamedCase{});

} // namespace
