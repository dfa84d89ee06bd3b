/*
 * Fixes the JSON form of direct messages, attachments, conversations and participants, including
 * which malformed fields are tolerated and which throw JsonFormatError. The round trips compare
 * serialized bytes, so they cover key order and omitted fields as well as values. A message's
 * encryption state is worked out from its sealed body together with the stored state, and several
 * tests depend on that rule.
 */
#include "core/models/conversation.h"
#include "core/models/dm_message.h"

#include "tests/core/models/model_test_support.h"

#include <gtest/gtest.h>

using namespace belmiq;
using namespace belmiq::testing;

namespace {

DmMessage dm(const char* text) {
    return DmMessage::fromJson(json(text));
}

} // namespace

TEST(DmMessage, EncryptionStateFollowsTheSealedBody) {
    // A stored state counts only if it is spelled exactly. Otherwise the body decides: a non-empty
    // content_enc gives noKey, none gives plaintext. So "OK" alone reads as plaintext, but as
    // noKey next to "x". An empty content_enc is treated as no sealed body.
    const struct {
        const char* json;
        EncState state;
        bool sealed;
    } cases[] = {
        {R"({"content_enc": ""})", EncState::plaintext, false},
        {R"({"content_enc": "c2VhbGVk"})", EncState::noKey, true},
        {R"({"_enc_state": "ok"})", EncState::ok, false},
        {R"({"_enc_state": "OK"})", EncState::plaintext, false},
        {R"({"_enc_state": "OK", "content_enc": "x"})", EncState::noKey, true},
        {R"({"_enc_state": 3, "content_enc": "x"})", EncState::noKey, true},
        {R"({"_enc_state": "unavailable", "content_enc": "x"})", EncState::unavailable, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        const DmMessage message = dm(c.json);
        EXPECT_EQ(message.encState, c.state);
        EXPECT_EQ(message.contentEnc.has_value(), c.sealed);
    }
    // A fractional version is cut to 1, while a version given as a string throws.
    EXPECT_EQ(dm(R"({"enc_v": 1.9})").encV, 1);
    EXPECT_THROW(dm(R"({"enc_v": "1"})"), JsonFormatError);
    EXPECT_EQ(toString(EncState::noKey), "EncState.noKey");
}

TEST(DmMessage, RoundTripsAnOpenedMessage) {
    // The keys stand in the order toJson writes them, since the result is compared byte for byte;
    // a new field needs its place here too.
    const char* text = R"({"id":"d1","conversation_id":"c1","sender_id":"u1","content":"hello",)"
                       R"("attachment_key":"k1","attachment_url":null,"created_at":"t","deleted_at":"d",)"
                       R"("forwarded":true,"reply_to_id":"d0","edited_at":"e","client_msg_id":"cm",)"
                       R"("content_enc":"c2VhbGVk","enc_v":2,"_enc_state":"ok",)"
                       R"("_att":{"url":"https://f/x","n":"x.png","m":"image/png","s":10,"alg":1,"w":4,"h":3},)"
                       R"("kind":"call","meta":{"duration_s":95.7,"missed":false}})";
    const DmMessage message = dm(text);
    EXPECT_EQ(serializeJson(message.toJson()), QByteArray(text));
    // attachment_url is null, so the address comes from the opened attachment in "_att".
    EXPECT_EQ(message.resolvedAttachmentUrl(), "https://f/x");
    EXPECT_TRUE(message.isCallLine());
    // Fractions of a second are dropped: 95.7 becomes 95.
    EXPECT_EQ(message.callDuration(), std::chrono::seconds(95));
    EXPECT_FALSE(message.callMissed());

    // A plain message leaves out what it does not carry.
    EXPECT_EQ(serializeJson(dm(R"({"id": "d2"})").toJson()),
              QByteArray(R"({"id":"d2","conversation_id":"","sender_id":"","content":"","attachment_url":null,)"
                         R"("created_at":""})"));
}

TEST(DmMessage, SendFlagsAndAPlaintextSealedStateDoNotSurviveTheMapForm) {
    DmMessage message;
    message.id = "d1";
    // Sets a sealed body but leaves encState at its default. Reading the map back derives noKey
    // from the body, and isPending returns to false because it is a matter of this device's
    // sending only.
    message.contentEnc = "x";
    message.isPending = true;
    const DmMessage back = DmMessage::fromJson(message.toJson());
    EXPECT_FALSE(back.isPending);
    EXPECT_EQ(back.encState, EncState::noKey);
}

TEST(DmMessage, DerivedValues) {
    // An empty attachment_url counts as missing and lets "_att" step in; a filled one wins over
    // it. An "_att" that is no object is ignored.
    EXPECT_EQ(dm(R"({"attachment_url": "", "_att": {"url": "u"}})").resolvedAttachmentUrl(), "u");
    EXPECT_EQ(dm(R"({"attachment_url": "a", "_att": {"url": "u"}})").resolvedAttachmentUrl(), "a");
    EXPECT_EQ(dm(R"({"_att": "u"})").resolvedAttachmentUrl(), std::nullopt);
    // A call without meta lasts zero seconds, but a duration stored as a string throws.
    EXPECT_EQ(dm(R"({"kind": "call"})").callDuration(), std::chrono::seconds(0));
    EXPECT_THROW(dm(R"({"meta": {"duration_s": "9"}})").callDuration(), JsonFormatError);
    EXPECT_TRUE(dm(R"({"meta": {"missed": true}})").callMissed());
    // A null kind falls back to "text", and meta that is not an object is dropped.
    EXPECT_EQ(dm(R"({"kind": null})").kind, "text");
    EXPECT_FALSE(dm(R"({"meta": [1]})").meta);
    EXPECT_EQ(dm(R"({"created_at": "2025-01-01T00:00:00Z"})").createdAtDt()->date().year(), 2025);
}

TEST(DmMessage, CopyWithReplacesOrKeeps) {
    const DmMessage sealed = dm(R"({"id": "d1", "content": "…", "content_enc": "x", "attachment_key": "k",)"
                                R"( "edited_at": "e"})");
    AttachmentRef ref;
    ref.url = "https://f/x";
    // Fields not named keep their values, such as attachmentKey and the sealed body. Passing
    // nullopt for editedAt clears it, so for that field "not given" and "given as nothing" differ.
    const DmMessage opened =
        sealed.copyWith({.attachment = ref, .content = "hello", .editedAt = std::nullopt, .encState = EncState::ok});
    EXPECT_EQ(opened.content, "hello");
    EXPECT_EQ(opened.encState, EncState::ok);
    EXPECT_EQ(opened.attachment->url, "https://f/x");
    EXPECT_EQ(opened.editedAt, std::nullopt);
    EXPECT_EQ(opened.attachmentKey, "k");
    EXPECT_EQ(opened.contentEnc, "x");

    // For content and encState nullopt means keep, unlike attachment below, where it removes the
    // value. Callers cannot clear the first two this way.
    const DmMessage kept = opened.copyWith({.content = std::nullopt, .encState = std::nullopt});
    EXPECT_EQ(kept.content, "hello");
    EXPECT_EQ(kept.encState, EncState::ok);
    EXPECT_FALSE(kept.copyWith({.attachment = std::nullopt}).attachment);
}

TEST(AttachmentRef, RoundTripsWithItsPoster) {
    // The poster is an attachment reference nested in another. Its empty name and zero size are
    // still written, while fields that are absent, such as its duration, are left out.
    const char* text = R"({"k":"key","n":"clip.mp4","m":"video/mp4","s":2048,"fk":"ZmlsZWtleQ==","alg":1,)"
                       R"("dur":12.5,"poster":{"url":"p.jpg","n":"","m":"application/octet-stream","s":0,"alg":1}})";
    const AttachmentRef ref = AttachmentRef::fromJson(json(text));
    EXPECT_EQ(serializeJson(ref.toJson()), QByteArray(text));
    ASSERT_TRUE(ref.poster);
    EXPECT_EQ(ref.poster->url, "p.jpg");
    EXPECT_EQ(ref.dur, 12.5);
}

TEST(Conversation, ReadsParticipantsStrictlyAndTheLastMessageLoosely) {
    // A missing list means no participants, but a list with a wrong entry or a value that is no
    // list throws.
    EXPECT_TRUE(Conversation::fromJson(json(R"({"id": "c1"})")).participants.isEmpty());
    EXPECT_THROW(Conversation::fromJson(json(R"({"participants": [1]})")), JsonFormatError);
    EXPECT_THROW(Conversation::fromJson(json(R"({"participants": {}})")), JsonFormatError);
    // A last message that is not an object is ignored; one that is an object is read with the
    // message's own strict rules, so a numeric content throws.
    EXPECT_FALSE(Conversation::fromJson(json(R"({"last_message": "x"})")).lastMessage);
    EXPECT_THROW(Conversation::fromJson(json(R"({"last_message": {"content": 1}})")), JsonFormatError);
    // The count must be a JSON integer: even 1.0 throws, whereas a message's enc_v accepts
    // fractions.
    EXPECT_THROW(Conversation::fromJson(json(R"({"unread_count": 1.0})")), JsonFormatError);
}

TEST(Conversation, RoundTripsItsMapForm) {
    const char* text = R"({"id":"c1","is_group":true,"is_self":true,"name":"Crew","created_by":"u1",)"
                       R"("created_at":"t","updated_at":"t2","participants":[{"user_id":"u1","username":"ann",)"
                       R"("display_name":null,"avatar_url":null,"last_read_at":null,"joined_at":"j",)"
                       R"("status":"online","last_seen":"s"}],"last_message":{"id":"d1","conversation_id":"c1",)"
                       R"("sender_id":"u1","content":"hi","attachment_url":null,"created_at":"t"},)"
                       R"("unread_count":3,"e2ee_since":"t0"})";
    const Conversation conversation = Conversation::fromJson(json(text));
    EXPECT_EQ(serializeJson(conversation.toJson()), QByteArray(text));
    // The text form gives the id and the number of participants, not their names.
    EXPECT_EQ(conversation.toString(), "Conversation(id: c1, participants: 1)");

    Conversation direct;
    direct.id = "c2";
    const Json written = direct.toJson();
    EXPECT_EQ(written.at("is_group"), false);
    // is_self is written only when true, while is_group is written as false and an absent name as
    // null.
    EXPECT_FALSE(written.contains("is_self"));
    EXPECT_TRUE(written.at("name").is_null());

    // Replacing the last message does not touch the unread count; that has to be updated
    // separately.
    const Conversation updated = conversation.copyWith(dm(R"({"id": "d9", "content": "new"})"));
    EXPECT_EQ(updated.lastMessage->content, "new");
    EXPECT_EQ(updated.unreadCount, 3);
}

// Two records of one user are equal even when their names differ. The hashes must then agree too,
// or QSet and QHash would hold the same user twice.
TEST(Participant, EqualsByUserId) {
    const Participant a = Participant::fromJson(json(R"({"user_id": "u1", "username": "a"})"));
    const Participant b = Participant::fromJson(json(R"({"user_id": "u1", "username": "b"})"));
    EXPECT_EQ(a, b);
    EXPECT_EQ(qHash(a), qHash(b));
    EXPECT_EQ(a.toString(), "Participant(userId: u1, username: a)");
}
