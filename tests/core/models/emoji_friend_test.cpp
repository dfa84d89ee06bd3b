/*
 * Checks custom emoji and friend records: how they are read from JSON, written back and turned
 * into text. Emoji reading is strict about names and flags but lenient about times. Friend records
 * are compared with their exact source text, so key order and written nulls matter as well as
 * values. The last test passes a written profile on to the user status code, which reads the JSON
 * form and not the profile type.
 */
#include "core/models/custom_emoji.h"
#include "core/models/friend.h"
#include "core/models/user_status.h"

#include "tests/core/models/model_test_support.h"

#include <gtest/gtest.h>

using namespace belmiq;
using namespace belmiq::testing;

TEST(CustomEmoji, TokensNameTheOwningServerWhenThereIsOne) {
    const CustomEmoji still = CustomEmoji::fromJson(json(R"({"id": "e1", "name": "wave", "source_server_id": "s1"})"));
    const CustomEmoji animated = CustomEmoji::fromJson(json(R"({"id": "e2", "name": "spin", "animated": true})"));
    const struct {
        const char* name;
        // The last case binds this reference to a temporary. Brace initialisation of an aggregate
        // extends the temporary's life to that of the array, so it is still valid in the loop; a
        // constructor on this struct would end that.
        const CustomEmoji& emoji;
        std::optional<QString> serverId;
        const char* token;
    } cases[] = {
        {"source server", still, std::nullopt, "<:wave:e1@s1>"},
        {"given server wins", still, QString("s2"), "<:wave:e1@s2>"},
        {"animated, personal", animated, std::nullopt, "<a:spin:e2>"},
        // A lone "@" would not parse back as a token.
        {"empty given server", animated, QString(""), "<a:spin:e2>"},
        {"empty source server", CustomEmoji::fromJson(json(R"({"id": "e3", "name": "x", "source_server_id": ""})")),
         std::nullopt, "<:x:e3>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.emoji.toToken(c.serverId), c.token);
    }
}

TEST(CustomEmoji, ReadsItsTimeLooselyAndCopiesWithoutClearing) {
    const CustomEmoji emoji = CustomEmoji::fromJson(
        json(R"({"id": "e1", "created_at": 0, "file_size": 10, "source_server_id": "s1", "url": "a.png"})"));
    // A number or unreadable text as the time gives no time, whereas a wrong type for the flag or
    // the name throws.
    EXPECT_EQ(emoji.createdAt, std::nullopt);
    EXPECT_EQ(CustomEmoji::fromJson(json(R"({"created_at": "soon"})")).createdAt, std::nullopt);
    EXPECT_EQ(CustomEmoji::fromJson(json(R"({"created_at": "2025-01-01T00:00:00Z"})")).createdAt->date().year(), 2025);
    EXPECT_THROW(CustomEmoji::fromJson(json(R"({"animated": "true"})")), JsonFormatError);
    EXPECT_THROW(CustomEmoji::fromJson(json(R"({"name": 3})")), JsonFormatError);

    // In copyWith an empty optional means "keep", so the source server stays s1; a copy cannot be
    // used to clear it.
    const CustomEmoji kept = emoji.copyWith({.sourceServerId = std::nullopt, .url = "b.png"});
    EXPECT_EQ(kept.sourceServerId, "s1");
    EXPECT_EQ(kept.url, "b.png");
    EXPECT_EQ(emoji.copyWith({.sourceServerId = "s2"}).sourceServerId, "s2");
}

TEST(Friend, RoundTripsWithItsProfileAndFindsTheOtherParty) {
    const char* text = R"({"id":"f1","user_id":"me","friend_id":"u2","status":"accepted","created_at":"t",)"
                       R"("friend":{"id":"u2","username":"bo","display_name":null,"avatar_url":null,)"
                       R"("status":"online","last_seen":"t"}})";
    const Friend row = Friend::fromJson(json(text));
    EXPECT_EQ(serializeJson(row.toJson()), QByteArray(text));
    EXPECT_EQ(row.otherPartyId("me"), "u2");

    // A profile that is not an object is dropped, and the key is then left out when writing, not
    // written as null. Here the user is on the friend_id side, so the other party is user_id.
    const Friend bare = Friend::fromJson(json(R"({"id": "f2", "user_id": "u3", "friend_id": "me", "friend": []})"));
    EXPECT_FALSE(bare.friendProfile);
    EXPECT_FALSE(bare.toJson().contains("friend"));
    EXPECT_EQ(bare.otherPartyId("me"), "u3");
    EXPECT_EQ(bare.toString(), "Friend(id: f2, friendId: me)");
}

TEST(Friend, ProfileWithoutLastSeenShowsOffline) {
    ManualClockScope time;
    const FriendProfile profile = FriendProfile::fromJson(json(R"({"id": "u2", "status_message": "hi"})"));
    EXPECT_EQ(profile.status, "offline");
    EXPECT_EQ(profile.lastSeen, "");
    const Json written = profile.toJson();
    // A missing tag is left out of the written profile.
    EXPECT_FALSE(written.contains("tag"));
    EXPECT_EQ(written.at("status_message"), "hi");

    // The record says "online", but without a last-seen time the status code does not believe it.
    const Json online = FriendProfile::fromJson(json(R"({"id": "u2", "status": "online"})")).toJson();
    EXPECT_EQ(getActualUserStatus(online), "offline");
}
