/*
 * Checks how a list of messages becomes the rows of the chat view. startsAuthorBlock decides from
 * two neighbours whether a new author block begins, groupAttachments merges runs of media
 * messages, and buildChatRows or ChatRowBuilder adds row kinds, day and unread separators and
 * reply targets. Messages go in oldest first and rows come out newest first, so the expected lists
 * read in reverse. Day separators depend on the system time zone, which some tests set for a
 * scope.
 */
#include "features/chat/utils/chat_row_builder.h"
#include "features/chat/utils/message_grouping.h"
#include "tests/support/case_name.h"
#include "tests/support/scoped_time_zone.h"

#include <gtest/gtest.h>

using namespace belmiq;

namespace {

// 2025-03-10 12:00:00 UTC plus `seconds`.
QString groupingTimeAt(int seconds) {
    // The UTC time is written with a trailing Z, so the text names the same instant in whichever
    // zone the test runs. Negative offsets work too and give a time before noon.
    return QDateTime(QDate(2025, 3, 10), QTime(12, 0), Qt::UTC).addSecs(seconds).toString(Qt::ISODate);
}

// Takes the time as text and not as an offset, so that tests can pass an empty or unreadable one.
ChatMessage groupingMessage(const QString& id, const QString& author, const QString& createdAt,
                            const QString& content = QStringLiteral("hello")) {
    return ChatMessage(id, QStringLiteral("c1"), author, content, createdAt);
}

// Messages are made by functions, which lets a case change fields such as replyToId before
// returning one.
struct BlockCase {
    const char* name;
    std::function<ChatMessage()> previous; // empty: no previous message
    std::function<ChatMessage()> message;
    bool startsBlock;
};

class StartsAuthorBlockTest : public ::testing::TestWithParam<BlockCase> {};

TEST_P(StartsAuthorBlockTest, DecidesWhereAnAuthorBlockStarts) {
    const BlockCase& c = GetParam();
    // The optional keeps the previous message alive while the call below uses a pointer to it; a
    // null pointer stands for the top of the list.
    const std::optional<ChatMessage> previous = c.previous ? std::optional(c.previous()) : std::nullopt;
    EXPECT_EQ(startsAuthorBlock(c.message(), previous ? &*previous : nullptr), c.startsBlock);
}

// The id is derived from the offset, so the message at 0 is "m0", the id that the reply case
// refers to.
ChatMessage groupingByAda(int seconds) {
    return groupingMessage(QStringLiteral("m%1").arg(seconds), QStringLiteral("ada"), groupingTimeAt(seconds));
}

// The gap is counted in whole minutes and a block goes on up to five: 359 s is 5 minutes and
// stays, 360 s is 6 and starts a new block. A time that is empty, unreadable or earlier than the
// previous one never splits a block of the same author.
INSTANTIATE_TEST_SUITE_P(
    Cases, StartsAuthorBlockTest,
    ::testing::Values(
        BlockCase{"no previous message", {}, [] { return groupingByAda(0); }, true},
        BlockCase{"same author four minutes later", [] { return groupingByAda(0); }, [] { return groupingByAda(240); }, false},
        BlockCase{"five minutes fifty-nine seconds is still five", [] { return groupingByAda(0); },
                  [] { return groupingByAda(359); }, false},
        BlockCase{"six minutes later", [] { return groupingByAda(0); }, [] { return groupingByAda(360); }, true},
        BlockCase{"another author", [] { return groupingByAda(0); },
                  [] { return groupingMessage("b", "bob", groupingTimeAt(10)); }, true},
        BlockCase{"a reply always starts a block", [] { return groupingByAda(0); },
                  [] {
                      // Only ten seconds later and by the same author, so the reply alone is the
                      // reason for the new block.
                      ChatMessage reply = groupingByAda(10);
                      reply.replyToId = QStringLiteral("m0");
                      return reply;
                  },
                  true},
        BlockCase{"after a tip-hat row", [] { return groupingMessage("t", "ada", groupingTimeAt(0), "[tiphat:x]"); },
                  [] { return groupingByAda(10); }, true},
        BlockCase{"after a welcome message",
                  [] {
                      ChatMessage welcome = groupingByAda(0);
                      welcome.isSystem = true;
                      // This id is what tells a welcome row from a plain system message. The case
                      // below lacks it and the block continues.
                      welcome.welcomeUserId = QStringLiteral("ada");
                      return welcome;
                  },
                  [] { return groupingByAda(10); }, true},
        BlockCase{"after a plain system message of the same author",
                  [] {
                      ChatMessage system = groupingByAda(0);
                      system.isSystem = true;
                      return system;
                  },
                  [] { return groupingByAda(10); }, false},
        BlockCase{"an empty time keeps the block", [] { return groupingByAda(0); },
                  [] { return groupingMessage("e", "ada", QString()); }, false},
        BlockCase{"an unreadable time keeps the block", [] { return groupingByAda(0); },
                  [] { return groupingMessage("u", "ada", "yesterday-ish"); }, false},
        BlockCase{"an earlier time than the previous keeps the block", [] { return groupingByAda(3600); },
                  [] { return groupingByAda(0); }, false}),
    belmiq::testing::NamedCase());

// The default content "[Image]" counts as no text of its own, so such a message is media-only. Any
// caption in its place keeps the message out of a group.
ChatMessage groupingImage(const QString& id, const QString& author, int seconds, const QString& content = "[Image]") {
    ChatMessage message = groupingMessage(id, author, groupingTimeAt(seconds), content);
    message.attachmentUrl = "/uploads/" + id + ".png";
    return message;
}

struct AttachmentGroupCase {
    const char* name;
    QList<ChatMessage> messages;
    // The leader's own attachment is not counted, so a bubble with three images has size 2 and the
    // messages merged into it have 0.
    QList<int> groupSizes; // per message: grouped attachments it shows besides its own
    QList<bool> hidden;
};

class AttachmentGroupTest : public ::testing::TestWithParam<AttachmentGroupCase> {};

TEST_P(AttachmentGroupTest, MergesMediaRunsIntoTheLeader) {
    const AttachmentGroupCase& c = GetParam();
    // Both result lists have one entry per message in input order, hidden messages included, so an
    // index means the same message in each.
    const AttachmentGroups groups = groupAttachments(c.messages);
    QList<int> sizes;
    for (const QList<GroupedAttachment>& grouped : groups.grouped)
        sizes << int(grouped.size());
    EXPECT_EQ(sizes, c.groupSizes);
    EXPECT_EQ(groups.hiddenInGroup, c.hidden);
}

// The time is measured from the leader and not from the previous message. Images at 0, 20 and 30 s
// share the bubble of the first; the one at 31 s is only a second after its neighbour but 31 s
// after the leader, so it begins anew. A text message or another author ends the run, and the next
// image of the first author does not rejoin it.
INSTANTIATE_TEST_SUITE_P(
    Cases, AttachmentGroupTest,
    ::testing::Values(
        AttachmentGroupCase{"0 20 30 s form one bubble and 31 s starts the next",
                            {groupingImage("a", "ada", 0), groupingImage("b", "ada", 20), groupingImage("c", "ada", 30),
                             groupingImage("d", "ada", 31)},
                            {2, 0, 0, 0},
                            {false, true, true, false}},
        AttachmentGroupCase{"a text message ends the group",
                            {groupingImage("a", "ada", 0), groupingMessage("t", "ada", groupingTimeAt(5)),
                             groupingImage("b", "ada", 10)},
                            {0, 0, 0},
                            {false, false, false}},
        AttachmentGroupCase{"another author ends the group",
                            {groupingImage("a", "ada", 0), groupingImage("b", "bob", 5), groupingImage("c", "ada", 10)},
                            {0, 0, 0},
                            {false, false, false}},
        AttachmentGroupCase{"a caption is not media-only",
                            {groupingImage("a", "ada", 0), groupingImage("b", "ada", 5, "look at this")},
                            {0, 0},
                            {false, false}}),
    belmiq::testing::NamedCase());

TEST(GroupedAttachmentTest, GroupedAttachmentsCarryUrlAndKeyInListOrder) {
    // Only the middle message has a key, which shows that keys stay with their own attachment and
    // are not taken from the leader.
    ChatMessage second = groupingImage("b", "ada", 3);
    second.attachmentKey = QStringLiteral("key-b");
    const AttachmentGroups groups = groupAttachments({groupingImage("a", "ada", 0), second, groupingImage("c", "ada", 4)});
    EXPECT_EQ(groups.grouped[0],
              (QList<GroupedAttachment>{{"/uploads/b.png", QStringLiteral("key-b"), std::nullopt},
                                        {"/uploads/c.png", std::nullopt, std::nullopt}}));
}

// The rows of a small list, bottom (newest) first, as "key:kind:separator" texts.
QStringList describeRows(const NewestFirstRows& rows) {
    QStringList out;
    // The order of the rows is kept, so the first text describes the newest message.
    for (const ChatListRow& row : rows) {
        QString kind;
        switch (row.kind) {
        case ChatListRow::Kind::bubble: kind = "bubble"; break;
        case ChatListRow::Kind::tip: kind = "tip"; break;
        case ChatListRow::Kind::system: kind = "system"; break;
        case ChatListRow::Kind::welcome: kind = "welcome"; break;
        case ChatListRow::Kind::blocked: kind = "blocked"; break;
        case ChatListRow::Kind::loadingOlder: kind = "spinner"; break;
        }
        // The unread separator is looked at first and hides the day separator in the text. A
        // result of "unread" therefore does not tell whether the row's dateSeparator is set as
        // well.
        const QString separator = row.unreadSeparator ? "unread" : row.dateSeparator ? "date" : "-";
        out << row.key + ":" + kind + ":" + separator;
    }
    return out;
}

TEST(ChatRowBuilderTest, PlacesSeparatorsAndRowKindsNewestFirst) {
    // The offsets are in seconds, and 86400 is one day. Tip, welcome and system follow the
    // "next-day" message by one to three minutes, so they start no day of their own.
    ChatMessage tip = groupingMessage("tip", "ada", groupingTimeAt(86400 + 60), "[tiphat:gold]");
    tip.isSystem = true; // a tip-hat marker wins over the system flag
    ChatMessage welcome = groupingMessage("welcome", "sys", groupingTimeAt(86400 + 120), "joined");
    welcome.isSystem = true;
    welcome.welcomeUserId = QStringLiteral("eve");
    ChatMessage system = groupingMessage("system", "sys", groupingTimeAt(86400 + 180), "pinned a message");
    system.isSystem = true;

    ChatRowInputs inputs;
    // Oldest first, as the builder expects. The seven messages have the indexes 0 to 6, so the
    // unread index below points at the last one.
    inputs.messages = {groupingMessage("old", "ada", groupingTimeAt(0)), groupingMessage("next-day", "ada", groupingTimeAt(86400)),
                       tip, welcome, system, groupingMessage("blocked", "mallory", groupingTimeAt(2 * 86400)),
                       groupingMessage("unread", "bob", groupingTimeAt(3 * 86400))};
    inputs.isBlockedAuthor = [](const QString& author) { return author == u"mallory"; };
    // The unread separator falls on the first message of a new day: only it is drawn there.
    inputs.unreadSeparatorIndex = 6;
    inputs.unreadSeparatorShown = true;
    // Adds a row that belongs to no message. It comes last in the list, which is the top of the
    // view, above the oldest message.
    inputs.loadingOlder = true;

    // The blocked message is the first of its day but its row has no separator while it is hidden.
    EXPECT_EQ(describeRows(buildChatRows(inputs)),
              (QStringList{"unread:bubble:unread", "blocked:blocked:-", "system:system:-", "welcome:welcome:-",
                           "tip:tip:-", "next-day:bubble:date", "old:bubble:date", "loading_older:spinner:-"}));

    // Revealed, the blocked message shows its own day separator.
    inputs.revealedBlockedIds = {QStringLiteral("blocked")};
    inputs.unreadSeparatorShown = false;
    inputs.loadingOlder = false;
    // Only the two newest rows are compared, since the inputs changed nothing for the others
    // except the spinner. With the unread separator off, the newest message shows its day instead.
    EXPECT_EQ(describeRows(buildChatRows(inputs)).mid(0, 2), (QStringList{"unread:bubble:date", "blocked:bubble:date"}));
}

// Days are the viewer's local days, read in the zone the system has at each build: a zone
// changed while the app runs moves the separators of the next build, and a day after a summer
// time change ends at its own midnight, an hour from the midnight before the change.
TEST(ChatRowBuilderTest, DaySeparatorsFollowTheSystemZoneAtEachBuild) {
    ChatRowInputs inputs;
    // Berlin goes to summer time on 30 March 2025. The last two messages are then at 23:30 on the
    // 30th and 00:30 on the 31st. With the winter offset the last one would be at 23:30 on the
    // 30th and would get no separator.
    inputs.messages = {groupingMessage("winter", "ada", "2025-03-29T12:00:00Z"),
                       groupingMessage("late", "bob", "2025-03-30T21:30:00Z"),
                       groupingMessage("after-midnight", "ada", "2025-03-30T22:30:00Z")};
    // The builder is made before either zone is set and is used in both, so a zone remembered at
    // construction would fail one of the two comparisons.
    const ChatRowBuilder builder(inputs, [](const QString&) { return qsizetype(-1); });
    // The span includes both ends, hence 0 to 2 for three messages. rowsOf gives them oldest
    // first, so they are turned round before they are compared with the full build.
    const auto spanOfAll = [&] { return describeRows(NewestFirstRows::fromOldestFirst(builder.rowsOf({0, 2}))); };
    {
        // The inner scope ends the Berlin zone before the UTC one below begins.
        const belmiq::testing::ScopedTimeZone zone("Europe/Berlin");
        const QStringList expected{"after-midnight:bubble:date", "late:bubble:date", "winter:bubble:date"};
        EXPECT_EQ(describeRows(buildChatRows(inputs)), expected);
        EXPECT_EQ(spanOfAll(), expected);
    }
    const belmiq::testing::ScopedTimeZone zone("UTC");
    // In UTC the last two messages are at 21:30 and 22:30 of the same day, so the newest loses its
    // separator.
    const QStringList expected{"after-midnight:bubble:-", "late:bubble:date", "winter:bubble:date"};
    EXPECT_EQ(describeRows(buildChatRows(inputs)), expected);
    EXPECT_EQ(spanOfAll(), expected);
}

// A day the view has worked out already spares the zone within it, and its bounds separate
// days as the zone does.
TEST(ChatRowBuilderTest, AKnownDaySeparatesAtItsBoundsAsTheZoneDoes) {
    const belmiq::testing::ScopedTimeZone zone("UTC");
    struct Case {
        const char* before;
        const char* at;
        bool newDay;
    };
    // The known day is 30 March from midnight to midnight. Its start belongs to it and its end
    // does not: 00:00:00 on the 31st is a new day. In the last case both messages lie outside the
    // known day, so its bounds must not make them look like different days.
    const Case cases[] = {{"2025-03-29T23:59:59Z", "2025-03-30T00:00:00Z", true},
                          {"2025-03-30T00:00:00Z", "2025-03-30T23:59:59Z", false},
                          {"2025-03-30T23:59:59Z", "2025-03-31T00:00:00Z", true},
                          {"2025-03-28T10:00:00Z", "2025-03-28T11:00:00Z", false}};
    for (const Case& c : cases) {
        ChatRowInputs inputs;
        inputs.messages = {groupingMessage("before", "ada", c.before), groupingMessage("at", "ada", c.at)};
        // The bounds are milliseconds since the epoch, the lower one inclusive and the upper one
        // exclusive.
        inputs.knownDayFromMs =
            QDateTime::fromString("2025-03-30T00:00:00Z", Qt::ISODate).toMSecsSinceEpoch();
        inputs.knownDayUntilMs =
            QDateTime::fromString("2025-03-31T00:00:00Z", Qt::ISODate).toMSecsSinceEpoch();
        const QString separator = c.newDay ? "date" : "-";
        // Only the newer message is checked, because the oldest row of a list gets a day separator
        // in any case.
        EXPECT_EQ(describeRows(buildChatRows(inputs)).first(), "at:bubble:" + separator)
            << c.before << " " << c.at;
    }
}

TEST(ChatRowBuilderTest, MessagesWithoutReadableTimeStartNoDayButTheOldest) {
    ChatRowInputs inputs;
    // The oldest message gets the day separator even without a time. The second has unreadable
    // text and the third follows a message without a usable day, so neither is taken for a change
    // of day.
    inputs.messages = {groupingMessage("a", "ada", QString()), groupingMessage("b", "ada", "garbage"),
                       groupingMessage("c", "ada", groupingTimeAt(0))};
    inputs.unreadSeparatorIndex = 0; // never on a message without created_at
    inputs.unreadSeparatorShown = true;
    EXPECT_EQ(describeRows(buildChatRows(inputs)), (QStringList{"c:bubble:-", "b:bubble:-", "a:bubble:date"}));
}

// The three replies cover the three outcomes: a target in the list, one that only the lookup
// function can supply, and one found nowhere.
TEST(ChatRowBuilderTest, RepliesFindTheirTargetInTheListElseInTheCache) {
    ChatMessage toLoaded = groupingMessage("r1", "bob", groupingTimeAt(60));
    toLoaded.replyToId = QStringLiteral("a");
    ChatMessage toCached = groupingMessage("r2", "bob", groupingTimeAt(120));
    toCached.replyToId = QStringLiteral("old");
    ChatMessage toUnknown = groupingMessage("r3", "bob", groupingTimeAt(180));
    toUnknown.replyToId = QStringLiteral("lost");
    ChatRowInputs inputs;
    inputs.messages = {groupingMessage("a", "ada", groupingTimeAt(0)), toLoaded, toCached, toUnknown};
    // Upper case makes the names differ from the author ids, so the test sees that the row's name
    // went through this function.
    inputs.authorName = [](const ChatMessage& message) { return message.authorId.toUpper(); };
    // Answers for "old" alone. It returns the message by value, and the test reads it from the row
    // after the build, so the rows must keep such a target alive.
    inputs.replyTargetOf = [](const QString& id) -> std::optional<ChatMessage> {
        if (id == u"old")
            return groupingMessage("old", "cy", groupingTimeAt(-600), "from long ago");
        return std::nullopt;
    };
    const NewestFirstRows rows = buildChatRows(inputs);
    // The rows are newest first: index 2 is r1, index 1 is r2 and index 0 is r3.
    EXPECT_EQ(rows[2].replyTo->id, "a");
    EXPECT_EQ(rows[2].replyAuthorName, "ADA");
    EXPECT_EQ(rows[1].replyTo->content, "from long ago");
    EXPECT_EQ(rows[1].replyAuthorName, "CY");
    // A reply whose target cannot be found still gets its row, with a null target and an empty
    // name, so code that draws it has to check the pointer.
    EXPECT_EQ(rows[0].replyTo, nullptr);
    EXPECT_EQ(rows[0].replyAuthorName, QString());
}

} // namespace
