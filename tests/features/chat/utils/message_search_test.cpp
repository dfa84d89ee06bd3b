/*
 * Checks the helpers behind message search: which channels are searched, where a needle matches,
 * how a group of hits is headed and how a hit's time reads. The tests pass plain lists, strings
 * and a fixed clock, so they need no server or widget. The local helper builds the channels, and
 * the label test depends on the name it derives from the id.
 */
#include "features/chat/utils/message_search.h"

#include <gtest/gtest.h>

using namespace belmiq;

namespace {

Channel channel(const QString& id, const QString& type = QStringLiteral("text"),
                std::optional<bool> access = std::nullopt, std::optional<QString> category = std::nullopt) {
    Channel made;
    made.id = id;
    made.name = id + QStringLiteral("-name");
    made.type = type;
    made.hasAccess = access;
    made.categoryId = std::move(category);
    return made;
}

TEST(MessageSearchTest, OnlyReadableTextChannelsAreSearchedInTheHostsOrder) {
    Channel thread = channel(QStringLiteral("t1"));
    thread.parentChannelId = QStringLiteral("c2");
    // Unset access counts as readable, as for c2 and c1; an explicit false drops "locked". The
    // thread stays last, where the host listed it, instead of moving up to its parent c2.
    const QList<Channel> channels = {channel(QStringLiteral("c2")),
                                     channel(QStringLiteral("v1"), QStringLiteral("voice")),
                                     channel(QStringLiteral("g1"), QStringLiteral("game")),
                                     channel(QStringLiteral("locked"), QStringLiteral("text"), false),
                                     channel(QStringLiteral("open"), QStringLiteral("text"), true),
                                     channel(QStringLiteral("c1")),
                                     thread};
    EXPECT_EQ(searchableChannelIds(channels), (QStringList{"c2", "open", "c1", "t1"}));
}

// Marks are found in the shown text itself: a character that lower-cases to more code units
// (the dotted capital I) moves none of them.
TEST(MessageSearchTest, MatchesCoverExactlyTheCharactersThatMatched) {
    struct Case {
        QString text;
        QString needle;
        QList<TextRange> marks;
    };
    const Case cases[] = {
        {"Apple pie and APPLE tart", "apple", {{0, 5}, {14, 19}}},
        {QString::fromUtf8("İstanbul apple pie"), "apple", {{9, 14}}},
        {QString::fromUtf8("İİ apple İ apple"), "apple", {{3, 8}, {11, 16}}},
        {"aaaa", "aa", {{0, 2}, {2, 4}}},
        {"plums", "apple", {}},
        {"anything", "", {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(searchMatches(c.text, c.needle), c.marks) << c.text.toStdString();
        for (const TextRange& mark : searchMatches(c.text, c.needle))
            EXPECT_EQ(c.text.mid(mark.start, mark.end - mark.start).compare(c.needle, Qt::CaseInsensitive),
                      0);
    }
}

TEST(MessageSearchTest, AGroupIsHeadedByItsChannelAndANamedCategory) {
    const QList<Category> categories = {{QStringLiteral("k1"), QStringLiteral("Talk"), 0, std::nullopt},
                                        {QStringLiteral("k2"), QString(), 0, std::nullopt}};
    // b's category has an empty name and c's is not in the list, so both labels fall back to the
    // channel name without a dot.
    const QList<Channel> channels = {
        channel(QStringLiteral("a"), QStringLiteral("text"), std::nullopt, "k1"),
        channel(QStringLiteral("b"), QStringLiteral("text"), std::nullopt, "k2"),
        channel(QStringLiteral("c"), QStringLiteral("text"), std::nullopt, "gone"),
        channel(QStringLiteral("d"))};
    EXPECT_EQ(searchGroupLabel("a", channels, categories), QString::fromUtf8("a-name  ·  Talk"));
    EXPECT_EQ(searchGroupLabel("b", channels, categories), "b-name");
    EXPECT_EQ(searchGroupLabel("c", channels, categories), "c-name");
    EXPECT_EQ(searchGroupLabel("d", channels, categories), "d-name");
    EXPECT_EQ(searchGroupLabel("unknown", channels, categories), "");
}

TEST(MessageSearchTest, AHitShowsItsClockTimeTodayAndItsDateBefore) {
    // The calendar day decides the format, not the hours passed: 23:59 on the 18th is under
    // sixteen hours before this moment, yet it shows as a date.
    const QDateTime now(QDate(2026, 12, 19), QTime(15, 30), Qt::LocalTime);
    // Hits carry UTC text while the expected values are local, so the conversion back is tested
    // too.
    const auto iso = [](const QDateTime& at) { return at.toUTC().toString(Qt::ISODateWithMs); };
    EXPECT_EQ(searchHitTime(iso(QDateTime(QDate(2026, 12, 19), QTime(9, 5), Qt::LocalTime)), now), "09:05");
    EXPECT_EQ(searchHitTime(iso(QDateTime(QDate(2026, 12, 18), QTime(23, 59), Qt::LocalTime)), now),
              "18.12.26");
    EXPECT_EQ(searchHitTime("", now), "");
    EXPECT_EQ(searchHitTime("yesterday", now), "");
}

} // namespace
