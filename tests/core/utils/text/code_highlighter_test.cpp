/*
 * Checks how source text is split into classified tokens and how those tokens turn into styled
 * runs. The table cases flatten each token to a "class:text" string, so one list comparison covers
 * class, boundaries and order at once. Two further tests look at what the table leaves out: the
 * colours and weights given to a class under the dark and light palettes, and the rule that tokens
 * lie end to end over the whole input.
 */
#include "core/utils/text/code_highlighter.h"
#include "tests/core/utils/text/markup_test_support.h"
#include "tests/support/case_name.h"

#include <gtest/gtest.h>

using namespace belmiq;

namespace {

// The labels are the left half of the expected strings, so changing one means changing the table.
// Punctuation is shortened to "punct". The switch has no default; the empty return after it is
// reached only by a value outside the listed enumerators.
QString className(CodeTokenClass tokenClass) {
    switch (tokenClass) {
    case CodeTokenClass::plain:
        return QStringLiteral("plain");
    case CodeTokenClass::comment:
        return QStringLiteral("comment");
    case CodeTokenClass::string:
        return QStringLiteral("string");
    case CodeTokenClass::number:
        return QStringLiteral("number");
    case CodeTokenClass::keyword:
        return QStringLiteral("keyword");
    case CodeTokenClass::type:
        return QStringLiteral("type");
    case CodeTokenClass::punctuation:
        return QStringLiteral("punct");
    }
    return {};
}

QStringList tokensOf(const QString& code) {
    QStringList described;
    for (const CodeToken& token : tokenizeCode(code))
        described << className(token.tokenClass) + u':' +
                         code.mid(token.range.start, token.range.end - token.range.start);
    return described;
}

struct HighlightCase {
    const char* name;
    QString code;
    QStringList expected;
};

void PrintTo(const HighlightCase& c, std::ostream* os) {
    *os << c.name;
}

class HighlightCases : public ::testing::TestWithParam<HighlightCase> {};

TEST_P(HighlightCases, Tokenizes) {
    EXPECT_EQ(tokensOf(GetParam().code), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Highlighter, HighlightCases,
    ::testing::Values(
        HighlightCase{"empty code", "", {"plain:"}},
        HighlightCase{"hash opens a comment", "#include <x.h>", {"comment:#include <x.h>"}},
        HighlightCase{
            "line comment", "a // b\nc", {"plain:a", "plain: ", "comment:// b", "plain:\n", "plain:c"}},
        HighlightCase{"hex stays plain", "0x1F", {"plain:0x1F"}},
        HighlightCase{"digits glued to letters stay plain", "12abc", {"plain:12abc"}},
        HighlightCase{"decimal number", "3.14", {"number:3.14"}},
        HighlightCase{"trailing dot is punctuation", "1.", {"number:1", "punct:."}},
        HighlightCase{"dot before a word stays with the number", "3.x", {"number:3.", "plain:x"}},
        HighlightCase{"dotted digits", "1.2.3", {"number:1.2", "punct:.", "number:3"}},
        HighlightCase{"word with digits", "x1", {"plain:x1"}},
        HighlightCase{"type then word", "String s", {"type:String", "plain: ", "plain:s"}},
        HighlightCase{"void is a keyword", "void", {"keyword:void"}},
        HighlightCase{"keywords are case-sensitive", "None none", {"keyword:None", "plain: ", "plain:none"}},
        HighlightCase{"unclosed quote", "'it", {"plain:'", "plain:it"}},
        HighlightCase{"escaped quote", "'a\\'b'", {"string:'a\\'b'"}},
        HighlightCase{"strings span lines", "\"multi\nline\"", {"string:\"multi\nline\""}},
        HighlightCase{"escaped line break ends no string",
                      "'a\\\nb'",
                      {"plain:'", "plain:a", "plain:\\\n", "plain:b", "plain:'"}},
        HighlightCase{
            "backtick string", "x = `t`", {"plain:x", "plain: ", "punct:=", "plain: ", "string:`t`"}},
        HighlightCase{"block comment", "/* a\n */b", {"comment:/* a\n */", "plain:b"}},
        HighlightCase{"unclosed block comment", "/* x", {"punct:/", "punct:*", "plain: ", "plain:x"}},
        HighlightCase{"letters beyond ASCII stay plain",
                      "caf\u00E9()",
                      {"plain:caf", "plain:\u00E9", "punct:(", "punct:)"}}),
    belmiq::testing::NamedCase{});

TEST(Highlighter, RunsCarryTheClassStyles) {
    const MarkupPalette dark = belmiq::testing::testPalette(false);
    const MarkupPalette light = belmiq::testing::testPalette(true);
    const std::vector<StyledRun> runs = highlightSyntax(QStringLiteral("// c\nint"), dark);
    // The runs are the comment, the line break and "int". The count is asserted because the lines
    // below index into the vector.
    ASSERT_EQ(runs.size(), 3);
    EXPECT_EQ(runs[0].style.color, QColor::fromRgba(0xFF5C6370));
    EXPECT_EQ(runs[0].style.italic, true);
    EXPECT_EQ(runs[2].style.color, dark.primaryLight);
    EXPECT_EQ(codeTokenStyle(CodeTokenClass::comment, light).color, QColor::fromRgba(0xFF696C77));
    EXPECT_EQ(codeTokenStyle(CodeTokenClass::plain, light).color, QColor::fromRgba(0xFF383A42));
    EXPECT_EQ(codeTokenStyle(CodeTokenClass::keyword, light).fontWeight, 600);
}

// The inputs mix escaped quotes, comment openers that never close and a hash in the middle of a
// line, where a scanner has to back out of a failed match without losing or repeating text.
TEST(Highlighter, TokensCoverTheCodeExactly) {
    for (const QString& code :
         {QStringLiteral("fn main() { let s = \"a\\\"b\"; /* x */ 0.5 }"), QStringLiteral("'\\'\\'\\'"),
          QStringLiteral("/*a/*a/*a"), QStringLiteral("def f(x): return x#y\n")}) {
        QString joined;
        qsizetype end = 0;
        for (const CodeToken& token : tokenizeCode(code)) {
            // Each token must begin where the previous one ended, which rules out gaps and
            // overlaps. The joined text is still needed after the loop, because only it shows that
            // the last token reaches the end of the code.
            EXPECT_EQ(token.range.start, end);
            joined += code.mid(token.range.start, token.range.end - token.range.start);
            end = token.range.end;
        }
        EXPECT_EQ(joined, code);
    }
}

} // namespace
