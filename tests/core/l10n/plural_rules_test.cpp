/*
 * Covers the two steps from a count to a translation key. pluralForm maps a language and an
 * integer to a form name; pluralKey reads the count from the arguments and returns the key of the
 * variant, or the base key if the table has none. The key cases share kTable whatever their
 * language, so differences between their results come from the language's rule and the arguments
 * alone. Two single tests cover a null table and a sparse one.
 */
#include "core/l10n/plural_rules.h"
#include "tests/support/case_name.h"

#include <gtest/gtest.h>

using namespace belmiq::l10n;

namespace {

struct FormCase {
    const char* language;
    qint64 n;
    const char* form;
};

class PluralFormTest : public ::testing::TestWithParam<FormCase> {};

TEST_P(PluralFormTest, SelectsTheLanguagesForm) {
    const FormCase& c = GetParam();
    EXPECT_EQ(pluralForm(QString::fromLatin1(c.language), c.n).toStdString(), c.form)
        << c.language << " " << c.n;
}

// Russian and Polish look at the last digits: 21 ends in 1 and is "one", while 111 ends in 11 and
// is "many". Arabic uses the remainder by 100: 105 leaves 5, "few"; 111 leaves 11, "many"; 100 to
// 102 leave 0 to 2, "other". A negative count is not treated as its absolute value: Russian 21 is
// "one", but -21 is "many".
INSTANTIATE_TEST_SUITE_P(
    Rules, PluralFormTest,
    ::testing::Values(
        // one/other languages, and any code without a rule of its own
        FormCase{"en", 1, "one"}, FormCase{"en", 0, "other"}, FormCase{"en", 2, "other"},
        FormCase{"en", -1, "other"}, FormCase{"de", 1, "one"}, FormCase{"de", 2, "other"},
        FormCase{"fr", 0, "other"}, FormCase{"tr", 1, "one"}, FormCase{"it", 1, "one"},
        // Russian, and Polish with the same rule in full
        FormCase{"ru", 1, "one"}, FormCase{"ru", 21, "one"}, FormCase{"ru", 101, "one"},
        FormCase{"ru", 11, "many"}, FormCase{"ru", 22, "few"}, FormCase{"ru", 4, "few"},
        FormCase{"ru", 12, "many"}, FormCase{"ru", 14, "many"}, FormCase{"ru", 25, "many"},
        FormCase{"ru", 111, "many"}, FormCase{"ru", 0, "many"}, FormCase{"ru", -1, "many"},
        FormCase{"ru", -21, "many"}, FormCase{"pl", 21, "one"}, FormCase{"pl", 31, "one"},
        FormCase{"pl", 22, "few"}, FormCase{"pl", 112, "many"}, FormCase{"pl", 5, "many"},
        // Arabic
        FormCase{"ar", 0, "zero"}, FormCase{"ar", 1, "one"}, FormCase{"ar", 2, "two"},
        FormCase{"ar", 3, "few"}, FormCase{"ar", 10, "few"}, FormCase{"ar", 105, "few"},
        FormCase{"ar", 11, "many"}, FormCase{"ar", 99, "many"}, FormCase{"ar", 111, "many"},
        FormCase{"ar", 100, "other"}, FormCase{"ar", 101, "other"}, FormCase{"ar", 102, "other"},
        FormCase{"ar", -1, "many"}),
    [](const auto& info) {
        const FormCase& c = info.param;
        // GoogleTest accepts only letters, digits and underscores in a parameter name, so the sign
        // is spelled out: -21 becomes "minus 21".
        const std::string n = c.n < 0 ? "minus " + std::to_string(-c.n) : std::to_string(c.n);
        return belmiq::testing::caseName(std::string(c.language) + " " + n + " " + c.form);
    });

// A table with every variant the tables can carry ("many" never exists).
const TranslationTable kTable{
    {"members_count", "{count} members"},       {"members_count.zero", "zero"},
    {"members_count.one", "one"},               {"members_count.two", "two"},
    {"members_count.few", "few"},               {"members_count.other", "other"},
};

struct PluralKeyCase {
    const char* language;
    // Arguments are text, as callers pass them, so these cases also cover how the count is parsed.
    TrArgs args;
    const char* key;
};

class PluralKeyTest : public ::testing::TestWithParam<PluralKeyCase> {};

TEST_P(PluralKeyTest, PicksTheVariantTheTableHolds) {
    const PluralKeyCase& c = GetParam();
    EXPECT_EQ(pluralKey("members_count", c.args, QString::fromLatin1(c.language), &kTable).toStdString(), c.key);
}

// Counts that select "many", such as 12 in Russian, expect the plain key because kTable has no
// such variant. Only whole numbers count: "3.0" and "1,000" leave the key alone. A "count" that is
// present but unreadable also blocks "n", so "three" beside n = 1 still gives the base key.
INSTANTIATE_TEST_SUITE_P(
    Keys, PluralKeyTest,
    ::testing::Values(PluralKeyCase{"pl", {{"count", "21"}}, "members_count.one"},
                      PluralKeyCase{"ru", {{"count", "21"}}, "members_count.one"},
                      PluralKeyCase{"pl", {{"count", "22"}}, "members_count.few"},
                      PluralKeyCase{"ru", {{"count", "12"}}, "members_count"},
                      PluralKeyCase{"pl", {{"count", "25"}}, "members_count"},
                      PluralKeyCase{"ru", {{"count", "111"}}, "members_count"},
                      PluralKeyCase{"ar", {{"count", "0"}}, "members_count.zero"},
                      PluralKeyCase{"ar", {{"count", "2"}}, "members_count.two"},
                      PluralKeyCase{"ar", {{"count", "105"}}, "members_count.few"},
                      PluralKeyCase{"ar", {{"count", "111"}}, "members_count"},
                      PluralKeyCase{"ar", {{"count", "100"}}, "members_count.other"},
                      PluralKeyCase{"en", {{"count", "1"}}, "members_count.one"},
                      PluralKeyCase{"en", {{"count", "0"}}, "members_count.other"},
                      PluralKeyCase{"de", {{"count", "2"}}, "members_count.other"},
                      PluralKeyCase{"ru", {{"count", "-1"}}, "members_count"},
                      // "n" counts when "count" is absent; "count" wins when both are given
                      PluralKeyCase{"en", {{"n", "1"}}, "members_count.one"},
                      PluralKeyCase{"en", {{"n", "1"}, {"count", "5"}}, "members_count.other"},
                      // no usable count: the base key
                      PluralKeyCase{"en", {{"count", "three"}}, "members_count"},
                      PluralKeyCase{"en", {{"count", "3.0"}}, "members_count"},
                      PluralKeyCase{"en", {{"count", "1,000"}}, "members_count"},
                      PluralKeyCase{"en", {{"count", "three"}, {"n", "1"}}, "members_count"},
                      PluralKeyCase{"en", {{"name", "1"}}, "members_count"},
                      PluralKeyCase{"en", {}, "members_count"}),
    [](const auto& info) {
        // The arguments go into the name because language and key alone repeat: two Polish cases,
        // 22 aside, and several English ones expect the same "members_count".
        std::string values;
        for (const auto& [name, value] : info.param.args)
            values += " " + name.toStdString() + " " + value.toStdString();
        return belmiq::testing::caseName(info.param.language + values + " " + info.param.key);
    });

// A null table is valid input. Polish 1 selects "one", yet the key comes back without a suffix
// because no table can confirm the variant.
TEST(PluralKey, WithoutATableForTheLanguageTheKeyStays) {
    EXPECT_EQ(pluralKey("members_count", {{"count", "1"}}, "pl", nullptr), QString("members_count"));
}

TEST(PluralKey, AFormMissingFromTheTableFallsBackToTheBaseKey) {
    const TranslationTable onlyOne{{"members_count", "{count} members"}, {"members_count.one", "1 member"}};
    // In English 2 selects "other", and this table has no "members_count.other", so the base text
    // serves it. 1 finds its own variant.
    EXPECT_EQ(pluralKey("members_count", {{"count", "2"}}, "en", &onlyOne), QString("members_count"));
    EXPECT_EQ(pluralKey("members_count", {{"count", "1"}}, "en", &onlyOne), QString("members_count.one"));
}

} // namespace
