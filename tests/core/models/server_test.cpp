/*
 * Checks the server, channel and server-info records by parsing JSON, writing it back and
 * comparing bytes, and checks how names are suggested for a new server. The round-trip tests
 * compare whole texts, so a key that is added, dropped or moved in toJson makes them fail. Other
 * tests cover copying with changes, merging two views of one server and the fallbacks for missing
 * or unusual values. The suggestion tests replace the translated texts with a small lookup
 * function, so their results do not depend on a language.
 */
#include "core/models/channel.h"
#include "core/models/rivovur_server_info.h"
#include "core/models/server.h"
#include "core/models/server_name_suggestion.h"

#include "tests/core/models/model_test_support.h"

#include <gtest/gtest.h>

using namespace belmiq;
using namespace belmiq::testing;

TEST(Server, RoundTripsEveryKeyInOrder) {
    // The keys stand in the order toJson writes them, and the unset ones appear as null instead of
    // being left out. A new key in toJson has to be added here at the same place.
    const char* text = R"({"id":"s1","owner_id":"u1","name":"Keep","slug":"keep","description":null,)"
                       R"("icon_url":"i.png","banner_url":null,"api_url":"https://keep.example","is_public":true,)"
                       R"("public_listing_banned":false,"is_public_effective":true,"tags":["rpg","3"],)"
                       R"("category":"games","join_member_cap":null,"member_count":12,"online":true,)"
                       R"("online_count":3,"voice_count":null,"created_at":null,"is_official":false,)"
                       R"("tier":"free","supercharged":true,"clan_tag":"ABC","position":2,)"
                       R"("last_channel_id":"c1","joined_at":"2025-01-01T00:00:00Z"})";
    EXPECT_EQ(serializeJson(Server::fromJson(json(text)).toJson()), QByteArray(text));
}

TEST(Server, CopyWithTellsALeftOutValueFromAClearedOne) {
    const Server server = Server::fromJson(json(R"({"id": "s1", "clan_tag": "ABC", "position": 4, "joined_at": "j"})"));
    // The two fields treat std::nullopt differently: clanTag is cleared by it, while position
    // reads it as no change and stays 4. joinedAt is not mentioned and is kept.
    const Server cleared = server.copyWith({.clanTag = std::nullopt, .position = std::nullopt});
    EXPECT_EQ(cleared.clanTag, std::nullopt);
    EXPECT_EQ(cleared.position, 4);
    EXPECT_EQ(cleared.joinedAt, "j");

    // Designated initialisers must follow the order in which the members are declared, so
    // reordering the members of the changes struct breaks calls like this one.
    const Server changed = server.copyWith({.lastChannelId = "c9", .supercharged = true});
    EXPECT_EQ(changed.lastChannelId, "c9");
    EXPECT_TRUE(changed.supercharged);
    EXPECT_EQ(changed.clanTag, "ABC");
}

TEST(Server, TakesMembershipFromItsListEntry) {
    const Server fetched =
        Server::fromJson(json(R"({"id": "s1", "name": "New name", "position": 0, "last_channel_id": "c1"})"));
    const Server listed = Server::fromJson(json(R"({"id": "s1", "name": "Old", "position": 5, "joined_at": "j"})"));
    // Name comes from the fetched record; position, last channel and join time come from the list
    // entry. An absent value is taken over too: the entry has no last_channel_id, so the fetched
    // "c1" is replaced by nothing.
    const Server merged = fetched.withMembershipOf(listed);
    EXPECT_EQ(merged.name, "New name");
    EXPECT_EQ(merged.position, 5);
    EXPECT_EQ(merged.lastChannelId, std::nullopt);
    EXPECT_EQ(merged.joinedAt, "j");
}

TEST(Server, SmallRecordsRoundTripAndShowTheirTextForms) {
    const char* category = R"({"id":"k1","name":"Talk","position":1,"created_at":null})";
    const char* invite = R"({"id":"i1","code":"abc","created_by":"u1","max_uses":null,"uses":3,)"
                         R"("expires_at":null,"created_at":"t"})";
    const char* ban = R"({"id":"b1","user_id":"u2","reason":null,"banned_by":"u1","created_at":"t"})";
    EXPECT_EQ(serializeJson(Category::fromJson(json(category)).toJson()), QByteArray(category));
    EXPECT_EQ(serializeJson(Invite::fromJson(json(invite)).toJson()), QByteArray(invite));
    EXPECT_EQ(serializeJson(Ban::fromJson(json(ban)).toJson()), QByteArray(ban));

    EXPECT_EQ(Category::fromJson(json(category)).copyWith(7).position, 7);
    EXPECT_EQ(Invite::fromJson(json(invite)).toString(), "Invite(code: abc, uses: 3)");
    EXPECT_EQ(Ban::fromJson(json(ban)).toString(), "Ban(userId: u2)");
    // A name that looks like a QString::arg marker has to come out unchanged. Chained arg calls
    // would replace it if another value were filled in after the name.
    EXPECT_EQ(Server::fromJson(json(R"({"id":"s","name":"%1"})")).toString(), "Server(id: s, name: %1)");
}

TEST(RivovurServerInfo, NamesAndModes) {
    const auto info = [](const char* url, const char* text) { return RivovurServerInfo::fromJson(url, json(text)); };
    // An empty name falls back to the host, without scheme or port. An address without a scheme,
    // as in the next check, yields an empty host.
    EXPECT_EQ(info("https://chat.example:8443", R"({"name": ""})").displayName(), "chat.example");
    EXPECT_EQ(info("chat.example", R"({})").host(), "");
    EXPECT_EQ(info("https://h", R"({"name": "Home"})").displayName(), "Home");
    EXPECT_TRUE(info("https://h", R"({"registration_mode": "closed"})").isClosed());
    // The mode is compared with case: "Open" is not "open" and so still needs an invite.
    EXPECT_TRUE(info("https://h", R"({"registration_mode": "Open"})").needsInvite());
    EXPECT_FALSE(info("https://h", R"({"registration_mode": "open"})").needsInvite());
}

namespace {

// Stands in for the translated texts. A key other than the two tested here gets the plain
// possessive pattern. The places are captured by value because the returned function outlives the
// parameter.
TextLookup serverNames(QString places) {
    return [places](const QString& key) -> QString {
        if (key == "server_name_places")
            return places;
        if (key == "server_name_pattern_vowel")
            return "{place} d'{name}";
        return "{name}'s {place}";
    };
}

} // namespace

TEST(SuggestServerName, BuildsFromThePlacesAndAvoidsTheCurrentText) {
    // Places are separated by "|" and trimmed, so " | " holds none and the suggestion is empty.
    // Without a user name the place stands alone with a capital letter, as in "Keep"; after a name
    // it keeps its case.
    EXPECT_EQ(suggestServerName(QString("Ann"), "", serverNames(" | ")), "");
    EXPECT_EQ(suggestServerName(std::nullopt, "", serverNames(" keep ")), "Keep");
    EXPECT_EQ(suggestServerName(QString("  Bob "), "", serverNames("keep")), "Bob's keep");
    // The accented É counts as a vowel, so the vowel pattern is used.
    EXPECT_EQ(suggestServerName(QString("Émile"), "", serverNames("keep")), "keep d'Émile");
    // The only suggestion is the avoided text: it comes back anyway.
    EXPECT_EQ(suggestServerName(QString("Bob"), "Bob's keep", serverNames("keep")), "Bob's keep");
    // Repeated so that a choice which avoids the current text by luck alone would be noticed.
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(suggestServerName(QString("Bob"), "Bob's keep", serverNames("keep|lair")), "Bob's lair");

    // The name has 45 characters. A cut after 40 takes the 39 x and the space, and the space must
    // go as well, or it would stand before the "'s".
    const QString longName = QString(39, 'x') + " y" + QString(4, 'z');
    EXPECT_EQ(suggestServerName(longName, "", serverNames("keep")), QString(39, 'x') + "'s keep");
    // The pattern would give 40 + 3 + 70 = 113 characters, so the result is cut to 100.
    const auto tooLong = suggestServerName(QString(40, 'n'), "", serverNames(QString(70, 'p')));
    EXPECT_EQ(tooLong.size(), 100);
}

TEST(Channel, ThreadKeysAreWrittenOnlyForThreads) {
    // is_archived is set in the input but the channel has no parent, so the flag is not written
    // back. category_id is written even when null, whereas has_access is left out when it was not
    // given.
    const Json plain = Channel::fromJson(json(R"({"id": "c1", "is_archived": true})")).toJson();
    EXPECT_FALSE(plain.contains("is_pinned"));
    EXPECT_FALSE(plain.contains("is_archived"));
    EXPECT_TRUE(plain.at("category_id").is_null());
    EXPECT_FALSE(plain.contains("has_access"));

    // With a parent channel the thread keys are written, including is_pinned although it is false.
    const char* thread = R"({"id":"t1","category_id":null,"name":"Plans","type":"text","visibility":"public",)"
                         R"("position":0,"created_at":null,"topic":"","has_access":true,"parent_channel_id":"c1",)"
                         R"("thread_starter_message_id":"m1","thread_creator_id":"u1","last_activity_at":"t",)"
                         R"("is_pinned":false,"is_archived":true,"game_dm_user_id":"u1"})";
    EXPECT_EQ(serializeJson(Channel::fromJson(json(thread)).toJson()), QByteArray(thread));
}

TEST(Channel, KindsGameMasterAndCopy) {
    const Channel game = Channel::fromJson(json(R"({"id": "g", "type": "game", "game_dm_user_id": "u1"})"));
    EXPECT_TRUE(game.isGame());
    EXPECT_FALSE(game.isText());
    EXPECT_TRUE(game.isDm("u1"));
    EXPECT_FALSE(game.isDm("u2"));
    // A channel without a game master must not match an empty user id.
    EXPECT_FALSE(Channel().isDm(""));

    const Channel moved = game.copyWith(std::nullopt, 3);
    EXPECT_EQ(moved.categoryId, std::nullopt);
    EXPECT_EQ(moved.position, 3);
    EXPECT_EQ(moved.toString(), "Channel(id: g, name: , type: game)");
}
