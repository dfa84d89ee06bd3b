/*
 * Checks what the message composer derives from its text and the caret: the slash command or emoji
 * name being typed, the rows offered for an emoji name, and whether the formatting strip shows.
 * Most cases are strings with "^" at the caret, which atCaret splits into plain text and position.
 */
#include "features/chat/utils/composer_queries.h"

#include <gtest/gtest.h>

using namespace belmiq;
using namespace belmiq::composer_queries;

namespace {

// The caret is where "^" stands; the mark is not part of the text.
std::pair<QString, int> atCaret(const char* marked) {
    // The position is counted in QString's UTF-16 units after decoding, not in bytes, so "é"
    // counts as one. Each marked text needs a "^", since without one the caret would be -1.
    QString text = QString::fromUtf8(marked);
    const int caret = int(text.indexOf(u'^'));
    text.remove(caret, 1);
    return {text, caret};
}

TEST(ComposerQueriesTest, TheSlashQueryIsTheCommandBeforeTheCaret) {
    // An empty query and no query differ: "/" alone gives an empty one, while std::nullopt means
    // that no command is being typed. Text after the caret is ignored, so "/ro^ll" gives "ro".
    const std::pair<const char*, std::optional<QString>> cases[] = {
        {"/^", QString()},
        {"/ro^", QStringLiteral("ro")},
        {"/ro^ll", QStringLiteral("ro")},
        {"/roll ^", std::nullopt},
        {"^/roll", std::nullopt},
        {"a/ro^", std::nullopt},
        {"/Ro^", QStringLiteral("Ro")}, // lower-cased by the list, not here
    };
    for (const auto& [marked, query] : cases) {
        const auto [text, caret] = atCaret(marked);
        EXPECT_EQ(slashQuery(text, caret), query) << marked;
    }
}

TEST(ComposerQueriesTest, TheEmojiQueryNeedsAColonAndTwoCharacters) {
    // Unlike the slash query, this one comes back in lower case, so ":Joy" gives "joy". The colon
    // may follow a letter, as in "x:thumbs-up_2".
    const std::pair<const char*, std::optional<QString>> cases[] = {
        {"hi :sm^", QStringLiteral("sm")}, {":Joy^", QStringLiteral("joy")},
        {":+1^", QStringLiteral("+1")},    {"x:thumbs-up_2^", QStringLiteral("thumbs-up_2")},
        {"hi :s^", std::nullopt},          {"hi :sm ^", std::nullopt},
        {":sm^ile", QStringLiteral("sm")}, {"no colon^", std::nullopt},
        {":é t^", std::nullopt},
    };
    for (const auto& [marked, query] : cases) {
        const auto [text, caret] = atCaret(marked);
        EXPECT_EQ(emojiQuery(text, caret), query) << marked;
    }
}

CustomEmoji customEmoji(const char* id, const char* name) {
    CustomEmoji emoji;
    emoji.id = QString::fromLatin1(id);
    emoji.name = QString::fromLatin1(name);
    return emoji;
}

TEST(ComposerQueriesTest, EmojiRowsPutCustomEmojiFirstAndNamesThatStartWithTheQueryFirst) {
    const QList<CustomEmoji> custom = {customEmoji("aaaa0001", "party_smile"),
                                       customEmoji("aaaa0002", "smile_big"),
                                       customEmoji("aaaa0003", "frown")};
    const QList<EmojiRow> rows = emojiRows(custom, QStringLiteral("smile"));
    // Two custom names match and "frown" does not; standard names fill the rest up to the limit.
    ASSERT_EQ(rows.size(), kMaxEmojiRows);
    // "smile_big" starts with the query, so it passes "party_smile", which comes earlier in the
    // list but only contains it.
    EXPECT_EQ(rows[0].name, "smile_big");
    EXPECT_EQ(rows[0].value, custom[1].toToken());
    EXPECT_TRUE(rows[0].isCustom());
    EXPECT_EQ(rows[1].name, "party_smile");
    EXPECT_EQ(rows[2],
              (EmojiRow{"smiley", QStringLiteral("\U0001F603")})); // then standard names, table order
    EXPECT_FALSE(rows[2].isCustom());
    // Standard names holding the query but not starting with it come after those that do.
    const QList<EmojiRow> grins = emojiRows({}, QStringLiteral("grin"));
    ASSERT_GE(grins.size(), 2);
    // Both names start with "grin", so the exact match gets no preference and the table order
    // stands.
    EXPECT_EQ(grins[0].name, "grinning");
    EXPECT_EQ(grins[1].name, "grin");
    EXPECT_TRUE(emojiRows(custom, QStringLiteral("zzzz")).isEmpty());
}

TEST(ComposerQueriesTest, TheFormattingStripShowsJustAfterASpanClosesOrAFenceOpens) {
    // The markers need content on a single line: "****" is empty and "**bo\nld**" spans a break,
    // so neither counts. A fence counts when it opens, not when it closes, and the caret has to
    // stand right behind it.
    const std::pair<const char*, bool> cases[] = {
        {"**bold**^", true}, {"**bold**x^", false},  {"a ~~gone~~^", true},      {"||secret||^ more", true},
        {"**^", false},      {"****^", false},       {"**bo\nld**^", false},     {"```^", true},
        {"see ```^", true},  {"```code```^", false}, {"```^\nlater ```", false}, {"plain^", false},
    };
    for (const auto& [marked, shown] : cases) {
        const auto [text, caret] = atCaret(marked);
        EXPECT_EQ(formattingHintWanted(text, caret), shown) << marked;
    }
}

} // namespace
