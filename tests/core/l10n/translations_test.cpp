/*
 * Tests the lookup functions, the process-wide current language and the English table.
 * setCurrentLanguage drives most of it: it decides which table tr, trOr and trArgs read first, the
 * date locale, the layout direction and the default QLocale, and it notifies languageChanges().
 * Tests that change the language use the TranslationsTest fixture, which restores English, since
 * others rely on English without setting it. The remaining tests check language detection and the
 * English texts directly.
 */
#include "core/l10n/translations.h"

#include "core/l10n/language_changes.h"
#include "core/l10n/device_language.h"
#include "core/l10n/translation_tables.h"
#include "core/utils/preferences.h"

#include <QGuiApplication>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace belmiq;
using namespace belmiq::l10n;

namespace {

class TranslationsTest : public ::testing::Test {
protected:
    ~TranslationsTest() override {
        setCurrentLanguage("en");
        // The destructor body runs before the members are destroyed, so the global instance is
        // cleared while preferences still exists.
        Preferences::setInstance(nullptr);
    }

    // Must stay above preferences, whose initializer takes a path from it. Destruction runs in
    // reverse, so the directory outlives the object that uses it.
    QTemporaryDir dir;
    Preferences preferences{dir.filePath("preferences.json")};
};

TEST_F(TranslationsTest, LooksUpTheCurrentLanguageThenEnglishThenTheKey) {
    setCurrentLanguage("pl");
    EXPECT_EQ(tr("cancel"), QString("Anuluj"));
    EXPECT_EQ(tr("no_such_key_anywhere"), QString("no_such_key_anywhere"));
    // The fallback is used only when no table has the key; "cancel" below ignores it.
    EXPECT_EQ(trOr("no_such_key_anywhere", "fallback"), QString("fallback"));
    EXPECT_EQ(trOr("cancel", "fallback"), QString("Anuluj"));
    EXPECT_EQ(trArgs("no_such_key_anywhere", {{"count", "2"}}), QString("no_such_key_anywhere"));
}

TEST(FindText, TakesTheFirstTableHoldingTheKey) {
    const TranslationTable polish{{"cancel", "Anuluj"}};
    const TranslationTable english{{"cancel", "Cancel"}, {"save", "Save"}};
    EXPECT_EQ(*findText("cancel", {&polish, &english}), QString("Anuluj"));
    EXPECT_EQ(*findText("save", {&polish, &english}), QString("Save"));
    // A null table is skipped, so a caller can pass the result of translationTable() for a
    // language that has none.
    EXPECT_EQ(*findText("save", {nullptr, &english}), QString("Save"));
    EXPECT_EQ(findText("missing", {&polish, &english}), nullptr);
}

TEST_F(TranslationsTest, KeysWithoutAnEnglishEntryShowAsTheKey) {
    for (const char* key : {"new", "popular", "relevant"}) {
        EXPECT_EQ(tr(key), QString(key));
        // tr alone cannot tell a missing entry from a text equal to its key. The empty fallback
        // shows that there is no entry; QString() compares equal to an empty string.
        EXPECT_EQ(trOr(key, ""), QString());
    }
}

TEST_F(TranslationsTest, EnglishPluralVariantsAndPlaceholders) {
    EXPECT_EQ(trArgs("members_count", {{"count", "1"}}), QString("1 member"));
    // 0 selects "other", for which English has no variant, so the base text "{count} members" is
    // filled.
    EXPECT_EQ(trArgs("members_count", {{"count", "0"}}), QString("0 members"));
    EXPECT_EQ(trArgs("members_count", {{"count", "2"}}), QString("2 members"));
    // "1.0" is not a whole number, so no form is chosen and the base text shows the value as
    // given.
    EXPECT_EQ(trArgs("members_count", {{"count", "1.0"}}), QString("1.0 members"));
    EXPECT_EQ(trArgs("voice_channel_and_x_more", {{"count", "4"}}), QString("and 4 more"));
}

TEST_F(TranslationsTest, AValueHoldingAPlaceholderIsNotExpandedAgain) {
    // The "{server}" that came in as the username stays as it is, while the template's own
    // {server} becomes "Guild".
    EXPECT_EQ(trArgs("welcome_overlay_text_help", {{"username", "{server}"}, {"server", "Guild"}}),
              QString("{server} is the new member's name, Guild the server's. Empty shows the name alone."));
    EXPECT_EQ(trArgs("server_name_pattern", {{"name", "{place}"}, {"place", "keep"}}), QString("{place}'s keep"));
}

TEST_F(TranslationsTest, AnUnknownStoredLanguageBehavesAsEnglish) {
    setCurrentLanguage("it");
    // The code is kept as set; only the lookups fall back to English.
    EXPECT_EQ(currentLanguage(), QString("it"));
    EXPECT_EQ(tr("today"), QString("Today"));
    EXPECT_EQ(getDateLocale(), QString("en_US"));
    // With no Italian table pluralKey leaves the key bare, and the lookup then finds the English
    // base text "{count} members", not the "one" variant.
    EXPECT_EQ(trArgs("members_count", {{"count", "1"}}), QString("1 members"));
}

TEST_F(TranslationsTest, DateLocalesOfTheNineLanguages) {
    // "zh" is the extra row: a language outside the nine gets the English date locale.
    const QList<std::pair<QString, QString>> expected{
        {"en", "en_US"}, {"pl", "pl_PL"}, {"de", "de_DE"}, {"ru", "ru_RU"}, {"es", "es_ES"},
        {"fr", "fr_FR"}, {"pt", "pt_BR"}, {"tr", "tr_TR"}, {"ar", "ar"},    {"zh", "en_US"},
    };
    for (const auto& [language, locale] : expected) {
        setCurrentLanguage(language);
        EXPECT_EQ(getDateLocale(), locale) << language.toStdString();
    }
}

TEST_F(TranslationsTest, LanguageChangesNotifiesOnlyOnAChange) {
    QSignalSpy spy(&languageChanges(), &LanguageChanges::changed);
    // Counts as a change because the fixture leaves English behind. Repeating "de" adds no signal,
    // so the two recorded ones are "de" and "fr".
    setCurrentLanguage("de");
    setCurrentLanguage("de");
    setCurrentLanguage("fr");
    ASSERT_EQ(spy.count(), 2);
    EXPECT_EQ(spy.at(0).at(0).toString(), QString("de"));
    EXPECT_EQ(spy.at(1).at(0).toString(), QString("fr"));
    EXPECT_EQ(languageChanges().value(), QString("fr"));
}

TEST_F(TranslationsTest, ArabicLaysOutRightToLeft) {
    setCurrentLanguage("ar");
    EXPECT_EQ(QGuiApplication::layoutDirection(), Qt::RightToLeft);
    // A default-constructed QLocale is the application's default locale, so this shows that the
    // language switch replaces it.
    EXPECT_EQ(QLocale().language(), QLocale::Arabic);
    setCurrentLanguage("de");
    EXPECT_EQ(QGuiApplication::layoutDirection(), Qt::LeftToRight);
    EXPECT_EQ(QLocale().language(), QLocale::German);
}

TEST_F(TranslationsTest, TheStoredLanguageWinsAndTheDetectedOneIsNotStored) {
    Preferences::setInstance(&preferences);
    preferences.setString("language", "ru");
    loadLanguagePreference();
    EXPECT_EQ(currentLanguage(), QString("ru"));

    // Without this the second load would read "ru" again and never reach detection.
    preferences.remove("language");
    loadLanguagePreference();
    // The result depends on the machine running the test, so it is compared with a fresh detection
    // instead of a fixed code.
    EXPECT_EQ(currentLanguage(), detectDeviceLanguage());
    // As nothing is written back, the next load detects again and can follow a changed device
    // language.
    EXPECT_FALSE(preferences.contains("language"));
}

// The list is in order of preference, and the region is dropped after either separator: "fr_CA"
// and "fr-CA" both give "fr". Entries without a translation are passed over, so "iw_IL" yields to
// "ru_RU". If none is left, or the list is empty, the answer is English.
TEST(DeviceLanguage, TakesTheFirstTranslatedLanguage) {
    EXPECT_EQ(detectDeviceLanguage({"fr_CA", "en_US"}), QString("fr"));
    EXPECT_EQ(detectDeviceLanguage({"fr-CA", "en-US"}), QString("fr"));
    EXPECT_EQ(detectDeviceLanguage({"zh_CN"}), QString("en"));
    EXPECT_EQ(detectDeviceLanguage({"iw_IL", "ru_RU"}), QString("ru"));
    EXPECT_EQ(detectDeviceLanguage({"pt-BR"}), QString("pt"));
    EXPECT_EQ(detectDeviceLanguage({"ar-EG", "de"}), QString("ar"));
    EXPECT_EQ(detectDeviceLanguage(QStringList{}), QString("en"));
}

// Exercises QLocale itself, so a change in how Qt maps these old codes shows up here.
TEST(DeviceLanguage, DeprecatedSubtagsAreReadAsTheirCurrentCodes) {
    EXPECT_EQ(QLocale::languageToCode(QLocale("iw_IL").language()), QString("he"));
    EXPECT_EQ(QLocale::languageToCode(QLocale("in_ID").language()), QString("id"));
}

// The English table is the reference: every key the views look up, its plural
// variants and the run-time families.
class EnglishTableTest : public ::testing::Test {
protected:
    const TranslationTable& english = *translationTable("en");
};

TEST_F(EnglishTableTest, KeysAreSnakeCaseAndVariantsFollowABaseKey) {
    // ".one" is the only suffix allowed in English, because the base key already reads for
    // "other".
    static const QRegularExpression shape(QStringLiteral(R"(^[a-z0-9_]+(\.one)?$)"));
    for (auto it = english.begin(); it != english.end(); ++it) {
        EXPECT_TRUE(shape.match(it.key()).hasMatch()) << it.key().toStdString();
        if (it.key().endsWith(QStringLiteral(".one"))) {
            // Cuts the four characters of ".one": "members_count.one" needs "members_count", which
            // serves the other counts.
            EXPECT_TRUE(english.contains(it.key().chopped(4))) << it.key().toStdString();
        }
    }
}

TEST_F(EnglishTableTest, TextsAreExact) {
    const QList<std::pair<QString, QString>> expected{
        {"today", "Today"},
        {"yesterday", "Yesterday"},
        {"deleted_user", "Deleted User"},
        {"dnd_hidden_roll", "🎲🔒 Hidden roll (to the DM)"},
        {"roll_too_large", "Dice too large (max 100d1000)"},
        {"username_invalid_chars", "Use 3-32 letters, numbers and . _ - only"},
        {"unsupported_image_format_named", "This image format cannot be sent ({format}). Convert it to JPEG or PNG first."},
        {"server_name_places",
         "cavern|tavern|keep|citadel|grove|lair|hollow|outpost|sanctum|crypt|stronghold|haven|spire|dungeon|hideout|watchtower"},
        {"server_name_pattern", "{name}'s {place}"},
        {"accept_and_continue", "Accept & continue"},
        {"appearance_mode_system", "Match device"},
        {"members_count", "{count} members"},
        {"members_count.one", "1 member"},
        {"weapon_kings_sword", "King's Sword"},
        {"you_suffix", "(You)"},
        {"delete_category_confirm",
         "Are you sure you want to delete the category \"{name}\"?\n\nChannels in it will be moved to the top."},
        {"switch_voice_confirm",
         "You are currently connected to \"{current}\". Do you want to disconnect and join \"{target}\"?"},
        {"rivovur_host_hint", "voice.example.com"},
    };
    // value() gives an empty string for an absent key, so a removed key fails here as well as a
    // reworded text.
    for (const auto& [key, text] : expected)
        EXPECT_EQ(english.value(key), text) << key.toStdString();
}

// A missing key would not stop the build; tr would show the key itself to the user.
TEST_F(EnglishTableTest, TheRunTimeFamiliesAreComplete) {
    for (const char* key : {"appearance_mode_dark", "appearance_mode_light", "appearance_mode_system",
                            "theme_preset_pink", "theme_preset_black", "theme_preset_blue", "theme_preset_green",
                            "theme_preset_gold", "welcome_overlay_align_center", "welcome_color_gold"})
        EXPECT_TRUE(english.contains(key)) << key;
}

TEST(TranslationTables, OnlyTheTranslatedLanguagesHaveTables) {
    EXPECT_NE(translationTable("en"), nullptr);
    // An unknown code gives null, not the English table, so callers must check before
    // dereferencing.
    EXPECT_EQ(translationTable("xx"), nullptr);
}

} // namespace
