/*
 * Formats one fixed afternoon in several languages and compares the exact text. The language is
 * process-wide state, set by the test body just before formatting and not passed as an argument.
 * SetUp prepares the date data first, and TearDown puts English back so that later tests in the
 * same process do not inherit the language.
 */
#include "core/l10n/date_format.h"

#include "core/l10n/translations.h"
#include "tests/support/case_name.h"

#include <QTimeZone>

#include <gtest/gtest.h>

using namespace belmiq::l10n;

namespace {

struct DateCase {
    const char* language;
    const char* pattern;
    // True sends the pattern to formatDateSkeleton, where it names the fields and the locale
    // decides order and punctuation: "yMMMd" gives "Mar 5, 2024" in English but "5. März 2024" in
    // German.
    bool skeleton;
    const char* expected;
};

class DateFormatTest : public ::testing::TestWithParam<DateCase> {
protected:
    void SetUp() override { initializeDateFormatting(); }
    void TearDown() override { setCurrentLanguage("en"); }

    // Tuesday 5 March 2024, 14:07 at UTC+02:00.
    const QDateTime time{QDate(2024, 3, 5), QTime(14, 7), Qt::OffsetFromUTC, 2 * 3600};
};

TEST_P(DateFormatTest, FormatsInTheLanguagesDateLocale) {
    const DateCase& c = GetParam();
    setCurrentLanguage(c.language);
    const QString pattern = QString::fromLatin1(c.pattern);
    const QString text = c.skeleton ? formatDateSkeleton(time, pattern) : formatDate(time, pattern);
    EXPECT_EQ(text.toStdString(), c.expected) << c.language << " " << c.pattern;
}

// The Italian row expects an English month name, as a language without a date locale here is
// formatted as English.
INSTANTIATE_TEST_SUITE_P(
    Languages, DateFormatTest,
    ::testing::Values(DateCase{"en", "d MMMM yyyy", false, "5 March 2024"},
                      DateCase{"en", "EEEE HH:mm", false, "Tuesday 14:07"},
                      DateCase{"en", "yMMMd", true, "Mar 5, 2024"},
                      DateCase{"pl", "d MMMM yyyy", false, "5 marca 2024"},
                      DateCase{"de", "yMMMd", true, "5. März 2024"},
                      DateCase{"ru", "EEEE HH:mm", false, "вторник 14:07"},
                      DateCase{"es", "EEEE d MMMM yyyy", false, "martes 5 marzo 2024"},
                      DateCase{"fr", "d MMMM yyyy", false, "5 mars 2024"},
                      DateCase{"pt", "d MMMM yyyy", false, "5 março 2024"},
                      DateCase{"tr", "EEEE HH:mm", false, "Salı 14:07"},
                      // Arabic month names with Western digits
                      DateCase{"ar", "d MMMM yyyy", false, "5 مارس 2024"},
                      DateCase{"ar", "HH:mm", false, "14:07"},
                      DateCase{"it", "d MMMM yyyy", false, "5 March 2024"}),
    [](const auto& info) {
        const DateCase& c = info.param;
        return belmiq::testing::caseName(std::string(c.language) + (c.skeleton ? " skeleton " : " pattern ") + c.pattern);
    });

} // namespace
