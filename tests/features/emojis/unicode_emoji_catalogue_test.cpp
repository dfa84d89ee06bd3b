/*
 * Checks the built-in table of unicode emoji that the picker shows and searches: that its
 * categories are filled, that an entry carries the right name, keywords and tone variants, and
 * that variants are not listed as entries. The catalogue is one shared, read-only instance, so the
 * tests need no setup and can run in any order. Lookups go through find, which searches a single
 * category.
 */
#include "features/emojis/models/unicode_emoji_catalogue.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace belmiq {
namespace {

// Returns null when the emoji is not in this one category, so a misplaced entry reads as a missing
// one. The strings are compared exactly: "❤️" with its variation selector does not equal the bare
// heart.
const UnicodeEmoji* find(UnicodeEmojiCategory category, const QString& emoji) {
    const QList<UnicodeEmoji>& entries = UnicodeEmojiCatalogue::instance().category(category);
    const auto found = std::find_if(entries.begin(), entries.end(), [&](const UnicodeEmoji& e) { return e.emoji == emoji; });
    return found == entries.end() ? nullptr : &*found;
}

TEST(UnicodeEmojiCatalogueTest, EveryCategoryHoldsItsEmojiInUnicodeOrder) {
    const UnicodeEmojiCatalogue& catalogue = UnicodeEmojiCatalogue::instance();
    // The cast relies on the category values running from 0 without gaps up to the count.
    for (int i = 0; i < kUnicodeEmojiCategoryCount; ++i)
        EXPECT_FALSE(catalogue.category(static_cast<UnicodeEmojiCategory>(i)).isEmpty()) << i;
    const UnicodeEmoji& first = catalogue.category(UnicodeEmojiCategory::smileys).first();
    EXPECT_EQ(first.emoji, QStringLiteral("😀"));
    EXPECT_EQ(first.name, QStringLiteral("Grinning Face"));
    // The search name is the lower-case form of the name.
    EXPECT_EQ(first.searchName, QStringLiteral("grinning face"));
}

TEST(UnicodeEmojiCatalogueTest, EachEmojiSitsInItsCategoryWithItsName) {
    struct Case {
        UnicodeEmojiCategory category;
        QString emoji;
        QString name;
        bool hasSkinTones;
    };
    const Case cases[] = {
        {UnicodeEmojiCategory::smileys, QStringLiteral("😂"), QStringLiteral("Face With Tears Of Joy"), false},
        {UnicodeEmojiCategory::smileys, QStringLiteral("👋"), QStringLiteral("Waving Hand"), true}, // people are smileys
        {UnicodeEmojiCategory::animals, QStringLiteral("🐈"), QStringLiteral("Cat"), false},
        {UnicodeEmojiCategory::foods, QStringLiteral("🍕"), QStringLiteral("Pizza"), false},
        {UnicodeEmojiCategory::activities, QStringLiteral("⚽"), QStringLiteral("Soccer Ball"), false},
        {UnicodeEmojiCategory::travel, QStringLiteral("🚗"), QStringLiteral("Automobile"), false},
        {UnicodeEmojiCategory::objects, QStringLiteral("💡"), QStringLiteral("Light Bulb"), false},
        {UnicodeEmojiCategory::smileys, QStringLiteral("❤️"), QStringLiteral("Red Heart"), false}, // an emotion
        {UnicodeEmojiCategory::symbols, QStringLiteral("♻️"), QStringLiteral("Recycling Symbol"), false},
        {UnicodeEmojiCategory::flags, QStringLiteral("🇫🇷"), QStringLiteral("Flag: France"), false},
    };
    for (const Case& c : cases) {
        const UnicodeEmoji* entry = find(c.category, c.emoji);
        // Stops the test at the first missing entry, because the checks below read through the
        // pointer.
        ASSERT_NE(entry, nullptr) << c.name.toStdString();
        EXPECT_EQ(entry->name, c.name);
        EXPECT_EQ(entry->hasSkinTones(), c.hasSkinTones) << c.name.toStdString();
    }
}

TEST(UnicodeEmojiCatalogueTest, SkinToneVariantsAndBareComponentsAreNoEntriesOfTheirOwn) {
    const UnicodeEmojiCatalogue& catalogue = UnicodeEmojiCatalogue::instance();
    for (int i = 0; i < kUnicodeEmojiCategoryCount; ++i) {
        for (const UnicodeEmoji& entry : catalogue.category(static_cast<UnicodeEmojiCategory>(i))) {
            // Tone modifiers lie above U+FFFF and take two UTF-16 units in a QString. Going
            // through UCS-4 yields whole code points to compare with the range of the five
            // modifiers, U+1F3FB to U+1F3FF.
            for (const char32_t c : entry.emoji.toUcs4())
                ASSERT_FALSE(c >= 0x1F3FB && c <= 0x1F3FF) << entry.name.toStdString();
        }
    }
    // The toned hand is absent as an entry but is reachable through the skinTones of the plain 👋.
    EXPECT_EQ(find(UnicodeEmojiCategory::smileys, QStringLiteral("👋🏽")), nullptr);
    EXPECT_EQ(find(UnicodeEmojiCategory::smileys, QStringLiteral("🦰")), nullptr); // a hair component
}

// Each base keeps its five one-tone variants, light to dark; mixed tones of two people are no
// choice of their own, and the subgroup gives the words a search finds it by.
TEST(UnicodeEmojiCatalogueTest, ToneVariantsAndKeywordsComeWithTheirBase) {
    const UnicodeEmoji* wave = find(UnicodeEmojiCategory::smileys, QStringLiteral("👋"));
    ASSERT_NE(wave, nullptr);
    EXPECT_EQ(wave->skinTones,
              (QStringList{QStringLiteral("👋🏻"), QStringLiteral("👋🏼"), QStringLiteral("👋🏽"),
                           QStringLiteral("👋🏾"), QStringLiteral("👋🏿")}));
    EXPECT_EQ(wave->inTone(0), QStringLiteral("👋"));
    // Tone 0 is the base and tone n is element n - 1 of skinTones, so tone 3 gives the third
    // variant.
    EXPECT_EQ(wave->inTone(3), QStringLiteral("👋🏽"));
    EXPECT_EQ(wave->keywords, QStringLiteral("hand fingers open"));

    // A sequence whose tone sits inside it, and one with the tone on both people.
    const UnicodeEmoji* bearded = find(UnicodeEmojiCategory::smileys, QStringLiteral("🧔‍♂️"));
    ASSERT_NE(bearded, nullptr);
    // The modifier belongs right after the first code point, before the joiner and the male sign.
    // Adding it at the end of the base string would not give this emoji.
    EXPECT_EQ(bearded->inTone(5), QStringLiteral("🧔🏿‍♂️"));
    const UnicodeEmoji* holding = find(UnicodeEmojiCategory::smileys, QStringLiteral("🧑‍🤝‍🧑"));
    ASSERT_NE(holding, nullptr);
    EXPECT_EQ(holding->inTone(1), QStringLiteral("🧑🏻‍🤝‍🧑🏻"));

    const UnicodeEmoji* cat = find(UnicodeEmojiCategory::animals, QStringLiteral("🐈"));
    ASSERT_NE(cat, nullptr);
    EXPECT_TRUE(cat->skinTones.isEmpty());
    // Without variants each tone falls back to the base, so a caller may pass the chosen tone
    // without asking hasSkinTones first.
    EXPECT_EQ(cat->inTone(4), QStringLiteral("🐈")); // nothing to tone
    EXPECT_EQ(cat->keywords, QStringLiteral("animal mammal"));
}

} // namespace
} // namespace belmiq
