/*
 * Exercises the per-user list of recent send targets and the inbox that holds one pending share.
 * The list tests write through record() or put raw text straight into preferences, then read back
 * through load(), so both the order and the stored JSON are checked. The fixture signs in before
 * anything else because the preference key ends in the current user's id. The inbox test needs no
 * session and counts change signals instead.
 */
#include "core/services/pending_share_inbox.h"
#include "core/services/recent_destinations.h"
#include "tests/core/api/await_task.h"
#include "tests/core/api/transport_fixture.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace belmiq;
using belmiq::testing::awaitTask;

namespace {

class RecentDestinationsTest : public belmiq::testing::TransportTest {
protected:
    void SetUp() override {
        TransportTest::SetUp();
        signIn();
        recentStore = std::make_unique<RecentDestinations>(*preferences);
        // Must follow signIn(), since value() needs a current user. It keeps naming this first
        // user even when a test signs in someone else.
        key = "recent_destinations." + tokens->currentUserId().value();
    }
    QStringList keys() {
        QStringList held;
        for (const RecentDestination& destination : awaitTask(recent().load()))
            held.append(destination.key());
        return held;
    }
    QDateTime at(int minutes) const { return QDateTime(QDate(2025, 5, 1), QTime(10, 0)).addSecs(minutes * 60); }

    std::unique_ptr<RecentDestinations> recentStore;
    RecentDestinations& recent() { return *recentStore; }
    QString key;
};

} // namespace

TEST_F(RecentDestinationsTest, ASendMovesItsDestinationToTheFrontOfFifty) {
    awaitTask(recent().record(RecentDestination::channel("s-1", "c-1", at(0))));
    awaitTask(recent().record(RecentDestination::conversation("d-1", at(1))));
    // Repeats the first destination with a later time: its entry has to move and take the new
    // time, not appear twice.
    awaitTask(recent().record(RecentDestination::channel("s-1", "c-1", at(2))));
    EXPECT_EQ(keys(), (QStringList{"c:s-1:c-1", "d:d-1"}));
    EXPECT_EQ(awaitTask(recent().load()).first().at, at(2));
    // The newest entry is also first in the stored array, and its time is a number of milliseconds
    // since the epoch.
    EXPECT_EQ(parseJson(preferences->getString(key)->toUtf8())[0],
              Json::parse(R"({"k":"c","s":"s-1","id":"c-1","t":)" + std::to_string(at(2).toMSecsSinceEpoch()) + "}"));

    // Two entries exist already, so 50 more make 52 and the two oldest have to go, leaving x-49 in
    // front.
    for (int i = 0; i < 50; ++i)
        awaitTask(recent().record(RecentDestination::conversation(QString("x-%1").arg(i), at(10 + i))));
    const QStringList held = keys();
    EXPECT_EQ(held.size(), 50);
    EXPECT_EQ(held.first(), "d:x-49");
    EXPECT_FALSE(held.contains("d:d-1")) << "the oldest entries went";
}

TEST_F(RecentDestinationsTest, UnreadableStoredValuesReadAsEmptyOrDropTheBadEntries) {
    preferences->setString(key, "not json");
    EXPECT_TRUE(keys().isEmpty());
    // Valid JSON, but an object where an array is expected.
    preferences->setString(key, R"({"k":"d"})");
    EXPECT_TRUE(keys().isEmpty());
    // Only d-2 survives: the channel lacks its "s", the time of d-1 is a string, and "x" is no
    // known kind.
    preferences->setString(key, R"([{"k":"c","id":"no-server","t":1}, {"k":"d","id":"d-1","t":"1"},
                                    {"k":"d","id":"d-2","t":5}, {"k":"x","id":"d-3","t":9}])");
    EXPECT_EQ(keys(), QStringList{"d:d-2"});
    awaitTask(recent().record(RecentDestination::conversation("d-4", at(0))));
    EXPECT_EQ(keys(), (QStringList{"d:d-4", "d:d-2"}));
}

TEST_F(RecentDestinationsTest, EachUserHasTheirOwnList) {
    awaitTask(recent().record(RecentDestination::conversation("ada-only", at(0))));
    // The same store object serves both users, so the key has to follow the current user and not
    // the one at construction.
    signIn("bea@example.com");
    EXPECT_TRUE(keys().isEmpty());
    // With nobody signed in, a record is dropped; it must not turn up in the next user's list
    // either.
    QCoro::waitFor(tokens->clearTokens());
    awaitTask(recent().record(RecentDestination::conversation("nobody", at(1))));
    EXPECT_TRUE(keys().isEmpty());
    signIn("ada@example.com");
    EXPECT_EQ(keys(), QStringList{"d:ada-only"});
}

TEST(PendingShareInboxTest, HoldsOneNonEmptyShareAtATime) {
    PendingShareInbox inbox;
    QSignalSpy changes(&inbox, &PendingShareInbox::changed);
    inbox.set(PendingShare{});
    EXPECT_FALSE(inbox.current().has_value());
    inbox.set(PendingShare{QStringLiteral(" "), {}, false});
    ASSERT_TRUE(inbox.current().has_value()) << "blanks are content";
    inbox.set(PendingShare{QString(), {SharedAttachment{QByteArray("x"), QStringLiteral("a.txt"), std::nullopt}}, true});
    EXPECT_TRUE(inbox.current()->forwarded);
    EXPECT_EQ(inbox.current()->attachments.size(), 1) << "the second share replaced the first";
    inbox.clear();
    EXPECT_FALSE(inbox.current().has_value());
    // The empty share emits nothing; the blank text, its replacement and the clear emit once each.
    EXPECT_EQ(changes.count(), 3);
}
