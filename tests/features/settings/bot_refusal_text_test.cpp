/*
 * Checks how a server's refusal to create or install a bot becomes a translated text. For
 * creation, each table row is made into an ApiException, createRefusal reduces it to a key with an
 * optional limit, and botRefusalText fills the text in, falling back on the number of bots listed.
 * For installation the server's code maps straight to a key, and each supported language must have
 * a text for the keys in use.
 */
#include "core/api/api_exception.h"
#include "core/l10n/translation_tables.h"
#include "core/l10n/translations.h"
#include "core/services/bot_service.h"
#include "features/settings/models/bot_refusal_text.h"
#include "tests/support/case_name.h"

#include <gtest/gtest.h>

using namespace belmiq;

namespace {

// The error and the code are separate because either may name the refusal: too_many_bots is
// recognised as a code and, when there is no code, as the error itself.
struct RefusalCase {
    std::string name;
    int status;
    QString error;
    std::optional<QString> code;
    Json body;
    QString key;
    QString limit; // what stands for "{limit}"; empty when the text has none
};

class BotCreateRefusals : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(BotCreateRefusals, EachRefusalShowsItsTranslatedText) {
    const RefusalCase& c = GetParam();
    // Both sides of the comparison below are translated through the current language, so it is
    // fixed first.
    l10n::setCurrentLanguage(QStringLiteral("en"));
    const BotRefusal refusal =
        BotService::createRefusal(ApiException(c.status, c.error, c.code, std::nullopt, c.body));
    EXPECT_EQ(refusal.key, c.key);
    // Three bots are listed: the count stands in when the server named no limit.
    const QString text = botRefusalText(refusal, 3);
    EXPECT_NE(text, c.key) << "every refusal has its text in the table";
    EXPECT_FALSE(text.contains("{limit}"));
    if (!c.limit.isEmpty()) {
        EXPECT_EQ(text, l10n::tr(c.key).replace("{limit}", c.limit));
    }
    EXPECT_FALSE(text.contains(c.error)) << "the server's own words never show";
}

// The first three rows pin where the limit comes from: 5 in the body wins over the 3 listed bots,
// an empty body gives 3, and 2.9 is cut to 2, not rounded up. The last row has a code without a
// text of its own and gets the general one.
INSTANTIATE_TEST_SUITE_P(
    Table, BotCreateRefusals,
    ::testing::Values(RefusalCase{"too many with the servers limit", 403, "too many bots",
                                  QStringLiteral("too_many_bots"), Json{{"limit", 5}}, "bot_limit_reached",
                                  "5"},
                      RefusalCase{"too many without a limit counts the listed bots", 403, "too many bots",
                                  QStringLiteral("too_many_bots"), Json::object(), "bot_limit_reached", "3"},
                      RefusalCase{"too many named in the error", 403, "too_many_bots", std::nullopt,
                                  Json{{"limit", 2.9}}, "bot_limit_reached", "2"},
                      RefusalCase{"a rejected draft", 400, "name is required", QStringLiteral("invalid_name"),
                                  Json::object(), "bot_create_rejected", ""},
                      RefusalCase{"anything else", 403, "guests cannot make bots",
                                  QStringLiteral("guest_account"), Json::object(), "action_failed", ""}),
    belmiq::testing::NamedCase{});

// The texts are read from each language's own table, so a missing entry is reported with its
// language and key.
TEST(BotInstallRefusals, KeysAndTheirTextsInEveryLanguage) {
    EXPECT_EQ(BotService::installRefusalKey("bot_is_private"), "bot_install_private");
    EXPECT_EQ(BotService::installRefusalKey("bots_not_enabled"), "bot_install_not_enabled");
    EXPECT_EQ(BotService::installRefusalKey("network"), "action_failed");
    for (const QString& language : l10n::supportedLanguages()) {
        const l10n::TranslationTable* table = l10n::translationTable(language);
        ASSERT_NE(table, nullptr) << language.toStdString();
        for (const char* key : {"bot_install_private", "bot_install_not_enabled", "bot_permission_unknown",
                                "bot_limit_reached", "bot_create_rejected"})
            EXPECT_FALSE(table->value(QString::fromLatin1(key)).isEmpty())
                << language.toStdString() << " " << key;
    }
}

} // namespace
