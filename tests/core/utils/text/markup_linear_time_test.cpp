#include "core/utils/text/jumbomoji.h"
#include "core/utils/text/markup_parser.h"
#include "tests/core/utils/text/markup_test_support.h"
#include "tests/support/case_name.h"

#include "tests/support/thread_cpu_time.h"

#include <gtest/gtest.h>

using namespace belmiq;
using belmiq::testing::fastestNs;

namespace {

constexpr qsizetype kLongText = 100 * 1024;

// Inputs that make a naive scanner retry a failed search from every position.
struct Shape {
    const char* name;
    QString unit;
    bool inCodeBlock = false;
    QString lead = {};
};

QString build(const Shape& shape, qsizetype size) {
    const QString fence = shape.inCodeBlock ? QStringLiteral("```\n") : QString();
    QString text = fence + shape.lead;
    while (text.size() < size - fence.size())
        text += shape.unit;
    return text.left(size - fence.size()) + fence;
}

MarkupOptions optionsWithManyNames() {
    QStringList names;
    for (int i = 0; i < 300; ++i)
        names << QStringLiteral("user %1").arg(i);
    MarkupOptions options;
    options.mentionNames = MentionNames(names, {});
    return options;
}

class LinearTime : public ::testing::TestWithParam<Shape> {
protected:
    static void SetUpTestSuite() { belmiq::testing::keepFreedMemoryInProcess(); }
};

// Parsing one text four times as long must take about as long as parsing four quarter texts; a
// quadratic step would make it four times slower. The generous bound and the fastest of several
// rounds keep the check steady on a busy machine.
TEST_P(LinearTime, LongTextCostsNoMoreThanItsQuarters) {
    const MarkupPalette palette = belmiq::testing::testPalette();
    const MarkupOptions options = optionsWithManyNames();
    const QString quarter = build(GetParam(), kLongText / 4);
    const QString whole = build(GetParam(), kLongText);
    const auto parse = [&](const QString& text) {
        const Paragraph runs = parseMentionsAndLinks(text, palette, options);
        ASSERT_EQ(belmiq::testing::checkSourceRanges(text, runs), QString());
        EXPECT_LE(jumbomojiCount(text), 3);
    };
    parse(whole); // warm up patterns and caches
    const auto [quarters, once] = fastestNs(
        [&] {
            for (int i = 0; i < 4; ++i)
                parse(quarter);
        },
        [&] { parse(whole); });
    EXPECT_LT(double(once) / double(quarters), 2.5)
        << GetParam().name << ": " << once / 1000 << " us for 100 KB, " << quarters / 1000
        << " us for 4 x 25 KB";
}

INSTANTIATE_TEST_SUITE_P(
    Markup, LinearTime,
    ::testing::Values(
        Shape{"plain words", "hello world, how are you "}, Shape{"lines", "# a\n> b\n- c\n"},
        Shape{"bold openers", "**a"}, Shape{"asterisks", "*a"}, Shape{"underscores", "_a__b"},
        Shape{"tildes and pipes", "~~a||b"}, Shape{"unclosed backticks", "`a"},
        Shape{"masked link openers", "[a](http://"}, Shape{"unclosed custom emoji", "<:ab:0123abcd"},
        Shape{"unclosed roll markers", "::roll:1d2:[1"}, Shape{"mentions of known names", "@user 12 "},
        Shape{"at signs", "@"}, Shape{"url with closing parentheses", ")", false, "https://a/"},
        Shape{"fences", "```a"}, Shape{"code with escaped quotes", "'\\", true},
        Shape{"code with unclosed block comments", "/*a", true},
        Shape{"code with words and numbers", "let x1 = 3.14; // y\n", true},
        Shape{"code with unclosed strings", "\"a\\\n'b\\\n`c\\\n", true}, Shape{"emoji", "\U0001F600 "}),
    belmiq::testing::NamedCase{});

} // namespace
