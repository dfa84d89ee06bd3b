/*
 * Checks how message text becomes a paragraph of runs: styled text, code blocks and embedded emoji
 * or dice rolls. The table cases describe each run as a short string and also check that the runs'
 * source ranges fit the text they came from. The later tests open single runs to see what the
 * short form leaves out, such as colours, tap handlers, token offsets and embedded data. Options
 * carry the known names, callbacks and sizes into the parser.
 */
#include "core/utils/text/markup_parser.h"
#include "tests/core/utils/text/markup_test_support.h"
#include "tests/support/case_name.h"

#include <gtest/gtest.h>

using namespace belmiq;
using belmiq::testing::checkSourceRanges;
using belmiq::testing::describe;
using belmiq::testing::testPalette;

namespace {

// Each expected entry is a style label, a colon and the text as shown, which can differ from the
// source: markers disappear, and inline code gains a space on both sides.
struct MarkupCase {
    const char* name;
    QString text;
    QStringList expected;
};

void PrintTo(const MarkupCase& c, std::ostream* os) {
    *os << c.name;
}

class MarkupCases : public ::testing::TestWithParam<MarkupCase> {};

TEST_P(MarkupCases, ParsesIntoRuns) {
    const MarkupCase& c = GetParam();
    MarkupOptions options;
    // Known names are given in lower case, yet "@John Smith" matches with its space. A name that
    // is not listed is still a mention, but only for one word, which is why "@John Smithers" stops
    // after "@John". U+0130 is there because its lower case form is two code units long, so
    // offsets taken from a lowered copy would be off by one.
    options.mentionNames = MentionNames({QStringLiteral("john smith"), QStringLiteral("\u0130pek")}, {});
    const Paragraph runs = parseMentionsAndLinks(c.text, testPalette(), options);
    EXPECT_EQ(describe(runs), c.expected);
    // An empty string means that no mismatch was found; otherwise the failure output shows the
    // returned text.
    EXPECT_EQ(checkSourceRanges(c.text, runs), QString());
}

// U+1F600 takes two UTF-16 code units, so 100 of them fill the label limit of 200 exactly and 101
// make 202. Counting characters instead of code units would accept both.
const QString kEmoji100 = QString(QStringLiteral("\U0001F600")).repeated(100);
const QString kEmoji101 = QString(QStringLiteral("\U0001F600")).repeated(101);

// The earlier span wins: in "**a ~~b** c~~" the bold span takes in the first "~~", so the last one
// has no partner and stays text. Markup that never closes or breaks a rule is shown as typed, as
// with a roll of 3 + 4 + 1 that claims 9. U+017F and U+212A are here because Unicode case folding
// turns them into s and k, which a case-insensitive match could wrongly accept.
INSTANTIATE_TEST_SUITE_P(
    Markup, MarkupCases,
    ::testing::Values(
        MarkupCase{"empty text", "", {"plain:"}}, MarkupCase{"heading marker alone", "# ", {"plain:# "}},
        MarkupCase{"lines", "a\nb", {"plain:a", "plain:\n", "plain:b"}},
        MarkupCase{"no mention inside bold", "**@bob** hi", {"bold:@bob", "plain: hi"}},
        MarkupCase{"overlapping spans: the earlier wins", "**a ~~b** c~~", {"bold:a ~~b", "plain: c~~"}},
        MarkupCase{"underscores inside words", "snake_case_name", {"plain:snake_case_name"}},
        MarkupCase{"double underscores underline", "__init__", {"underline:init"}},
        MarkupCase{"underscore italic", "_word_", {"italic:word"}},
        MarkupCase{"asterisk italic", "a *b* c", {"plain:a ", "italic:b", "plain: c"}},
        MarkupCase{"strikethrough", "~~gone~~", {"strike:gone"}},
        MarkupCase{
            "inline code shows padded", "run `ls -l` now", {"plain:run ", "code: ls -l ", "plain: now"}},
        MarkupCase{"nothing nests in inline code", "`a **b**`", {"code: a **b** "}},
        MarkupCase{"url keeps balanced parentheses",
                   "see https://a/b_(c)).",
                   {"plain:see ", "link:https://a/b_(c)", "plain:)."}},
        MarkupCase{
            "url stops at non-breaking space", "https://a/b\u00A0c", {"link:https://a/b", "plain:\u00A0c"}},
        MarkupCase{"masked link", "[docs](https://a/b)", {"link:docs"}},
        MarkupCase{"masked link scheme is case-sensitive",
                   "[docs](HTTPS://a/b)",
                   {"plain:[docs](", "link:HTTPS://a/b", "plain:)"}},
        MarkupCase{"label of 200 code units", "[" + kEmoji100 + "](https://a)", {"link:" + kEmoji100}},
        MarkupCase{"label over 200 code units",
                   "[" + kEmoji101 + "](https://a)",
                   {"plain:[" + kEmoji101 + "](", "link:https://a", "plain:)"}},
        MarkupCase{"long s is no s", "http\u017F://a", {"plain:http\u017F://a"}},
        MarkupCase{"everyone in any case", "@EVERYONE hi", {"mention:@everyone", "plain: hi"}},
        MarkupCase{"known name with a space", "@John Smith!", {"mention:@John Smith", "plain:!"}},
        MarkupCase{"known name ending inside a word", "@John Smithers", {"mention:@John", "plain: Smithers"}},
        MarkupCase{"mention inside a word", "a@b c", {"plain:a", "mention:@b", "plain: c"}},
        MarkupCase{"mention of letters beyond ASCII",
                   "hi @\u0141ukasz!",
                   {"plain:hi ", "mention:@\u0141ukasz", "plain:!"}},
        MarkupCase{"lower case of a dotted capital keeps positions",
                   "hey @\u0130pek, ok",
                   {"plain:hey ", "mention:@\u0130pek", "plain:, ok"}},
        MarkupCase{"lone at sign", "a @ b", {"plain:a @ b"}},
        MarkupCase{"four hashes are no heading", "#### x", {"plain:#### x"}},
        MarkupCase{"heading sizes",
                   "# a\n## b\n### c",
                   {"bold,size22.5:a", "plain:\n", "bold,size18.75:b", "plain:\n", "bold,size16.5:c"}},
        MarkupCase{"heading keeps the styles of its spans",
                   "# @bob `x`",
                   {"mention,size22.5:@bob", "bold,size22.5: ", "code,bold: x "}},
        MarkupCase{
            "line with a carriage return is plain", "# x\r\ny", {"plain:# x\r", "plain:\n", "plain:y"}},
        MarkupCase{"quote shows one level", "> > x", {"bar:\u258E  ", "quoted:> x"}},
        MarkupCase{"quote keeps link colour", ">https://a", {"bar:\u258E  ", "link:https://a"}},
        MarkupCase{"heading marker inside a quote is text", "> # x", {"bar:\u258E  ", "quoted:# x"}},
        MarkupCase{"bullet keeps its indentation", "  - item", {"plain:  \u2022  ", "plain:item"}},
        MarkupCase{"star bullet with inline markup", "* **a**", {"plain:\u2022  ", "bold:a"}},
        MarkupCase{"roll marker", "::roll:2d6+1:[3,4]:8::", {"roll:2d6+1=8"}},
        MarkupCase{
            "roll marker that does not add up", "::roll:2d6+1:[3,4]:9::", {"plain:::roll:2d6+1:[3,4]:9::"}},
        MarkupCase{"custom emoji",
                   "hi <a:party_parrot:0123abcd-ef@89abcdef>",
                   {"plain:hi ", "emoji:party_parrot:0123abcd-ef@89abcdef:animated"}},
        MarkupCase{"capital A is not animated", "<A:Blob:0123ABCD>", {"emoji:Blob:0123ABCD"}},
        MarkupCase{"emoji name too short", "<:x:01234567>", {"plain:<:x:01234567>"}},
        MarkupCase{"Kelvin sign is no k", "<:\u212Aa:01234567>", {"plain:<:\u212Aa:01234567>"}},
        MarkupCase{"unclosed fence is text", "```abc", {"plain:```abc"}},
        MarkupCase{"unclosed spans are text", "**a ||b ~~c", {"plain:**a ||b ~~c"}},
        MarkupCase{"hidden spoiler", "||secret||", {"spoiler:secret"}}),
    belmiq::testing::NamedCase{});

// The fence starts at 7, so "js" begins at 10 and the code ends at 23, before the line break that
// precedes the closing fence.
TEST(MarkupParser, CodeBlockShowsLanguageLineAndHighlightsInMonospace) {
    const QString text = QStringLiteral("before\n```js\nlet x = 1;\n```after");
    const Paragraph runs = parseMentionsAndLinks(text, testPalette());
    EXPECT_EQ(checkSourceRanges(text, runs), QString());
    EXPECT_EQ(describe(runs), (QStringList{"plain:before", "plain:\n", "codeblock:[10,23)", "plain:after"}));
    const auto& block = std::get<CodeBlockRun>(runs[2]);
    // The source range includes both fences, 7 to 27, while the described range [10,23) covers
    // only what is shown between them.
    EXPECT_EQ(block.source, (TextRange{7, 27}));
    QStringList tokens;
    // Token ranges are offsets into the whole message and not into the block, so they are cut from
    // text; "js" is at 10, not at 0.
    for (const CodeToken& token : block.tokens)
        tokens << text.mid(token.range.start, token.range.end - token.range.start);
    EXPECT_EQ(tokens, (QStringList{"js", "\n", "let", " ", "x", " ", "=", " ", "1", ";"}))
        << "tokens point into the parsed text";
    // Token 2 is "let", after the language line and its line break. The style is asked of the
    // block by token class, since the tokens themselves carry no style.
    const RunStyle& keyword = block.styleOf(block.tokens[2].tokenClass);
    EXPECT_EQ(keyword.fontFamily, QStringLiteral("monospace"));
    EXPECT_EQ(keyword.fontSize, 13);
    EXPECT_EQ(keyword.color, testPalette().primary);
    EXPECT_EQ(keyword.fontWeight, 600);
    EXPECT_EQ(keyword.backgroundColor, testPalette().deepBackground);
}

// The first three backticks open and the next three close, leaving an empty range at 3. One empty
// token remains, so the block is not left without content.
TEST(MarkupParser, EmptyCodeBlockStillShowsItsBlock) {
    const Paragraph runs = parseMentionsAndLinks(QStringLiteral("``````"), testPalette());
    EXPECT_EQ(describe(runs), (QStringList{"codeblock:[3,3)"}));
    EXPECT_EQ(std::get<CodeBlockRun>(runs[0]).tokens.size(), 1) << "one empty plain token";
}

TEST(MarkupParser, LinksCallBackWithTheirTargetAndReportBareUrls) {
    QStringList tapped;
    QStringList detected;
    MarkupOptions options;
    options.onUrlTap = [&](const QString& url) { tapped << url; };
    // The parser writes into this list during the call, so it must outlive the call. Only bare
    // addresses are reported: the masked link can be tapped but is missing from the list.
    options.detectedUrls = &detected;
    const Paragraph runs = parseMentionsAndLinks(
        QStringLiteral("a https://x.y/z. and [l](https://m) https://q"), testPalette(), options);
    for (const ParagraphRun& run : runs) {
        // std::get throws if a run is of another kind, so the loop also proves that this text
        // gives styled runs only.
        const auto& styled = std::get<StyledRun>(run);
        if (styled.onTap)
            styled.onTap();
    }
    // The full stop after "z" is not part of the address, and the masked link passes its target
    // instead of its label.
    EXPECT_EQ(tapped, (QStringList{"https://x.y/z", "https://m", "https://q"}));
    EXPECT_EQ(detected, (QStringList{"https://x.y/z", "https://q"}));
}

// With default options neither the link nor the spoiler has anything to call, so the handler stays
// empty. Code that handles taps has to test it before calling.
TEST(MarkupParser, WithoutCallbacksNothingIsTappable) {
    const Paragraph runs = parseMentionsAndLinks(QStringLiteral("https://a ||s||"), testPalette());
    for (const ParagraphRun& run : runs)
        EXPECT_FALSE(std::get<StyledRun>(run).onTap);
}

TEST(MarkupParser, HiddenSpoilerCannotBeReadAndTapsReveal) {
    int taps = 0;
    MarkupOptions options;
    options.onSpoilerTap = [&] { ++taps; };
    const MarkupPalette palette = testPalette();

    // Taken by value because the paragraph is a temporary; a reference into it would dangle after
    // this statement.
    const auto hidden =
        std::get<StyledRun>(parseMentionsAndLinks(QStringLiteral("||x||"), palette, options)[0]);
    // Text and background share one colour, which is what hides the spoiler. The text itself is
    // still in the run.
    EXPECT_EQ(hidden.style.color, palette.divider);
    EXPECT_EQ(hidden.style.backgroundColor, palette.divider);
    // Asserted before the call, since calling an empty std::function throws.
    ASSERT_TRUE(hidden.onTap);
    hidden.onTap();
    EXPECT_EQ(taps, 1);

    options.spoilersRevealed = true;
    const auto shown =
        std::get<StyledRun>(parseMentionsAndLinks(QStringLiteral("||x||"), palette, options)[0]);
    // Once revealed, the run has no text colour of its own but keeps its background. The tap
    // handler is gone although the callback is still set in the options.
    EXPECT_FALSE(shown.style.color);
    EXPECT_EQ(shown.style.backgroundColor, palette.divider);
    EXPECT_FALSE(shown.onTap);
}

TEST(MarkupParser, MentionColoursFollowRoleOrTheme) {
    MarkupOptions options;
    const QColor role(200, 40, 40);
    options.mentionNames = MentionNames({}, {{QStringLiteral("red team"), role}});

    const auto colored =
        std::get<StyledRun>(parseMentionsAndLinks(QStringLiteral("@Red Team"), testPalette(), options)[0]);
    // The role is listed in lower case, while the run keeps the capitals as they were typed.
    EXPECT_EQ(colored.text, QStringLiteral("@Red Team"));
    EXPECT_EQ(colored.style.fontWeight, 600);
    // darker(200) halves the brightness of the role colour for the text. The background keeps the
    // colour itself at alpha 77 of 255, about 30 percent.
    EXPECT_EQ(colored.style.color, role.darker(200));
    EXPECT_EQ(colored.style.backgroundColor, QColor(200, 40, 40, 77));

    const auto darkPlain =
        std::get<StyledRun>(parseMentionsAndLinks(QStringLiteral("@bob"), testPalette(false))[0]);
    EXPECT_EQ(darkPlain.style.color, QColor::fromRgba(0xFFC9CDFB));
    // fromRgba reads alpha first: 0x4D is 77, the same strength as behind a role mention. The
    // light theme uses the same colour at 0x26, which is 38, about 15 percent.
    EXPECT_EQ(darkPlain.style.backgroundColor, QColor::fromRgba(0x4D5865F2));
    const auto lightPlain =
        std::get<StyledRun>(parseMentionsAndLinks(QStringLiteral("@bob"), testPalette(true))[0]);
    EXPECT_EQ(lightPlain.style.color, QColor::fromRgba(0xFF3C45B8));
    EXPECT_EQ(lightPlain.style.backgroundColor, QColor::fromRgba(0x265865F2));
}

TEST(MarkupParser, CustomEmojiAndRollsAreEmbeddedData) {
    MarkupOptions options;
    options.customEmojiSize = 48;
    const Paragraph runs = parseMentionsAndLinks(QStringLiteral("<:blob:0123abcd>::roll:1d6-3:[1]:-2::"),
                                                 testPalette(), options);
    // Nothing separates the two tokens, so exactly two runs also means that no empty text run is
    // put between them.
    ASSERT_EQ(runs.size(), 2);
    const auto& emoji = std::get<EmbeddedRun>(runs[0]);
    ASSERT_EQ(emoji.kind(), EmbeddedRun::Kind::customEmoji);
    // The id comes first and the name second, the reverse of their order in the token. The token
    // has neither an "@" part nor a leading "a", hence the nullopt and the false; 48 is the size
    // from the options.
    EXPECT_EQ(*emoji.customEmoji(), (CustomEmojiEmbed{"0123abcd", "blob", std::nullopt, false, 48}));
    const auto& roll = std::get<EmbeddedRun>(runs[1]);
    ASSERT_EQ(roll.kind(), EmbeddedRun::Kind::rollChip);
    // One die showing 1 with a modifier of -3 gives -2. The breakdown shows the modifier, not the
    // total.
    EXPECT_EQ(roll.roll()->total, -2);
    EXPECT_EQ(roll.roll()->breakdown(), QStringLiteral("[1] -3"));
}

TEST(MarkupParser, UnpairedSurrogatesLeaveMarkupWorking) {
    QString text = QStringLiteral("x **b** ");
    // Half a surrogate pair is not a valid character, so it is appended as a single code unit. A
    // high half stands before the mention and a low half ends the text, and neither may shift the
    // ranges or stop the markup around it.
    text.append(QChar(0xD800));
    text.append(QStringLiteral(" @al "));
    text.append(QChar(0xDC00));
    const Paragraph runs = parseMentionsAndLinks(text, testPalette());
    EXPECT_EQ(checkSourceRanges(text, runs), QString());
    const QStringList described = describe(runs);
    EXPECT_TRUE(described.contains(QStringLiteral("bold:b")));
    EXPECT_TRUE(described.contains(QStringLiteral("mention:@al")));
    // The stray half is kept as text together with the space after the mention, not dropped or
    // replaced.
    EXPECT_EQ(std::get<StyledRun>(runs.back()).text, QStringLiteral(" ") + QChar(0xDC00));
}

} // namespace
