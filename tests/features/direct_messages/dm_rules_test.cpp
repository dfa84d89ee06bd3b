/*
 * Checks the decisions behind sending, showing and searching messages as plain functions, with no
 * server, widget or event loop. The first half runs tables of key states through the choice of a
 * message body and of an attachment's handling, with stateNamed() and the describe helpers turning
 * states and results into short strings a table can hold. The second half feeds small hand-made
 * message lists to the code that swaps optimistic entries for server copies, merges reloaded pages
 * and searches. Those tests compare lists of ids, so order counts as much as content.
 */
#include "core/services/dm_body_decision.h"
#include "features/direct_messages/utils/dm_echo.h"
#include "features/direct_messages/utils/dm_search.h"

#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>

using namespace belmiq;

namespace {

// Builds the key state a table row names. "peerNotReady" has no branch of its own: it is what any
// unlisted name gives, so a new state needs a branch here before a table can use it.
ConvKeyState stateNamed(const char* name) {
    const QString n = QString::fromLatin1(name);
    // The epoch 3 comes back in the last check of the body test, which expects the seal to name
    // it.
    if (n == u"ready")
        return ConvKeyReady{3, QByteArray(32, 'k')};
    if (n == u"changed")
        return ConvKeyPeerChanged{QStringLiteral("u-bob")};
    if (n == u"blocked")
        return ConvKeyBlocked{QStringLiteral("peer opted out")};
    if (n == u"notApplicable")
        return ConvKeyNotApplicable{};
    if (n == u"noPeer")
        return ConvKeyNoPeer{};
    return ConvKeyPeerNotReady{};
}

// "plain", "seal", "changed:<peer>" or "block:<reason>".
QString describe(const DmBodyDecision& decision) {
    // The fields are looked at in this order and the first one set names the result. "plain"
    // therefore means that the decision set none of the three.
    if (decision.seal)
        return QStringLiteral("seal");
    if (decision.changedPeerId)
        return QStringLiteral("changed:") + *decision.changedPeerId;
    if (decision.blockedReason)
        return QStringLiteral("block:") + *decision.blockedReason;
    return QStringLiteral("plain");
}

} // namespace

// Runs the choice between sealing, sending plain, stopping for a changed key and blocking through
// its combinations. A changed or blocked key decides by itself, while the other states also look
// at the attachment and at what is known of the conversation.
TEST(DmBodyDecisionTest, KeyStateAttachmentAndKnownEncryptedDecideTheBody) {
    using K = DmAttachmentKind;
    struct Case {
        const char* state;
        K attachment;
        // True when the conversation is already known to hold encrypted messages; a plain body is
        // then never a valid result.
        bool knownEncrypted;
        // False when the message lacks something a sealed body has to be bound to.
        bool canBind;
        const char* expected;
    };
    // The last two rows differ only in knownEncrypted. A ready key that cannot be bound falls back
    // to plain in a conversation not known to be encrypted, and blocks in one that is.
    const Case cases[] = {
        {"noPeer", K::none, false, true, "block:no one else is in this conversation"},
        {"notApplicable", K::none, false, true, "plain"},
        {"notApplicable", K::unsealed, false, true, "plain"},
        {"notApplicable", K::sealed, false, true, "block:sealed attachment, no conversation key"},
        {"peerNotReady", K::none, false, true, "plain"},
        {"peerNotReady", K::sealed, true, true, "block:sealed attachment, no conversation key"},
        // A conversation known to be encrypted never gets a plain body, whatever the key state said.
        {"notApplicable", K::none, true, true, "block:plaintext into an encrypted conversation"},
        {"peerNotReady", K::unsealed, true, true, "block:plaintext into an encrypted conversation"},
        {"changed", K::none, false, true, "changed:u-bob"},
        {"changed", K::sealed, true, true, "changed:u-bob"},
        {"blocked", K::none, true, true, "block:peer opted out"},
        {"ready", K::none, false, true, "seal"},
        {"ready", K::sealed, true, true, "seal"},
        {"ready", K::unsealed, false, true, "block:plaintext attachment into an encrypted conversation"},
        // Without a client message id (or a signed-in sender) nothing can be bound.
        {"ready", K::none, false, false, "plain"},
        {"ready", K::none, true, false, "block:no client_msg_id to bind"},
    };
    for (const Case& c : cases) {
        const DmBodyDecision decision = decideDmBody(stateNamed(c.state), c.attachment, c.knownEncrypted, c.canBind);
        EXPECT_EQ(describe(decision), QString::fromUtf8(c.expected))
            << c.state << " attachment " << int(c.attachment) << " known " << c.knownEncrypted << " bind "
            << c.canBind;
    }
    // The table compares only the kind of decision, so the epoch inside the seal is checked
    // separately.
    const DmBodyDecision sealed = decideDmBody(stateNamed("ready"), K::none, false, true);
    ASSERT_TRUE(sealed.seal.has_value());
    EXPECT_EQ(sealed.seal->epoch, 3) << "the body is sealed under the key the state named";
}

// An attachment is uploaded before its message is sent, so the key state at sending may no longer
// fit the way the file went up. The plan settles each such pair.
TEST(DmAttachmentPlanTest, KeyStateAndUploadStateGiveThePlan) {
    const auto describePlan = [](const AttachmentPlan& plan) -> QString {
        if (std::holds_alternative<SendPlaintext>(plan))
            return QStringLiteral("plain");
        if (std::holds_alternative<SendSealed>(plan))
            return QStringLiteral("sealed");
        if (std::holds_alternative<Reupload>(plan))
            return QStringLiteral("reupload");
        // Reached when the three kinds above do not match. std::get throws if the plan holds
        // anything but BlockSend, so a new kind of plan needs its own branch.
        return QStringLiteral("block:") + std::get<BlockSend>(plan).reason;
    };
    struct Case {
        const char* state;
        PendingEncState upload;
        const char* expected;
    };
    using P = PendingEncState;
    // A sealed file without a key is blocked, since the receiver could not open it. A plain file
    // with a key ready is uploaded again instead of being sent as it is. With no peer the result
    // is the same block for both upload states.
    const Case cases[] = {
        {"noPeer", P::sealed, "block:no one else is in this conversation"},
        {"noPeer", P::plaintextNoKey, "block:no one else is in this conversation"},
        {"notApplicable", P::sealed, "block:sealed attachment, no conversation key"},
        {"peerNotReady", P::sealed, "block:sealed attachment, no conversation key"},
        {"notApplicable", P::plaintextNoKey, "plain"},
        {"changed", P::plaintextNoKey, "block:peer key changed"},
        {"blocked", P::sealed, "block:peer opted out"},
        {"ready", P::sealed, "sealed"},
        {"ready", P::plaintextNoKey, "reupload"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(describePlan(resolveAttachmentPlan(stateNamed(c.state), c.upload)), QString::fromUtf8(c.expected))
            << c.state;
}

// An id counts as temporary if it starts with "temp_" or consists of digits alone. The empty id
// and "12a" mark the borders of the digit rule: there must be at least one digit and nothing else.
TEST(DmTempMessageTest, TemporaryIdsAndClientMessageIds) {
    const auto named = [](const char* id) {
        DmMessage message;
        message.id = QString::fromLatin1(id);
        return message;
    };
    EXPECT_TRUE(isTempMessage(named("temp_1700000000000000_0")));
    EXPECT_TRUE(isTempMessage(named("1234567")));
    EXPECT_FALSE(isTempMessage(named("")));
    EXPECT_FALSE(isTempMessage(named("dmm-12")));
    EXPECT_FALSE(isTempMessage(named("12a")));
    // The two arguments are joined in order, so a differing second number keeps two ids of the
    // same time apart.
    EXPECT_EQ(newTempMessageId(1700000000000001, 0), QStringLiteral("temp_1700000000000001_0"));

    // The fixed 4 opens the version group, and 8, 9, a or b opens the variant group, as a random
    // UUID requires. The anchors also rule out braces and capital letters.
    const QRegularExpression uuidV4(QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"));
    QSet<QString> seen;
    for (int i = 0; i < 200; ++i) {
        const QString id = newClientMsgId();
        ASSERT_EQ(id.size(), 36);
        ASSERT_TRUE(uuidV4.match(id).hasMatch()) << id.toStdString();
        seen.insert(id);
    }
    // A set drops duplicates, so a single repeated id would leave 199.
    EXPECT_EQ(seen.size(), 200) << "ids repeat";
}

namespace {

// Makes a message with just the fields the tests below depend on. The attachment key is built from
// the id, so an optimistic entry and its server copy never share a key and can only be matched by
// both having one.
DmMessage dmRow(const QString& id, const QString& content, std::optional<QString> clientId = std::nullopt,
                bool withAttachment = false) {
    DmMessage message;
    message.id = id;
    message.content = content;
    message.clientMsgId = clientId;
    if (withAttachment)
        message.attachmentKey = QStringLiteral("k/") + id;
    return message;
}

// Reduces a list to its ids, so that one comparison covers which messages are left and in which
// order.
QStringList idsOf(const QList<DmMessage>& messages) {
    QStringList ids;
    for (const DmMessage& message : messages)
        ids << message.id;
    return ids;
}

} // namespace

// The server copy is matched by client id first. Only a copy that has none is matched by its
// content, and a copy without any match goes to the end.
TEST(DmReconcileTest, TheServerCopyTakesThePlaceOfItsOptimisticEntry) {
    const QList<DmMessage> shown{dmRow("dmm-1", "old"), dmRow("temp_1_0", "typed", "c-1"),
                                 dmRow("temp_1_1", "[Image]", std::nullopt, true), dmRow("temp_1_2", "hi")};

    // By client id, although the stored content differs (a sealed body's placeholder).
    const QList<DmMessage> byClientId = reconcile(shown, dmRow("dmm-2", "", "c-1"));
    // The new copy takes the second place, where "typed" stood; it is not removed there and added
    // at the end.
    EXPECT_EQ(idsOf(byClientId), (QStringList{"dmm-1", "dmm-2", "temp_1_1", "temp_1_2"}));

    // A second arrival of the same copy (send answer after the event) changes nothing.
    const QList<DmMessage> again = reconcile(byClientId, dmRow("dmm-2", "", "c-1"));
    // isSharedWith() tests for the same underlying data, so an equal but rebuilt list would fail
    // here.
    EXPECT_TRUE(again.isSharedWith(byClientId)) << "the list object itself comes back";

    // Without a client id: same content and the same attachment flag.
    EXPECT_EQ(idsOf(reconcile(shown, dmRow("dmm-3", "[Image]", std::nullopt, true))),
              (QStringList{"dmm-1", "temp_1_0", "dmm-3", "temp_1_2"}));
    EXPECT_EQ(idsOf(reconcile(shown, dmRow("dmm-4", "[Image]"))),
              (QStringList{"dmm-1", "temp_1_0", "temp_1_1", "temp_1_2", "dmm-4"}))
        << "a copy without attachment does not replace an attachment's entry";
    // A client id that matches nothing appends, even when the text matches an entry.
    EXPECT_EQ(idsOf(reconcile(shown, dmRow("dmm-5", "hi", "c-other"))),
              (QStringList{"dmm-1", "temp_1_0", "temp_1_1", "temp_1_2", "dmm-5"}));
}

// Merging puts the loaded page first and then those local messages which the page lacks, in their
// own order.
TEST(DmReconcileTest, AReloadedPageKeepsOnlyTheLocalMessagesItDoesNotHold) {
    const QList<DmMessage> page{dmRow("dmm-1", "a"), dmRow("dmm-2", "b", "c-2")};
    EXPECT_TRUE(mergeLoadedMessages(page, {}).isSharedWith(page));

    // Entry by entry: the first is dropped because the page has its client id c-2, the second
    // stays as c-9 is not in the page, the third is dropped by its id dmm-1, and the last stays
    // because nothing identifies it with a page message.
    const QList<DmMessage> local{dmRow("temp_1_0", "b", "c-2"), dmRow("temp_1_1", "failed one", "c-9"),
                                 dmRow("dmm-1", "a"), dmRow("temp_1_2", "no client id")};
    EXPECT_EQ(idsOf(mergeLoadedMessages(page, local)), (QStringList{"dmm-1", "dmm-2", "temp_1_1", "temp_1_2"}));
}

// Each message here except the dinner one contains the query, so it is the message's state, and
// not its text, that keeps the others out.
TEST(DmSearchTest, OnlyReadableSettledMessagesMatchNewestFirstOnceEach) {
    const auto at = [](const char* id, const char* content, const char* when) {
        DmMessage m = dmRow(QString::fromLatin1(id), QString::fromUtf8(content));
        m.createdAt = QString::fromLatin1(when);
        return m;
    };
    DmMessage pending = at("p", "Lunch soon", "2026-12-16T12:05:00Z");
    pending.isPending = true;
    DmMessage deleted = at("d", "lunch deleted", "2026-12-16T12:06:00Z");
    deleted.deletedAt = QStringLiteral("2026-12-16T12:07:00Z");
    // The text matches, but a message whose key is missing does not count as readable.
    DmMessage locked = at("l", "lunch", "2026-12-16T12:08:00Z");
    locked.encState = EncState::noKey;
    DmMessage opened = at("o", "LUNCH at noon", "2026-12-16T12:09:00Z");
    opened.encState = EncState::ok;
    const QList<DmMessage> messages{at("a", "lunch?", "2026-12-16T11:00:00Z"),
                                    pending,
                                    deleted,
                                    locked,
                                    opened,
                                    at("b", "dinner", "2026-12-16T13:00:00Z"),
                                    at("a", "lunch copy", "2026-12-16T14:00:00Z")};
    // The query is trimmed and compared without case. Of the two messages with id "a" the first in
    // the list is kept: the later copy, from 14:00, would have put "a" ahead of "o", which is from
    // 12:09.
    EXPECT_EQ(idsOf(searchDmMessages(messages, "  Lunch ")), (QStringList{"o", "a"}));
    // A query of blanks trims to nothing and finds nothing, instead of matching every message.
    EXPECT_TRUE(searchDmMessages(messages, "   ").isEmpty());
}

TEST(DmSearchTest, TheSnippetMarksEachOccurrenceOfTheQueryInAnyLetterCase) {
    // Joins the parts again with brackets around the marked ones, so the checks also notice text
    // that was lost or changed on the way.
    const auto marked = [](const QString& text, const QString& query) {
        QStringList shown;
        for (const DmSnippetPart& part : dmSearchSnippet(text, query))
            shown << (part.marked ? u'[' + part.text + u']' : part.text);
        return shown.join(QString());
    };
    EXPECT_EQ(marked("Picnic at the PICNIC spot", " picnic "), "[Picnic] at the [PICNIC] spot");
    // The search goes on behind the end of each match: after 0 to 1 it resumes at 2, which gives
    // two marks and not three.
    EXPECT_EQ(marked("aaaa", "aa"), "[aa][aa]") << "occurrences do not overlap";
    EXPECT_EQ(marked("no match here", "zebra"), "no match here");
    EXPECT_EQ(marked("anything", "   "), "anything");
    // Lower-casing "İ" makes the text longer: marks would land in the wrong place, so none is made.
    EXPECT_EQ(marked(QString::fromUtf8("İstanbul trip"), "trip"), QString::fromUtf8("İstanbul trip"));
}
