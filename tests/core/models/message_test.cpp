/*
 * Checks both message records, the plain Message and the ChatMessage used by the client, together
 * with reactions and tippers. ChatMessage adds client state such as pending and failed, the
 * author's profile map, and values worked out on demand from raw JSON members such as embedsJson.
 * The cases separate three kinds of input that are easy to mix up: a missing key, a null and a
 * value of the wrong type. Round trips compare serialised text, so they also fix which keys are
 * written and in what order.
 */
#include "core/models/chat_message.h"
#include "core/models/message.h"
#include "core/models/reaction.h"

#include "tests/core/models/model_test_support.h"

#include <gtest/gtest.h>

using namespace belmiq;
using namespace belmiq::testing;

namespace {

// Without a profile the message has no map at all, which differs from having an empty one.
ChatMessage withProfile(const char* id, const char* author, std::optional<Json> profile) {
    ChatMessage message(id, "c1", author, "hi", "t");
    message.profiles = std::move(profile);
    return message;
}

} // namespace

// A null author_id counts as missing, so the sender is used. Both record types run through the
// same cases and must agree.
TEST(Message, AuthorComesFromAuthorIdElseSenderId) {
    const struct {
        const char* json;
        const char* author;
    } cases[] = {
        {R"({"sender_id": "s"})", "s"},
        {R"({"author_id": "a", "sender_id": "s"})", "a"},
        {R"({"author_id": null, "sender_id": "s"})", "s"},
        {R"({})", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        EXPECT_EQ(Message::fromJson(json(c.json)).authorId, c.author);
        EXPECT_EQ(ChatMessage::fromJson(json(c.json)).authorId, c.author);
    }
}

TEST(Message, WritesItsOwnKeysOnly) {
    const Message message = Message::fromJson(json(
        R"({"id": "m1", "is_pinned": true, "is_system": true, "welcome_user_id": "u", "embeds": [], "invoked_by": "u"})"));
    // The pinned, system and welcome values from the input are not written. Several missing texts
    // appear as null or as empty text, while embeds appears here as the empty array that was read
    // and the absent components key is left out.
    EXPECT_EQ(serializeJson(message.toJson()),
              QByteArray(R"({"id":"m1","channel_id":"","author_id":"","content":"","attachment_url":null,)"
                         R"("edited_at":null,"deleted_at":null,"reply_to_id":null,"created_at":"","forwarded":false,)"
                         R"("embeds":[],"invoked_by":"u"})"));
}

TEST(ChatMessage, RoundTripsEveryMember) {
    // The components value is deliberately not a list: the raw JSON is kept and written back as it
    // came. No _failed key appears because the flag is false, whereas _pending is true and is
    // written.
    const char* text = R"({"id":"m1","channel_id":"c1","author_id":"u1","content":"hi","attachment_key":"k",)"
                       R"("attachment_url":"a.png","edited_at":null,"deleted_at":null,"reply_to_id":"m0",)"
                       R"("created_at":"2025-01-01T00:00:00Z","profiles":{"username":"ann"},"_pending":true,)"
                       R"("is_pinned":true,"forwarded":true,"welcome_user_id":"u2","invoked_by":"u3",)"
                       R"("invoked_command":"roll","welcome_overlay":{"x":0.5},"embeds":[{"title":"T"}],)"
                       R"("components":"odd"})";
    const ChatMessage message = ChatMessage::fromJson(json(text));
    EXPECT_TRUE(message.isPending);
    EXPECT_FALSE(message.isFailed);
    EXPECT_EQ(serializeJson(message.toJson()), QByteArray(text));
    EXPECT_EQ(serializeJson(ChatMessage::fromJson(message.toJson()).toJson()), QByteArray(text));
    EXPECT_EQ(message.toString(), "ChatMessage(id: m1, channelId: c1)");
}

TEST(ChatMessage, FlagsAreTrueOnlyForTrue) {
    // The text "true" and the number 1 leave a flag false without an error. A wrong type for
    // profiles or content throws.
    const ChatMessage message = ChatMessage::fromJson(json(R"({"is_pinned": "true", "_failed": 1, "is_system": true})"));
    EXPECT_FALSE(message.isPinned);
    EXPECT_FALSE(message.isFailed);
    EXPECT_TRUE(message.isSystem);
    EXPECT_THROW(ChatMessage::fromJson(json(R"({"profiles": "ann"})")), JsonFormatError);
    EXPECT_THROW(ChatMessage::fromJson(json(R"({"content": 1})")), JsonFormatError);
}

TEST(ChatMessage, FromMessageStartsWithoutClientState) {
    const Message message = Message::fromJson(json(R"({"id": "m1", "attachment_url": "a", "is_pinned": true})"));
    const ChatMessage chat = ChatMessage::fromMessage(message, std::nullopt);
    // A Message has no attachment key to hand over, so the url alone must be enough for
    // hasAttachment.
    EXPECT_EQ(chat.attachmentKey, std::nullopt);
    EXPECT_FALSE(chat.isPending);
    EXPECT_FALSE(chat.isFailed);
    EXPECT_FALSE(chat.profiles);
    EXPECT_TRUE(chat.isPinned);
    EXPECT_TRUE(chat.hasAttachment());
    EXPECT_EQ(ChatMessage::fromMessage(message, json(R"({"username": "a"})")).profiles->at("username"), "a");
}

TEST(ChatMessage, CopyWithClearsOnlyWhereAsked) {
    ChatMessage message("m1", "c1", "u1", "hi", "t");
    message.profiles = json(R"({"username": "ann"})");
    message.deletedAt = "d";
    message.embedsJson = json(R"([{"title": "T"}])");

    // An empty optional has two meanings here: for content it means "keep", for profiles it clears
    // the value. Leaving a member out, as with deletedAt, keeps it.
    const ChatMessage cleared = message.copyWith({.content = std::nullopt, .profiles = std::nullopt});
    EXPECT_FALSE(cleared.profiles);
    EXPECT_EQ(cleared.content, "hi");
    EXPECT_EQ(cleared.deletedAt, "d");
    EXPECT_EQ(cleared.embeds().size(), 1);

    // Naming deletedAt with an empty value clears it, while the unnamed profiles stay. Designated
    // initialisers must follow the order in which the members are declared.
    const ChatMessage failed = message.copyWith({.deletedAt = std::nullopt, .isFailed = true, .isPending = false});
    EXPECT_EQ(failed.deletedAt, std::nullopt);
    EXPECT_TRUE(failed.isFailed);
    EXPECT_EQ(failed.profiles, message.profiles);
}

TEST(ChatMessage, DerivedValuesAreComputedOnceAndNotCopied) {
    ChatMessage message("m1", "c1", "u1", "hi", "2025-01-01T00:00:00Z");
    message.embedsJson = json(R"([{"title": "A"}])");
    message.welcomeOverlayJson = json(R"({"x": 0.5, "y": 0.5, "size": 0.1})");
    // These reads come before the copy on purpose: they work out the values, so that a result
    // wrongly carried over to the copy would show up below.
    EXPECT_EQ(message.embeds().front().title, "A");
    EXPECT_TRUE(message.welcomeOverlay());
    EXPECT_TRUE(message.components().isEmpty());
    EXPECT_EQ(message.createdAtDt()->date().year(), 2025);

    ChatMessage copy = message;
    // The copy must read its own JSON and find two embeds, the empty object included, while the
    // original still answers with its single "A".
    copy.embedsJson = json(R"([{"title": "B"}, {}])");
    EXPECT_EQ(copy.embeds().size(), 2);
    EXPECT_EQ(message.embeds().front().title, "A");
    EXPECT_FALSE(ChatMessage("m", "c", "u", "", "not a time").createdAtDt());
}

// Only a and d need a profile. Author a has none and appears once despite two messages, and d is
// marked partial. The deleted b, the complete c, the empty id and the cached author are left out.
TEST(ChatMessage, AuthorsNeedingAProfileAreListedOnce) {
    const QList<ChatMessage> messages = {
        withProfile("1", "a", std::nullopt),
        withProfile("2", "a", std::nullopt),
        withProfile("3", "b", json(R"({"_deleted": true})")),
        withProfile("4", "c", json(R"({"username": "c"})")),
        withProfile("5", "d", json(R"({"display_name": "D", "_partial": true})")),
        withProfile("6", "", std::nullopt),
        withProfile("7", "cached", std::nullopt),
    };
    const auto isCached = [](const QString& id) { return id == "cached"; };
    EXPECT_EQ(ChatMessage::authorsNeedingProfile(messages, isCached), (QStringList{"a", "d"}));
}

TEST(ChatMessage, AuthorNameAndAvatarFromTheProfileMap) {
    // An empty display name is used as it is, and only null moves on to the username. The deleted
    // mark beats a name that is still in the map.
    const struct {
        const char* profile; // nullptr: no map
        const char* name;
    } cases[] = {
        {R"({"display_name": "", "username": "ann"})", ""},
        {R"({"display_name": null, "username": "ann"})", "ann"},
        {R"({})", "[anonymous]"},
        {nullptr, "[anonymous]"},
        {R"({"_deleted": true, "display_name": "Ann"})", "[deleted_user]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.profile ? c.profile : "none");
        const ChatMessage message =
            withProfile("m", "u", c.profile ? std::optional<Json>(json(c.profile)) : std::nullopt);
        EXPECT_EQ(message.authorDisplayName(bracketKey), c.name);
    }
    // A wrong type inside the map is noticed when the name is read, not when the profile is set.
    EXPECT_THROW(withProfile("m", "u", json(R"({"display_name": 5})")).authorDisplayName(bracketKey), JsonFormatError);

    // The flags in the map also need a JSON true, so 1 does not make a bot. A deleted author shows
    // no avatar even if the map still has one.
    const ChatMessage guest = withProfile("m", "u", json(R"({"avatar_url": "a.png", "is_guest": true, "is_bot": 1})"));
    EXPECT_EQ(guest.authorAvatarUrl(), "a.png");
    EXPECT_TRUE(guest.authorIsGuest());
    EXPECT_FALSE(guest.authorIsBot());
    EXPECT_EQ(withProfile("m", "u", json(R"({"avatar_url": "a.png", "_deleted": true})")).authorAvatarUrl(),
              std::nullopt);
}

TEST(ChatMessage, WelcomeOverlayNameTakesTheFirstNonBlankText) {
    const auto named = [](const char* overlay) {
        ChatMessage message("m", "c", "u", "", "t");
        message.welcomeOverlayJson = json(overlay);
        return message.welcomeOverlayName();
    };
    // Blank text gives way to the name, but the chosen text is returned untrimmed and with its
    // placeholder still in it.
    EXPECT_EQ(named(R"({"text": "   ", "name": "Ann"})"), "Ann");
    EXPECT_EQ(named(R"({"text": " Hi {username} "})"), " Hi {username} ");
    // A number as the text, or an overlay that is not an object, gives no name and does not throw.
    EXPECT_EQ(named(R"({"text": 3})"), std::nullopt);
    EXPECT_EQ(named(R"(["Ann"])"), std::nullopt);
}

TEST(Reaction, ReadsUsersInTextFormAndEqualsByEmoji) {
    const Reaction reaction = Reaction::fromJson(json(R"({"emoji": "x", "user_ids": [1, null]})"));
    EXPECT_EQ(reaction.count, 0);
    // Each id is turned into text, so a null in the list becomes the word "null" and is not
    // skipped.
    EXPECT_EQ(reaction.userIds, (QStringList{"1", "null"}));
    // A fractional count is an error here; it is not cut down to 2.
    EXPECT_THROW(Reaction::fromJson(json(R"({"count": 2.5})")), JsonFormatError);
    EXPECT_THROW(Reaction::fromJson(json(R"({"user_ids": "u1"})")), JsonFormatError);
    // The counts 5 and 0 differ, yet the two are equal because only the emoji is compared.
    EXPECT_EQ(Reaction::fromJson(json(R"({"emoji": "x", "count": 5})")), reaction);
    EXPECT_EQ(serializeJson(reaction.toJson()), QByteArray(R"({"emoji":"x","count":0,"user_ids":["1","null"]})"));
    EXPECT_EQ(reaction.toString(), "Reaction(emoji: x, count: 0)");
}

TEST(Tipper, ReadsTextForms) {
    // A numeric id is accepted as text, and an empty hat is the same as none.
    const Tipper tipper = Tipper::fromJson(json(R"({"user_id": 42, "hat_id": ""})"));
    EXPECT_EQ(tipper.userId, "42");
    EXPECT_EQ(tipper.hatId, std::nullopt);
    const Tipper empty = Tipper::fromJson(json("{}"));
    EXPECT_EQ(empty.userId, "");
    EXPECT_EQ(empty.hatId, std::nullopt);
    EXPECT_EQ(Tipper::fromJson(json(R"({"hat_id": "crown"})")).hatId, "crown");
}
