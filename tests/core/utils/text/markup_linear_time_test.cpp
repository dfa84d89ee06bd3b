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
constexpr int kPieces = 16;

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

// Parsing one text sixteen times as long must take about as long as parsing sixteen short texts;
// a quadratic step would make it sixteen times slower. The short texts fit the caches and the long
// one does not, which on a busy machine alone makes it up to four times slower; the bound and the
// fastest of several rounds keep the check steady there.
TEST_P(LinearTime, LongTextCostsNoMoreThanItsQuarters) {
    const MarkupPalette palette = belmiq::testing::testPalette();
    const MarkupOptions options = optionsWithManyNames();
    const QString piece = build(GetParam(), kLongText / kPieces);
    const QString whole = build(GetParam(), kLongText);
    const auto parse = [&](const QString& text) {
        const Paragraph runs = parseMentionsAndLinks(text, palette, options);
        ASSERT_EQ(belmiq::testing::checkSourceRanges(text, runs), QString());
        EXPECT_LE(jumbomojiCount(text), 3);
    };
    parse(whole); // warm up patterns and caches
    const auto [pieces, once] = fastestNs(
        [&] {
            for (int i = 0; i < kPieces; ++i)
                parse(piece);
        },
        [&] { parse(whole); });
    EXPECT_LT(double(once) / double(pieces), 8.0)
        << GetParam().name << ": " << once / 1000 << " us for 100 KB, " << pieces / 1000 << " us for "
        << kPieces << " x " << kLongText / kPieces / 1024.0 << " KB";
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
