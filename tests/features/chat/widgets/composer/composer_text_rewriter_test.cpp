/*
 * Drives the rewriting of short names such as ":joy:" and of emoticons such as ":)" into emoji at
 * the caret. The parameterised cases call composer_rewrite::whileTyping directly with a text and a
 * caret index, both unpacked from one string with a "|" in it. The two fixture tests then send
 * keys and a paste to the composer's field, to see that the rewritten text and the new caret reach
 * it. A separate test pins the emoji table that the short names are looked up in.
 */
#include "features/chat/widgets/composer/composer_text_rewriter.h"
#include "features/emojis/models/standard_emoji.h"
#include "tests/features/chat/widgets/composer/composer_fixture.h"
#include "tests/support/case_name.h"

#include <QApplication>
#include <QClipboard>
#include <QTest>

using namespace belmiq;
using belmiq::testing::ComposerTest;

namespace {

// One code point but two UTF-16 units, so a rewrite shifts the caret by units: "so :joy: |" has it
// at 9, and "so " + kJoy + " |" at 6.
const QString kJoy = QStringLiteral("\U0001F602");
const QString kSmile = QStringLiteral("\U0001F60A");

struct RewriteCase {
    const char* name;
    QString before; // "|" marks the caret
    // Holds its own "|", so a case that rewrites is never empty and the empty string is free to
    // mean std::nullopt.
    QString after;  // the same after the pass; empty when the text stays
};

class ComposerRewrite : public ::testing::TestWithParam<RewriteCase> {};

TEST_P(ComposerRewrite, RewritesOnlyWhatStandsBeforeTheCaret) {
    const RewriteCase& c = GetParam();
    QString text = c.before;
    // Read before the marker is removed, so the index is the caret's place in the bare text. A
    // case needs its marker in before, and also in after when that is set.
    const int caret = int(text.indexOf(QLatin1Char('|')));
    text.remove(caret, 1);
    const std::optional<RewrittenText> result = composer_rewrite::whileTyping(text, caret);
    if (c.after.isEmpty()) {
        EXPECT_EQ(result, std::nullopt);
        return;
    }
    ASSERT_TRUE(result.has_value());
    QString expected = c.after;
    const int expectedCaret = int(expected.indexOf(QLatin1Char('|')));
    expected.remove(expectedCaret, 1);
    EXPECT_EQ(result->text, expected);
    EXPECT_EQ(result->caret, expectedCaret);
}

// A short name may follow a letter directly, as in "a:joy:\n|b", and a space, tab or line break
// may end it. The white space must already stand before the caret, so ":joy:|" with a space behind
// the caret stays as it is.
INSTANTIATE_TEST_SUITE_P(
    ShortNames, ComposerRewrite,
    ::testing::Values(RewriteCase{"a short name and a space", "so :joy: |", "so " + kJoy + " |"},
                      RewriteCase{"capitals name the same emoji", ":JOY: |", kJoy + " |"},
                      RewriteCase{"the white space is kept", "a:joy:\n|b", "a" + kJoy + "\n|b"},
                      RewriteCase{"a tab also ends a short name", ":joy:\t|", kJoy + "\t|"},
                      RewriteCase{"signs in a name", ":+1: |", QStringLiteral("\U0001F44D |")},
                      RewriteCase{"an emoji with its selector", ":heart: |", QStringLiteral("\u2764\uFE0F |")},
                      RewriteCase{"no white space yet", ":joy:|", ""},
                      RewriteCase{"not a standard name", ":joyful_thing: |", ""},
                      RewriteCase{"a one-letter name", ":v: |", ""},
                      RewriteCase{"only the text before the caret", ":joy:| ", ""},
                      RewriteCase{"the caret at the start", "|:joy: ", ""}),
    belmiq::testing::NamedCase());

// Emoticons are stricter than short names: they need the start, a space or a line break before
// them, and a tab does not end them. For ">:( |" the three-character match wins over the ":("
// inside it; when that longer one is glued, as in "x>:( |", nothing is rewritten.
INSTANTIATE_TEST_SUITE_P(
    Emoticons, ComposerRewrite,
    ::testing::Values(RewriteCase{"at the start", ":) |", kSmile + " |"},
                      RewriteCase{"after a space", "ok :) |", "ok " + kSmile + " |"},
                      RewriteCase{"after a line break, ended by one", "ok\n:)\n|", "ok\n" + kSmile + "\n|"},
                      RewriteCase{"glued to a letter", "ok:) |", ""},
                      RewriteCase{"ended by a tab", ":)\t|", ""},
                      RewriteCase{"the heart carries its selector", "<3 |", QStringLiteral("\u2764\uFE0F |")},
                      RewriteCase{"the longest emoticon wins", ">:( |", QStringLiteral("\U0001F620 |")},
                      RewriteCase{"a glued emoticon stays though a shorter one is in it", "x>:( |", ""},
                      RewriteCase{"three characters after a space", "a 3:) |", QStringLiteral("a \U0001F608 |")},
                      RewriteCase{"three characters glued to a letter", "a3:) |", ""},
                      RewriteCase{"case matters", "xd |", ""},
                      RewriteCase{"too short for an emoticon", "o |", ""},
                      RewriteCase{"text after the caret stays", ";) |tail", QStringLiteral("\U0001F609 |tail")}),
    belmiq::testing::NamedCase());

// Pins the table's size and both ends, so an added, lost or moved entry at either end shows up
// here.
TEST(StandardEmojiTable, KeepsItsOrderAndNames) {
    const QList<StandardEmoji>& table = standardEmojis();
    EXPECT_EQ(table.size(), 299);
    EXPECT_EQ(table.first().name, "grinning");
    EXPECT_EQ(table.last().name, "checkered_flag");
    EXPECT_EQ(standardEmojiFor(u"satisfied"), standardEmojiFor(u"laughing"));
    // The lookup is case-sensitive, while ":JOY: |" above does rewrite, so the folding has to
    // happen before this call.
    EXPECT_EQ(standardEmojiFor(u"JOY"), std::nullopt) << "the caller folds the case";
}

TEST_F(ComposerTest, TypingRewritesAndLeavesTheCaretAfterTheSpace) {
    QTest::keyClicks(field(), QStringLiteral("hi :joy: there :) "));
    EXPECT_EQ(field()->text(), "hi " + kJoy + " there " + kSmile + " ");
    EXPECT_EQ(field()->caret(), field()->text().size());
    QTest::keyClicks(field(), QStringLiteral("x"));
    EXPECT_EQ(field()->text(), "hi " + kJoy + " there " + kSmile + " x");
}

// A paste gets one pass at the final caret, so the leading ":)" stays although it would qualify if
// typed. The trailing space in the clipboard text is what ends ":(".
TEST_F(ComposerTest, PastingRewritesOnlyTheEmoticonAtTheCaret) {
    QApplication::clipboard()->setText(QStringLiteral(":) middle :( "));
    QTest::keyClick(field(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(field()->text(), QStringLiteral(":) middle \U0001F61E "));
}

} // namespace
