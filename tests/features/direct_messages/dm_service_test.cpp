/*
 * Runs the message service of two users against the test server and follows each action to the
 * other side. A test acts through one user's service, then checks the returned outcome, the copy
 * the server stored and the events the sockets received. The process has one session at a time, so
 * device->use() has to come before calls made for the other user. Carol is no member of the
 * conversation, and her event log shows that nothing leaks to outsiders. Events arrive later than
 * the calls that cause them, hence the waits.
 */
#include "core/api/ws_client.h"
#include "core/config/app_mode_controller.h"
#include "core/services/dm_service.h"
#include "tests/features/direct_messages/dm_fixture.h"
#include "tests/support/wait.h"

#include <QSignalSpy>
#include <QUuid>
#include <gtest/gtest.h>

using namespace belmiq;
using belmiq::testing::awaitTask;
using belmiq::testing::E2eeDevice;
using belmiq::testing::waitUntil;

namespace {
// Adds nothing to the shared fixture; it gives these tests a suite name of their own.
class DmServiceTest : public belmiq::testing::DmPairTest {};
} // namespace

// Sends sealed messages, reads them as Bob by loading and by subscription, then tries to get plain
// text into the same conversation.
TEST_F(DmServiceTest, SealedMessagesReachOnlyTheMembersAndTheServerKeepsNoPlainText) {
    const SendOutcome first = send(alice, "hello bob");
    ASSERT_TRUE(first.ok()) << first.error.value_or("").toStdString();
    EXPECT_EQ(first.message->content, "hello bob");
    EXPECT_EQ(first.message->encState, EncState::ok);
    // Alice's outcome above holds readable text, so this makes sure that it was not what went to
    // the server.
    EXPECT_FALSE(storedCopy().contains("hello bob"));
    EXPECT_TRUE(storedCopy().contains("content_enc"));

    // Bob has to be the current user before his service loads, or the request would go out in
    // Alice's name.
    bob.device->use();
    const DmMessagePage page =
        awaitTask(bob.dms->loadMessages(conversation, false, false, false, false, alice.id()));
    ASSERT_FALSE(page.failed);
    ASSERT_EQ(page.messages.size(), 1);
    EXPECT_TRUE(page.keyState && std::holds_alternative<ConvKeyReady>(*page.keyState));
    EXPECT_EQ(page.messages[0].content, "hello bob");

    QList<DmMessage> arrived;
    // The three callbacks are for new, updated and deleted messages; the empty ones are of no
    // interest here.
    CompositeStreamSubscription subscription = bob.dms->subscribeToMessages(
        conversation, bob.dms.get(), {[&](const DmMessage& m) { arrived << m; }, {}, {}});
    ASSERT_TRUE(send(alice, "second").ok());
    // The first message's event may still have been on its way when the subscription began.
    ASSERT_TRUE(waitUntil([&] { return !arrived.isEmpty() && arrived.last().content == "second"; }));
    EXPECT_EQ(arrived.last().encState, EncState::ok);
    // Checked after Bob has received "second", so the event had been sent out by then.
    EXPECT_EQ(eventsOf("carol@example.com").count("new_message"), 0) << "a non-member heard the conversation";
    subscription.cancel();

    // The conversation is now known to be encrypted: no plain body leaves this client, and
    // one the server is offered anyway is refused.
    DmSendOptions known;
    known.knownEncrypted = true;
    known.clientMsgId = QString();
    // The ready key cannot be used without a client id, and the known encryption rules out plain
    // text, so the client stops the message by itself.
    const SendOutcome unbound = send(alice, "plain?", known);
    EXPECT_TRUE(unbound.blocked);
    EXPECT_EQ(unbound.error, "no client_msg_id to bind");
    // Here the client does not know of the encryption, so the plain body does go out and the
    // server turns it down. That is reported by its own flag and not as an error text.
    DmSendOptions unknowing;
    unknowing.clientMsgId = QString();
    const SendOutcome refused = send(alice, "plain!", unknowing);
    EXPECT_TRUE(refused.e2eeRequired);
    EXPECT_FALSE(refused.error.has_value());
    EXPECT_FALSE(storedCopy().contains("plain"));
}

// Takes one message through its whole life, with each step done by one member and heard by the
// other.
TEST_F(DmServiceTest, EditsReactionsDeletesReadsAndTypingReachTheOtherMember) {
    const SendOutcome sent = send(alice, "first draft");
    ASSERT_TRUE(sent.ok());
    bob.device->use();
    awaitTask(bob.dms->loadMessages(conversation, false, false, false, false, alice.id()));
    QList<DmMessage> updated;
    QStringList deleted;
    QList<QList<Reaction>> reactionEvents;
    QList<Json> typing;
    CompositeStreamSubscription messages = bob.dms->subscribeToMessages(
        conversation, bob.dms.get(),
        {{}, [&](const DmMessage& m) { updated << m; }, [&](const QString& id) { deleted << id; }});
    // Alice listens to reactions because Bob is the one who reacts; the other two subscriptions
    // are Bob's.
    CompositeStreamSubscription reactions = alice.dms->subscribeToReactions(
        conversation, alice.dms.get(), [&](const QString&, const QList<Reaction>& r) { reactionEvents << r; });
    CompositeStreamSubscription typer =
        bob.dms->subscribeToTyping(conversation, bob.dms.get(), [&](const Json& e) { typing << e; });

    alice.device->use();
    // Kept to show that the edit replaced the stored copy, as its sealed content cannot be
    // compared with the text.
    const QString before = storedCopy();
    const SendOutcome edited =
        awaitTask(alice.dms->editMessage("final text", conversation, false, false, false, *sent.message, bob.id()));
    ASSERT_TRUE(edited.ok()) << edited.error.value_or("").toStdString();
    EXPECT_EQ(edited.message->content, "final text");
    EXPECT_TRUE(edited.message->editedAt.has_value());
    ASSERT_TRUE(waitUntil([&] { return !updated.isEmpty(); }));
    EXPECT_EQ(updated[0].content, "final text") << "the edit was sealed to the same client id";
    EXPECT_NE(storedCopy(), before);
    EXPECT_FALSE(storedCopy().contains("final text"));

    bob.device->use();
    const std::optional<QList<Reaction>> added = awaitTask(bob.dms->toggleReaction(conversation, "👍", sent.message->id));
    ASSERT_TRUE(added && added->size() == 1);
    EXPECT_EQ(added->at(0).userIds, QStringList{bob.id()});
    ASSERT_TRUE(waitUntil([&] { return reactionEvents.size() == 1; }));
    // The same call with the same emoji takes the reaction back. Adding and removing each cause an
    // event, which makes two.
    const std::optional<QList<Reaction>> removed =
        awaitTask(bob.dms->toggleReaction(conversation, "👍", sent.message->id));
    ASSERT_TRUE(removed && removed->isEmpty());
    ASSERT_TRUE(waitUntil([&] { return reactionEvents.size() == 2; }));

    awaitTask(bob.dms->markAsRead(conversation));
    ASSERT_TRUE(waitUntil([&] { return eventsOf("alice@example.com").contains("read_update"); }));

    alice.device->use();
    // Typing gives no result to wait for, so Bob's subscription is the only sign that it went out.
    alice.dms->sendTypingIndicator(conversation);
    ASSERT_TRUE(waitUntil([&] { return typing.size() == 1; }));
    EXPECT_EQ(typing[0].value("user_id", ""), alice.id().toStdString());

    bob.device->use();
    // Bob's attempt has to come before Alice's, while the message still exists, or its failure
    // would prove nothing.
    EXPECT_FALSE(awaitTask(bob.dms->deleteMessage(conversation, sent.message->id))) << "only the sender deletes";
    alice.device->use();
    EXPECT_TRUE(awaitTask(alice.dms->deleteMessage(conversation, sent.message->id)));
    // Compares the whole list, so an event from Bob's refused attempt would fail the test as well.
    ASSERT_TRUE(waitUntil([&] { return deleted == QStringList{sent.message->id}; }));

    // Taken at the end, when each of these events has reached a member or its action has been
    // answered.
    const QStringList heardByCarol = eventsOf("carol@example.com");
    for (const char* type :
         {"new_message", "dm_message_updated", "message_deleted", "reaction_added", "read_update", "typing"})
        EXPECT_FALSE(heardByCarol.contains(type)) << type;
    EXPECT_FALSE(eventsOf("alice@example.com").contains("typing")) << "the typer hears their own typing";
}

// A send that fails does not throw: it returns an outcome whose error holds the reason. Each cause
// is set up on the server or in the app mode and removed again before the next.
TEST_F(DmServiceTest, FailedSendsAreOutcomesWithTheirReasons) {
    // A block between the two users, by either side, is the server's code.
    server.account().friends.rows.push_back(
        {{"id", "f1"}, {"user_id", bob.id()}, {"friend_id", alice.id()}, {"status", "blocked"}});
    // The row names Bob as user_id, so he is the one who blocks. The same row reads as
    // BLOCKED_BY_THEM for Alice and BLOCKED_BY_YOU for Bob.
    const SendOutcome blockedByThem = send(alice, "hi");
    EXPECT_EQ(blockedByThem.error, "BLOCKED_BY_THEM");
    EXPECT_EQ(blockCodeOf(*blockedByThem.error), "BLOCKED_BY_THEM");
    EXPECT_EQ(send(bob, "hi").error, "BLOCKED_BY_YOU");
    server.account().friends.rows = Json::array();

    // The number of sends to fail: the first attempt gets the 500 and the second goes through.
    server.account().dm.sendFailures = 1;
    EXPECT_EQ(send(alice, "hi").error, "http 500: messages are unavailable");
    EXPECT_TRUE(send(alice, "hi").ok());

    AppModeController::enterRivovur();
    const int before = requests("POST /dm/conversations/" + conversation + "/messages");
    const SendOutcome selfHosted = send(alice, "hi");
    // The mode holds for the whole process, so it is left before the checks and a failing one
    // cannot carry it into later tests.
    AppModeController::exitToCore();
    EXPECT_EQ(selfHosted.error, "rivovur");
    // An unchanged count shows that the send was stopped before any request was made.
    EXPECT_EQ(requests("POST /dm/conversations/" + conversation + "/messages"), before);
}

TEST_F(DmServiceTest, MutesLiveInTheSettingsAndAFailedMuteIsReported) {
    alice.device->use();
    EXPECT_TRUE(awaitTask(alice.dms->muteConversation(conversation)));
    EXPECT_TRUE(alice.dms->isConversationMuted(conversation));
    // A boolean true is not the text "true" and mutes nothing.
    server.accountSettings().settings[alice.id().toStdString()]["mute_conv_other"] = true;

    // A second service with no memory of the mute above, so what it knows after loading can only
    // come from the stored settings.
    DMService fresh(alice.device->config, &alice.device->convKeys, &alice.device->dmCrypto, &alice.device->tokens);
    awaitTask(fresh.loadMutedConversations());
    EXPECT_TRUE(fresh.isConversationMuted(conversation));
    EXPECT_FALSE(fresh.isConversationMuted("other"));

    EXPECT_TRUE(awaitTask(fresh.unmuteConversation(conversation)));
    // The unmute went through the other service, and Alice's own learns of it by loading again.
    awaitTask(alice.dms->loadMutedConversations());
    EXPECT_FALSE(alice.dms->isConversationMuted(conversation));

    EXPECT_FALSE(awaitTask(alice.dms->muteConversation("not-mine"))) << "the server refused, and the caller hears it";
}

TEST_F(DmServiceTest, PagesGoBackByCursorAndNotesToSelfIsItsOwnConversation) {
    // The messages are put straight into the server's store, without sending or sealing. Their
    // times run from second 00 to 54, zero-padded, so each is unique and the order is fixed.
    QList<Json>& stored = server.account().dm.messages[conversation];
    for (int i = 0; i < 55; ++i)
        stored.append(Json{{"id", "m" + std::to_string(i)},
                       {"conversation_id", conversation.toStdString()},
                       {"sender_id", alice.id().toStdString()},
                       {"content", "n" + std::to_string(i)},
                       {"created_at", QStringLiteral("2026-01-01T00:00:%1.000Z").arg(i, 2, 10, QLatin1Char('0')).toStdString()}});
    alice.device->use();
    const DmMessagePage newest = awaitTask(alice.dms->loadMessages(conversation, false, false, false, false, bob.id()));
    // A page holds 50 messages, oldest first. Of m0 to m54 the newest page starts at m5, as 55 -
    // 50 = 5.
    ASSERT_EQ(newest.messages.size(), 50);
    EXPECT_TRUE(newest.hasMore);
    EXPECT_EQ(newest.messages.first().id, "m5");
    EXPECT_EQ(newest.messages.last().id, "m54");
    // The time of the oldest message loaded is the cursor and is itself left out: the page ends at
    // m4, so m5 does not appear twice.
    const DmMessagePage older = awaitTask(alice.dms->loadMessages(conversation, false, false, false, false, bob.id(),
                                                                  newest.messages.first().createdAt));
    ASSERT_EQ(older.messages.size(), 5);
    EXPECT_FALSE(older.hasMore);
    EXPECT_EQ(older.messages.last().id, "m4");

    const std::optional<Conversation> notes = awaitTask(alice.dms->getOrCreateSelfConversation());
    ASSERT_TRUE(notes.has_value());
    EXPECT_TRUE(notes->isSelf);
    EXPECT_NE(notes->id, conversation);
    // A second call finds the conversation made by the first and does not create another.
    EXPECT_EQ(awaitTask(alice.dms->getOrCreateSelfConversation())->id, notes->id);
}
