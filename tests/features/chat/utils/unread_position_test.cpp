/*
 * Checks where the line above the first unread message stands and what the new-messages banner
 * says. Both start from an unread count taken when the chat was opened and walk the loaded
 * messages, oldest first, leaving out the viewer's own. Two table-driven suites cover the
 * separator's index and whether the banner shows; a last test checks the banner's count, time and
 * date.
 */
#include "features/chat/utils/unread_position.h"
#include "tests/support/case_name.h"

#include <gtest/gtest.h>

using namespace belmiq;
using belmiq::testing::NamedCase;

namespace {

const QString kUnreadMe = QStringLiteral("me");

// Oldest first; "me" marks the viewer's own messages, the rest are by others.
QList<ChatMessage> unreadHistory(const QStringList& authors, const QString& createdAt = QStringLiteral("2025-05-02T12:05:00Z")) {
    QList<ChatMessage> messages;
    for (qsizetype i = 0; i < authors.size(); ++i)
        messages.append(ChatMessage(QStringLiteral("m%1").arg(i), QStringLiteral("c1"), authors[i], QStringLiteral("hi"), createdAt));
    return messages;
}

QStringList othersOnly(int count) {
    return QStringList(count, QStringLiteral("other"));
}

// An index of -1 means there is no separator.
struct SeparatorCase {
    const char* name;
    QStringList authors;
    int unreadAtOpen;
    int index;
};

class UnreadSeparatorTest : public ::testing::TestWithParam<SeparatorCase> {};

TEST_P(UnreadSeparatorTest, StandsAboveTheOldestUnreadMessageOfOthers) {
    const SeparatorCase& c = GetParam();
    EXPECT_EQ(findUnreadSeparatorIndex(unreadHistory(c.authors), c.unreadAtOpen, kUnreadMe), c.index);
}

// The first case, traced from the newest: the others' messages lie at 9, 7, 6, 4 and 2, so the
// fifth unread is at index 2. Counting the viewer's own as well would stop at 5. When 500 are
// unread but 100 are loaded, the count runs out of messages and the result is 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, UnreadSeparatorTest,
    ::testing::Values(
        SeparatorCase{"own messages between do not count", {"x", "x", "x", "me", "x", "me", "x", "x", "me", "x"}, 5, 2},
        SeparatorCase{"more unread than loaded stands above the oldest", othersOnly(100), 500, 0},
        SeparatorCase{"one unread is the newest", {"x", "x", "x"}, 1, 2},
        SeparatorCase{"nothing unread", {"x", "x"}, 0, -1},
        SeparatorCase{"nothing loaded", {}, 3, -1}),
    NamedCase());

// The creation time is given to all the messages of a case; it plays no part when none are loaded.
struct BannerCase {
    const char* name;
    int unreadAtOpen;
    bool dismissed;
    bool loaded;
    const char* createdAt;
    bool shown;
};

class NewMessagesBannerTextTest : public ::testing::TestWithParam<BannerCase> {};

// The text is checked for presence here, not for its content, which the last test covers.
TEST_P(NewMessagesBannerTextTest, ShowsOnlyWithADatedUnreadMessage) {
    const BannerCase& c = GetParam();
    const QList<ChatMessage> messages = c.loaded ? unreadHistory({"x", "me", "x"}, QString::fromUtf8(c.createdAt)) : QList<ChatMessage>();
    const std::optional<NewMessagesBannerText> text =
        newMessagesBannerText(messages, c.unreadAtOpen, c.dismissed, kUnreadMe, QLocale(QLocale::English));
    EXPECT_EQ(text.has_value(), c.shown);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NewMessagesBannerTextTest,
    ::testing::Values(BannerCase{"unread and dated", 2, false, true, "2025-05-02T12:05:00Z", true},
                      BannerCase{"nothing unread", 0, false, true, "2025-05-02T12:05:00Z", false},
                      BannerCase{"dismissed", 2, true, true, "2025-05-02T12:05:00Z", false},
                      BannerCase{"nothing loaded", 2, false, false, "2025-05-02T12:05:00Z", false},
                      BannerCase{"no creation time", 2, false, true, "", false},
                      BannerCase{"unreadable creation time", 2, false, true, "yesterday", false}),
    NamedCase());

TEST(NewMessagesBannerTextFormatTest, GivesTheCountAndTheLocalTimeAndDateOfTheFirstUnread) {
    // The time is fixed in UTC and the expected strings are computed through toLocalTime, so the
    // test passes in any time zone.
    const QDateTime at(QDate(2025, 5, 2), QTime(12, 5), Qt::UTC);
    const std::optional<NewMessagesBannerText> text = newMessagesBannerText(
        unreadHistory({"x", "x", "x"}, at.toString(Qt::ISODate)), 2, false, kUnreadMe, QLocale(QLocale::English));
    ASSERT_TRUE(text.has_value());
    EXPECT_EQ(text->count, 2);
    // Of m0, m1 and m2, all by others, the last two are unread, so the separator stands above m1.
    EXPECT_EQ(text->separatorIndex, 1);
    EXPECT_EQ(text->time, at.toLocalTime().toString(QStringLiteral("HH:mm")));
    EXPECT_EQ(text->date, QLocale(QLocale::English).toString(at.toLocalTime().date(), QStringLiteral("d MMMM yyyy")));
}

} // namespace
