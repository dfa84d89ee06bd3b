/*
 * Checks the small texts shown around chat rows: day labels, the links inside system messages and
 * the text copied from a selection. Each function is called with fixed input and its result is
 * compared directly. The labels depend on the current language, which is global and set for one
 * test only.
 */
#include "core/l10n/translations.h"
#include "features/chat/utils/chat_row_texts.h"

#include <gtest/gtest.h>

using namespace belmiq;

namespace {

// Sets the global language for one scope. The destructor sets English, whatever was current
// before, so later tests do not inherit Polish even when an expectation fails.
class ChatRowLanguage {
public:
    explicit ChatRowLanguage(const QString& language) { l10n::setCurrentLanguage(language); }
    ~ChatRowLanguage() { l10n::setCurrentLanguage(QStringLiteral("en")); }
};

TEST(DateSeparatorLabelTest, NamesTodayAndYesterdayByCalendarDayElseTheFullDate) {
    const ChatRowLanguage polish(QStringLiteral("pl"));
    // Half past midnight separates calendar days from elapsed time: 23:50 is only 40 minutes back
    // but already yesterday.
    const QDateTime now(QDate(2025, 6, 12), QTime(0, 30));
    EXPECT_EQ(dateSeparatorLabel(QDateTime(QDate(2025, 6, 12), QTime(0, 10)), now), "Dzisiaj");
    EXPECT_EQ(dateSeparatorLabel(QDateTime(QDate(2025, 6, 13), QTime(9, 0)), now), "Dzisiaj"); // clock skew
    // Less than an hour old, but on the calendar day before.
    EXPECT_EQ(dateSeparatorLabel(QDateTime(QDate(2025, 6, 11), QTime(23, 50)), now), "Wczoraj");
    EXPECT_EQ(dateSeparatorLabel(QDateTime(QDate(2025, 6, 10), QTime(12, 0)), now), "10 czerwca 2025");
    // The unread separator always gives the full date, today's included.
    EXPECT_EQ(unreadSeparatorDate(QDateTime(QDate(2025, 6, 12), QTime(0, 10))), "12 czerwca 2025");
}

TEST(DateSeparatorLabelTest, UnreadableTimesGiveNoLabelInsteadOfFailing) {
    // An empty time and unparsable text are handled alike, with an empty label.
    EXPECT_EQ(dateSeparatorLabelFor(QString(), QDateTime::currentDateTime()), QString());
    EXPECT_EQ(dateSeparatorLabelFor(QStringLiteral("not a date"), QDateTime::currentDateTime()), QString());
    EXPECT_EQ(unreadSeparatorDateFor(QStringLiteral("not a date")), QString());
}

TEST(SystemRowTextTest, ThreadReferencesBecomeLinksAndOtherTextStaysPlain) {
    EXPECT_EQ(splitThreadReferences(QStringLiteral("Ada pinned a message")),
              (QList<SystemTextRun>{{"Ada pinned a message", ""}}));
    // A run is a text and a thread id, where an empty id means plain text. The bracketed reference
    // is replaced by its title, and the spaces and the "!" around it stay in runs of their own.
    EXPECT_EQ(splitThreadReferences(QStringLiteral("Ada started [thread:ab-12:Plans] and [thread:CD3:Ideas]!")),
              (QList<SystemTextRun>{{"Ada started ", ""}, {"Plans", "ab-12"}, {" and ", ""}, {"Ideas", "CD3"}, {"!", ""}}));
    // An id with other characters than hexadecimal digits and hyphens is no reference.
    EXPECT_EQ(splitThreadReferences(QStringLiteral("see [thread:xyz:Nope]")),
              (QList<SystemTextRun>{{"see [thread:xyz:Nope]", ""}}));
}

TEST(SelectionCopyTest, LeadingNewlinesAreDroppedAndOnlyNewlinesCopyNothing) {
    EXPECT_EQ(trimLeadingNewlines(QStringLiteral("\n\nhello\nworld\n")), "hello\nworld\n");
    EXPECT_EQ(trimLeadingNewlines(QStringLiteral("\n\n\n")), QString());
    // A space before the newline ends the trimming at once.
    EXPECT_EQ(trimLeadingNewlines(QStringLiteral(" \nkept")), " \nkept");
}

} // namespace
