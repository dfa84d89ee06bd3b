/*
 * Checks which stretches of a text are found as emoji, comparing the found pieces in order with
 * the expected ones. The cases turn on where one emoji ends and the next begins, and on characters
 * that are emoji only in company.
 */
#include "core/utils/text/emoji_ranges.h"
#include "tests/support/case_name.h"

#include <gtest/gtest.h>

using namespace belmiq;

namespace {

struct EmojiCase {
    const char* name;
    QString text;
    QStringList emoji; // the emoji found, in order
};

class EmojiRangesCases : public ::testing::TestWithParam<EmojiCase> {};

// Cutting each range out of the text tests its borders too: a range that dropped a skin tone or
// took in a trailing joiner would give a different string.
TEST_P(EmojiRangesCases, FindsWhatShowsAsEmoji) {
    const EmojiCase& c = GetParam();
    QStringList found;
    for (const TextRange& range : emojiRanges(c.text))
        found << c.text.mid(range.start, range.end - range.start);
    EXPECT_EQ(found, c.emoji);
}

// A bare U+2764 stays text and becomes an emoji only with U+FE0F after it, while U+1F600 needs no
// such mark. Regional letters pair up from the left, so four of them make two flags.
INSTANTIATE_TEST_SUITE_P(
    Cases, EmojiRangesCases,
    ::testing::Values(
        EmojiCase{"plain text has none", "hello, world 123 #1", {}},
        EmojiCase{"a heart asking for emoji", "I \u2764\uFE0F it", {"\u2764\uFE0F"}},
        EmojiCase{"a bare heart stays text", "I \u2764 it", {}},
        EmojiCase{"a pictograph by default", "ok \U0001F600!", {"\U0001F600"}},
        EmojiCase{"a skin tone joins its hand", "\U0001F44D\U0001F3FD yes", {"\U0001F44D\U0001F3FD"}},
        EmojiCase{"a family is one sequence",
                  "\U0001F468\u200D\U0001F469\u200D\U0001F467",
                  {"\U0001F468\u200D\U0001F469\u200D\U0001F467"}},
        EmojiCase{"a joined symbol without its own mark", "\U0001F469\u200D\u2695\uFE0F", {"\U0001F469\u200D\u2695\uFE0F"}},
        EmojiCase{"a flag is two letters", "\U0001F1EB\U0001F1F7\U0001F1E9\U0001F1EA", {"\U0001F1EB\U0001F1F7", "\U0001F1E9\U0001F1EA"}},
        EmojiCase{"a keycap", "press 1\uFE0F\u20E3 now, not 1", {"1\uFE0F\u20E3"}},
        EmojiCase{"neighbours are each their own", "\U0001F389\U0001F602 a \u2B50", {"\U0001F389", "\U0001F602", "\u2B50"}},
        EmojiCase{"a lone surrogate is no emoji", QString(QChar(0xD83D)) + "x", {}},
        EmojiCase{"a joiner at the end stays out", "\U0001F600\u200D", {"\U0001F600"}}),
    belmiq::testing::NamedCase{});

} // namespace
