/*
 * Checks the compiled-in tables as data, then reads some of their texts through trArgs. The table
 * tests run once per supported language and compare its keys, plural variants and placeholders
 * with the English table, using pluralForm to learn which forms the language can select. The count
 * tests switch the current language and compare finished sentences. Keys are split into a base and
 * a form by one shared expression, so the checks agree on what a variant is.
 */
#include "core/l10n/plural_rules.h"
#include "core/l10n/translation_tables.h"
#include "core/l10n/translations.h"

#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>

using namespace belmiq::l10n;

namespace {

const QRegularExpression& variantSuffix() {
    // The pattern is anchored at the end and wants a known form after the dot, so a key with any
    // other ending counts as a base key. Group 1 is the form without its dot.
    static const QRegularExpression suffix(QStringLiteral("\\.(zero|one|two|few|many|other)$"));
    return suffix;
}

QString baseKeyOf(const QString& key) {
    // remove() edits in place, hence the copy. "members_count.few" becomes "members_count"; a base
    // key comes back unchanged.
    return QString(key).remove(variantSuffix());
}

QString formOf(const QString& key) {
    // Empty for a base key, which callers use to tell it from a variant.
    return variantSuffix().match(key).captured(1);
}

QSet<QString> placeholdersOf(const QString& text) {
    static const QRegularExpression placeholder(QStringLiteral("\\{[A-Za-z0-9_]+\\}"));
    // Names keep their braces, as in "{count}". A set ignores order and repeats, so a translation
    // may move a placeholder or use it twice.
    QSet<QString> names;
    for (auto it = placeholder.globalMatch(text); it.hasNext();)
        names.insert(it.next().captured());
    return names;
}

std::string listed(const QSet<QString>& names) {
    // A QSet has no fixed order. Sorting makes equal sets give equal strings, so they can be
    // compared as text and a failure shows the names.
    QStringList sorted = names.values();
    sorted.sort();
    return sorted.join(u' ').toStdString();
}

// How many of the counts 0..1000 select each form of a language's rule.
QHash<QString, int> formUsage(const QString& language) {
    QHash<QString, int> usage;
    // The range spans several hundreds because the rules depend on the last two digits. Russian
    // "one" is selected 90 times here (1, 21, 31 and so on, without 11), Arabic "two" just once.
    for (int n = 0; n <= 1000; ++n)
        ++usage[pluralForm(language, n)];
    return usage;
}

const TranslationTable& english() {
    return *translationTable(QStringLiteral("en"));
}

// A key belongs to a plural family if English has at least one variant of it, so English decides
// which keys may have variants in the other tables.
QSet<QString> pluralFamilies() {
    QSet<QString> families;
    for (auto it = english().keyBegin(); it != english().keyEnd(); ++it) {
        if (variantSuffix().match(*it).hasMatch())
            families.insert(baseKeyOf(*it));
    }
    return families;
}

class TranslationTableTest : public ::testing::TestWithParam<std::string> {
protected:
    QString language() const { return QString::fromStdString(GetParam()); }
    const TranslationTable* table() const { return translationTable(language()); }
};

// The suite takes its languages from supportedLanguages(), so a language added there is checked
// without a change here. The codes are std::string because they also serve as test names.
std::vector<std::string> languageCodes() {
    std::vector<std::string> codes;
    for (const QString& language : supportedLanguages())
        codes.push_back(language.toStdString());
    return codes;
}

// The base key reads for one form of the rule (English's for "other"); every other
// form the rule can select needs a variant of its own, and nothing else is there.
TEST_P(TranslationTableTest, HoldsExactlyTheEnglishKeysAndTheVariantsItsRuleNeeds) {
    // Must be an ASSERT: the rest of the test dereferences the table.
    ASSERT_NE(table(), nullptr) << "no table is compiled in";
    const QHash<QString, int> usage = formUsage(language());
    const QSet<QString> ruleForms(usage.keyBegin(), usage.keyEnd());
    QSet<QString> englishKeys;
    QSet<QString> keys;
    QHash<QString, QSet<QString>> variantForms;
    for (auto it = english().keyBegin(); it != english().keyEnd(); ++it) {
        if (!variantSuffix().match(*it).hasMatch())
            englishKeys.insert(*it);
    }
    for (auto it = table()->keyBegin(); it != table()->keyEnd(); ++it) {
        if (variantSuffix().match(*it).hasMatch())
            variantForms[baseKeyOf(*it)].insert(formOf(*it));
        else
            keys.insert(*it);
    }

    const QSet<QString> missing = englishKeys - keys;
    const QSet<QString> extra = keys - englishKeys;
    // The streamed message is evaluated only when the check fails, so first() is not called on an
    // empty set.
    EXPECT_TRUE(missing.isEmpty()) << missing.size() << " missing, such as "
                                   << missing.values().first().toStdString();
    EXPECT_TRUE(extra.isEmpty()) << extra.size() << " not in English, such as "
                                 << extra.values().first().toStdString();
    for (const QString& family : pluralFamilies()) {
        // take() also removes the family, so whatever remains after the loop are variants of keys
        // that have no plural forms in English.
        const QSet<QString> forms = variantForms.take(family);
        EXPECT_EQ(listed(forms - ruleForms), "") << family.toStdString() << ": forms the rule never selects";
        // One form may be absent because the base key serves it. Russian selects one, few and
        // many: with ".one" and ".few" present only "many" is left, which passes; without ".few"
        // two are left, which fails.
        EXPECT_LE((ruleForms - forms).size(), 1)
            << family.toStdString() << " lacks " << listed(ruleForms - forms);
    }
    EXPECT_TRUE(variantForms.isEmpty())
        << "variants of a key without plural forms: " << variantForms.keys().first().toStdString();
}

TEST_P(TranslationTableTest, EveryTextKeepsTheEnglishPlaceholders) {
    ASSERT_NE(table(), nullptr);
    const QHash<QString, int> usage = formUsage(language());
    for (auto it = table()->cbegin(); it != table()->cend(); ++it) {
        const QString base = baseKeyOf(it.key());
        // Variants are measured against the English base text, not against an English variant,
        // since English lacks forms such as "few".
        const QString* englishText = findText(base, {&english()});
        ASSERT_NE(englishText, nullptr) << it.key().toStdString();
        QSet<QString> wanted = placeholdersOf(*englishText);
        // A form that only one number selects may spell that number out instead.
        const QString form = formOf(it.key());
        const QSet<QString> counts{QStringLiteral("{count}"), QStringLiteral("{n}")};
        // "1 member" has no {count}, and English "one" is selected by 1 alone, so the count is no
        // longer wanted. Russian "one" also covers 21 and 101 and must keep it. Other placeholders
        // stay required in both cases.
        if (!form.isEmpty() && usage.value(form) == 1 && (placeholdersOf(it.value()) & counts).isEmpty())
            wanted -= counts;
        EXPECT_EQ(listed(placeholdersOf(it.value())), listed(wanted))
            << it.key().toStdString() << ": " << it.value().toStdString();
    }
}

TEST_P(TranslationTableTest, TextsAreNotLeftEmpty) {
    ASSERT_NE(table(), nullptr);
    for (auto it = table()->cbegin(); it != table()->cend(); ++it) {
        const QString* englishText = findText(baseKeyOf(it.key()), {&english()});
        // A text that is blank in English may be blank in the translation too.
        if (englishText && !englishText->trimmed().isEmpty()) {
            EXPECT_FALSE(it.value().trimmed().isEmpty()) << it.key().toStdString();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, TranslationTableTest, ::testing::ValuesIn(languageCodes()),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

struct CountCase {
    const char* language;
    const char* key;
    const char* count;
    const char* expected;
};

class CountTextTest : public ::testing::TestWithParam<CountCase> {
protected:
    void TearDown() override { setCurrentLanguage("en"); }
};

TEST_P(CountTextTest, ReadsRightForTheCount) {
    const CountCase& c = GetParam();
    setCurrentLanguage(c.language);
    // Runs the whole path: the count picks the variant, the current language's table gives the
    // text, and the placeholder is filled.
    EXPECT_EQ(trArgs(c.key, {{"count", c.count}}).toStdString(), c.expected);
}

// The expected strings are the shipped texts, so rewording a translation means changing its row
// here. The Arabic row has no digit: its form for 2 is selected by that number alone and spells it
// out.
INSTANTIATE_TEST_SUITE_P(
    Languages, CountTextTest,
    ::testing::Values(CountCase{"de", "members_count", "1", "1 Mitglied"},
                      CountCase{"de", "members_count", "0", "0 Mitglieder"},
                      CountCase{"es", "poll_total_votes", "1", "1 voto"},
                      CountCase{"es", "poll_total_votes", "7", "7 votos"},
                      // Russian: 1 and 21 singular, 2..4 and 22 paucal, 5..20 and 111 plural
                      CountCase{"ru", "members_count", "1", "1 участник"},
                      CountCase{"ru", "members_count", "21", "21 участник"},
                      CountCase{"ru", "members_count", "3", "3 участника"},
                      CountCase{"ru", "members_count", "22", "22 участника"},
                      CountCase{"ru", "members_count", "11", "11 участников"},
                      CountCase{"ru", "members_count", "111", "111 участников"},
                      CountCase{"ru", "guest_rate_limited", "2",
                                "Слишком много гостевых регистраций из этой сети. Попробуйте через 2 минуты "
                                "или создайте аккаунт."},
                      // Polish: the rule sends 21 to the singular form too, which therefore reads as a label
                      CountCase{"pl", "members_count", "1", "Członkowie: 1"},
                      CountCase{"pl", "members_count", "21", "Członkowie: 21"},
                      CountCase{"pl", "search_results", "3", "3 wyniki"},
                      CountCase{"pl", "search_results", "12", "12 wyników"},
                      CountCase{"pl", "search_results", "25", "25 wyników"},
                      CountCase{"pl", "marble_game_cities", "3", "3 miasta"},
                      CountCase{"pl", "marble_game_cities", "5", "5 miast"},
                      CountCase{"ar", "marble_game_cities", "2", "مدينتان"},
                      CountCase{"de", "marble_game_cities", "1", "1 Stadt"}));

} // namespace
