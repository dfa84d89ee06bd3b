/*
 * Checks the list of recently picked emojis through `record` and `read`, with a preferences file
 * in a temporary folder created anew for each test.
 */
#include "core/utils/preferences.h"
#include "features/emojis/services/emoji_most_used.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace belmiq {
namespace {

class EmojiMostUsedTest : public ::testing::Test {
protected:
    // Must stay declared before `preferences`, whose initializer asks it for the path.
    QTemporaryDir folder;
    Preferences preferences{folder.filePath(QStringLiteral("preferences.json"))};
};

TEST_F(EmojiMostUsedTest, ThePickedEmojiMovesToTheFrontOnce) {
    EXPECT_TRUE(emoji_most_used::read(preferences).isEmpty());
    // The second 😀 moves the existing entry to the front instead of adding another, so four picks
    // leave three entries.
    for (const char* emoji : {"😀", "🍕", "<:cat:aaaa0001>", "😀"})
        emoji_most_used::record(preferences, QString::fromUtf8(emoji));
    EXPECT_EQ(emoji_most_used::read(preferences), (QStringList{"😀", "<:cat:aaaa0001>", "🍕"}));
    EXPECT_EQ(preferences.getStringList(QStringLiteral("emoji_picker_mru")), emoji_most_used::read(preferences));
}

TEST_F(EmojiMostUsedTest, TheThirtyThirdDistinctPickDropsTheOldest) {
    // Picks "0" to "32": the limit is 32, so "0" falls out and "1" becomes the oldest.
    for (int i = 0; i < 33; ++i)
        emoji_most_used::record(preferences, QString::number(i));
    const QStringList kept = emoji_most_used::read(preferences);
    ASSERT_EQ(kept.size(), emoji_most_used::kLimit);
    EXPECT_EQ(kept.first(), QStringLiteral("32"));
    EXPECT_EQ(kept.last(), QStringLiteral("1"));
}

TEST_F(EmojiMostUsedTest, AStoredValueOfAnotherTypeReadsAsEmpty) {
    preferences.setString(QStringLiteral("emoji_picker_mru"), QStringLiteral("😀"));
    EXPECT_TRUE(emoji_most_used::read(preferences).isEmpty());
    // Recording replaces the unusable value with a proper list.
    emoji_most_used::record(preferences, QStringLiteral("🍕"));
    EXPECT_EQ(emoji_most_used::read(preferences), QStringList{QStringLiteral("🍕")});
}

} // namespace
} // namespace belmiq
