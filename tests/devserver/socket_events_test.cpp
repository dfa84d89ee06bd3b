/*
 * Checks which events reach the app's user over the community socket when somebody changes
 * something in the community. The fixture adds a second user as moderator, with a socket and all
 * permissions, who acts through the HTTP routes. nextEvent() runs such an action and returns the
 * first matching event on the app's side, which the tests compare with the request and, in places,
 * with the server's state.
 */
#include "core/api/ws_client.h"
#include "core/services/custom_emoji_service.h"
#include "tests/support/community_fixture.h"
#include "tools/devserver/member_permissions.h"

#include <gtest/gtest.h>

#include <functional>

using namespace belmiq;
using belmiq::testing::awaitTask;
using belmiq::testing::CommunityTest;
using belmiq::testing::PeerUser;
using belmiq::testing::waitUntil;

namespace {

// The app's community socket, subscribed by event type as the app's listeners subscribe, while
// a moderator acts through the community's routes.
class SocketEventsTest : public CommunityTest {
protected:
    void SetUp() override {
        CommunityTest::SetUp();
        // Kept as a pointer into the base fixture's peers. The bot test adds another peer and goes
        // on using it, so addPeer() must leave earlier peers where they are.
        moderator = &addPeer(QStringLiteral("brook@example.com"));
        ASSERT_TRUE(moderator->connectSocket());
        moderator->becomeMember(devserver::grant::all);
        grant(0);
        // A second voice channel, needed as the target for moving a member and for joining from
        // another device.
        addVoiceChannel("c3");
    }

    // The next event of `type` on the app's community socket after `act`.
    Json nextEvent(const QString& type, const std::function<void()>& act) {
        QList<Json> seen;
        QObject listening;
        // Connected before act() runs, so an event that arrives during the action is not missed.
        // `listening` is the context of the connection: it is destroyed before `seen`, which ends
        // the connection while the list that the lambda refers to still exists.
        QObject::connect(config.communityWs()->on(type), &WsEventChannel::event, &listening,
                         [&seen](const Json& event) { seen.append(event); });
        act();
        EXPECT_TRUE(waitUntil([&] { return !seen.isEmpty(); })) << type.toStdString();
        // If nothing came in time, this gives a null Json and does not read past the end of an
        // empty list.
        return seen.value(0);
    }
    void joinVoice(const char* channelId) {
        config.communityWs()->send({{"type", "voice_join"}, {"channel_id", channelId}});
        // The join is sent over the socket without waiting for an answer, so the server's seats
        // are polled until the user has one. Moderation before that would find nobody in voice.
        ASSERT_TRUE(waitUntil([&] { return state().voice.seats.contains(userId()); }));
    }
    // The body is taken by value because the target, the app's own user, is added to it here. It
    // has to be an object, which is why a request without fields passes Json::object().
    void moderate(const char* path, Json body) {
        body["user_id"] = ownId();
        ASSERT_EQ(moderator->request("POST", path, body).first, 200) << path;
    }

    PeerUser* moderator = nullptr;
};

TEST_F(SocketEventsTest, VoiceModerationReachesTheMemberAsTheVoiceSessionsEvents) {
    joinVoice("c2");
    struct Case {
        const char* path;
        Json body;
        const char* event;
        Json expected; // members of the event
    };
    // The cases build on each other in one voice session: the move to "c3" comes before the
    // disconnect, so the kick names "c3" and not the "c2" that was joined first.
    const Case cases[] = {
        {"/voice/server-mute", {{"muted", true}}, "voice_server_mute", {{"server_muted", true}}},
        {"/voice/server-mute", {{"muted", false}}, "voice_server_mute", {{"server_muted", false}}},
        {"/voice/server-deafen", {{"deafened", true}}, "voice_server_deafen", {{"server_deafened", true}}},
        {"/voice/move", {{"channel_id", "c3"}}, "voice_move", {{"channel_id", "c3"}}},
        {"/voice/disconnect", Json::object(), "voice_kick", {{"channel_id", "c3"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.event);
        const Json event = nextEvent(c.event, [&] { moderate(c.path, c.body); });
        // Only the listed members are compared. One that is absent from the event reads as null
        // and fails, even where false is expected.
        for (const auto& [key, value] : c.expected.items())
            EXPECT_EQ(event.value(key, Json()), value) << key;
    }
    EXPECT_FALSE(state().voice.seats.contains(userId()));
}

TEST_F(SocketEventsTest, JoiningVoiceOnAnotherDeviceEndsTheSessionOnTheFirst) {
    joinVoice("c2");
    const std::optional<QString> token = awaitTask(tokens->getValidAccessToken());
    ASSERT_TRUE(token);
    // Made with the app user's own token and id, not through addPeer(), so the server sees a
    // second connection of the same user.
    PeerUser otherDevice(community, *token, userId());
    ASSERT_TRUE(otherDevice.connectSocket());
    const Json event = nextEvent("voice_force_disconnect", [&] {
        otherDevice.sendFrame({{"type", "voice_join"}, {"channel_id", "c3"}});
    });
    // The event names the channel of the session that ended, not "c3", which the other device has
    // joined.
    EXPECT_EQ(event.value("channel_id", ""), "c2");
    EXPECT_TRUE(otherDevice.eventsOf("voice_force_disconnect").isEmpty()) << "not the joining device";
}

TEST_F(SocketEventsTest, WhatAMemberWearsGoesOnTheirProfileAndTheCommunityHearsOfIt) {
    const std::string id = moderator->userId().toStdString();
    // The profile starts without any worn item, so what is found there later was written by the
    // routes.
    community.state().profiles[id] = {{"id", id}, {"username", "brook"}};
    // An item must be owned before it can be worn. Rewards name it with its kind, as in
    // "hat:top_hat", while the route takes the bare "top_hat".
    for (const char* item : {"hat:top_hat", "weapon:dagger"})
        ASSERT_TRUE(community.rewards().grant(moderator->userId(), QString::fromLatin1(item),
                                              QStringLiteral("register")));
    struct Case {
        const char* path;
        Json body;
        const char* field;
    };
    for (const Case& wear : {Case{"/rewards/me/hat", {{"hat_id", "top_hat"}}, "worn_hat_id"},
                             Case{"/rewards/me/weapon", {{"weapon_id", "dagger"}}, "worn_weapon_id"}}) {
        const Json event = nextEvent("member_updated", [&] {
            EXPECT_EQ(moderator->request("PUT", QString::fromLatin1(wear.path), wear.body).first, 200);
        });
        EXPECT_EQ(event.value("member", Json::object()).value("user_id", ""), id) << wear.path;
        // Each body has a single member, so its first value is the item's id, and the profile must
        // hold the same one.
        EXPECT_EQ(community.state().profiles[id][wear.field], wear.body.begin().value()) << wear.path;
    }
}

TEST_F(SocketEventsTest, EmojiChangesCarryTheEmoji) {
    // The app's user uploads the emoji and needs the right for it, since SetUp left them with
    // none; the moderator deletes it.
    grant(devserver::grant::manageEmojis);
    CustomEmojiService emojis{CustomEmojiService::clientsOf(config)};
    CustomEmoji uploaded;
    const Json added = nextEvent("emoji_added", [&] {
        // Kept outside the lambda because the id is needed for the comparison and for the path of
        // the delete request.
        uploaded = awaitTask(emojis.uploadServer({"party", QByteArray("GIF89a"), "party.gif", "image/gif"}));
    });
    EXPECT_EQ(added["emoji"].value("id", ""), uploaded.id.toStdString());
    EXPECT_EQ(added["emoji"].value("name", ""), "party");
    const Json removed = nextEvent("emoji_removed", [&] {
        ASSERT_EQ(moderator->request("DELETE", "/emojis/" + uploaded.id).first, 200);
    });
    EXPECT_EQ(removed["emoji"].value("id", ""), uploaded.id.toStdString());
}

TEST_F(SocketEventsTest, InstallingABotChangesTheCommandsAndItsSocketItsPresence) {
    // The bot signs in as a user of its own.
    PeerUser& bot = addPeer(QStringLiteral("robot@example.com"));
    const std::string botId = bot.userId().toStdString();
    // Filed under the peer's user id, which is what ties that user's socket to the bot.
    community.state().bots[botId] = {{"id", botId}, {"name", "Robot"}, {"is_public", true}, {"requested_permissions", 0}};
    nextEvent("bot_commands_updated", [&] {
        ASSERT_EQ(moderator->request("POST", "/bots/install", {{"bot_id", botId}}).first, 201);
    });
    // addPeer() has not connected the bot, so its socket opens only here, while the app is already
    // listening for the presence event.
    const Json online = nextEvent("bot_presence", [&] { ASSERT_TRUE(bot.connectSocket()); });
    EXPECT_EQ(online.value("user_id", ""), botId);
    EXPECT_EQ(online.value("online", false), true);
    nextEvent("bot_commands_updated", [&] {
        ASSERT_EQ(moderator->request("DELETE", "/bots/" + bot.userId()).first, 200);
    });
}

} // namespace
