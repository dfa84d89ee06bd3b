/*
 * Checks the small functions that turn conversation data into what the direct message screen
 * shows: which part takes the composer's place, how times and counts are written, and how the
 * list's rows are built. They need no window or server, as inputs are made by hand and the current
 * time is passed in. The row test also covers a side effect, because building the rows updates the
 * caller's unread counts.
 */
#include "features/direct_messages/widgets/dm_list_rows.h"
#include "features/direct_messages/widgets/dm_strips.h"

#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace belmiq;

// A block between the two users is looked at before the key, so the last two cases give
// userBlocked although their key states have slots of their own. An unknown key leaves the
// composer usable.
TEST(DmComposerSlotTest, AUserBlockWinsThenTheKeyStateDecides) {
    struct Case {
        const char* name;
        std::optional<QString> block;
        std::optional<ConvKeyState> key;
        DmComposerSlot slot;
    };
    const QList<Case> cases = {
        {"nothing known", std::nullopt, std::nullopt, DmComposerSlot::composer},
        {"ready", std::nullopt, ConvKeyReady{}, DmComposerSlot::composer},
        {"not applicable", std::nullopt, ConvKeyNotApplicable{}, DmComposerSlot::composer},
        {"peer not ready", std::nullopt, ConvKeyPeerNotReady{}, DmComposerSlot::composer},
        {"peer changed", std::nullopt, ConvKeyPeerChanged{"bob"}, DmComposerSlot::keyChanged},
        {"blocked key", std::nullopt, ConvKeyBlocked{"no key"}, DmComposerSlot::keyBlocked},
        {"no peer", std::nullopt, ConvKeyNoPeer{}, DmComposerSlot::noPeer},
        {"blocked by you and a blocked key", QStringLiteral("BLOCKED_BY_YOU"), ConvKeyBlocked{"no key"},
         DmComposerSlot::userBlocked},
        {"blocked by them and a changed key", QStringLiteral("BLOCKED_BY_THEM"), ConvKeyPeerChanged{"bob"},
         DmComposerSlot::userBlocked},
    };
    for (const Case& c : cases)
        EXPECT_EQ(dmComposerSlotFor(c.block, c.key), c.slot) << c.name;
}

TEST(DmListRowsTest, TimesAndBadges) {
    const QDateTime now = QDateTime::fromString("2026-05-20T12:00:00Z", Qt::ISODate);
    // Writes the time that lies the given seconds before now; a negative number gives a time in
    // the future.
    const auto at = [&](qint64 secondsAgo) { return Json(now.addSecs(-secondsAgo).toString(Qt::ISODate).toStdString()); };
    EXPECT_EQ(dmListTime(at(30), now), "now");
    EXPECT_EQ(dmListTime(at(-300), now), "now") << "a time in the future";
    EXPECT_EQ(dmListTime(at(5 * 60), now), "5m");
    EXPECT_EQ(dmListTime(at(3 * 3600), now), "3h");
    EXPECT_EQ(dmListTime(at(2 * 86400), now), "2d");
    // From a week on the date is shown, day before month: eight days before 20 May is 12 May.
    EXPECT_EQ(dmListTime(at(8 * 86400), now), "12/5");
    // A missing or unreadable time gives an empty text and no error.
    EXPECT_EQ(dmListTime(Json(), now), "");
    EXPECT_EQ(dmListTime(Json("yesterday"), now), "");
    // The second argument is the highest number written out, and only a count above it gets the
    // plus sign.
    EXPECT_EQ(dmBadgeText(9, 9), "9");
    EXPECT_EQ(dmBadgeText(10, 9), "9+");
    EXPECT_EQ(dmBadgeText(99, 99), "99");
    EXPECT_EQ(dmBadgeText(100, 99), "99+");
}

// Covers the three sources a row is made from: the conversation, the separately loaded user
// records and the local unread counts.
TEST(DmListRowsTest, TheNotesToSelfRowComesFirstAndServerCountsReplaceTheLocalOnes) {
    const auto participant = [](const char* id, const char* name, const char* display = nullptr) {
        Participant p;
        p.userId = QString::fromLatin1(id);
        p.username = QString::fromLatin1(name);
        if (display)
            p.displayName = QString::fromLatin1(display);
        return p;
    };
    Conversation withBob;
    withBob.id = "c-bob";
    withBob.updatedAt = "2026-05-20T10:00:00Z";
    withBob.participants = {participant("me", "alice", "Alice"), participant("bob", "bob")};
    withBob.unreadCount = 3;
    // A copy of the first conversation, so only the id and the count differ.
    Conversation quiet = withBob;
    quiet.id = "c-quiet";
    quiet.unreadCount = 0;
    // Passed in and changed by the call: the server's 3 is entered for c-bob, and its 0 removes
    // the local 4 of c-quiet.
    QHash<QString, int> unread{{"c-quiet", 4}};
    // The participant entry has no status or picture, so those values in the row can only come
    // from this record.
    User fresh;
    fresh.id = "bob";
    fresh.status = "online";
    fresh.avatarUrl = "https://example.com/bob.png";
    const QList<Json> rows = mapDmConversations({withBob, quiet}, "me", {{"bob", fresh}}, unread, {});
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0]["id"], "self");
    EXPECT_EQ(rows[0]["_pending_self"], true);
    EXPECT_EQ(rows[0]["partner"]["username"], "alice") << "the own record of another conversation";
    EXPECT_EQ(rows[1]["partner"]["status"], "online");
    EXPECT_EQ(rows[1]["partner"]["avatar_url"], "https://example.com/bob.png");
    // No last message is set, so the row's time comes from updatedAt.
    EXPECT_EQ(rows[1]["last_message_time"], "2026-05-20T10:00:00Z");
    // Without a display name the username is shown.
    EXPECT_EQ(dmRowName(rows[1]), "bob");
    EXPECT_EQ(unread.value("c-bob"), 3);
    EXPECT_FALSE(unread.contains("c-quiet"));
}
