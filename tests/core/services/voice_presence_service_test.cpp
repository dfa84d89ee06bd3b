/*
 * Runs the voice presence service against a development server and watches the result through the
 * socket of a second user, Brook. The tests cover joining, changing state, leaving, lost sockets,
 * delivery to a subscriber and sending over a separate voice socket. Delivery is asynchronous, so
 * they wait for a count of events or a server state before looking at any content.
 */
#include "core/api/ws_client.h"
#include "core/services/voice_presence_service.h"
#include "tests/support/community_fixture.h"

#include <gtest/gtest.h>

using namespace belmiq;
using belmiq::testing::awaitTask;
using belmiq::testing::CommunityTest;
using belmiq::testing::PeerUser;
using belmiq::testing::waitUntil;

namespace {

class VoicePresenceTest : public CommunityTest {
protected:
    void SetUp() override {
        // The base fixture goes first, because the peer is added through it.
        CommunityTest::SetUp();
        brook = &addPeer("brook@example.com");
    }
    // The users the last "voice_presence_update" of `channelId` named, as Brook saw it.
    QList<Json> lastSeenIn(const QString& channelId) {
        // Each matching event replaces the list, so the latest one wins. An empty result means
        // either that the last update named nobody or that no update came for this channel, which
        // is why callers first wait on updatesSeen().
        QList<Json> users;
        for (const Json& event : brook->eventsOf("voice_presence_update"))
            if (event["channel_id"] == channelId.toStdString())
                users = VoicePresenceService::userEntries(event["users"]);
        return users;
    }
    // Counts the updates of all channels since Brook connected; it never goes back, so tests wait
    // for 1, then 2, then 3.
    int updatesSeen() const { return int(brook->eventsOf("voice_presence_update").size()); }

    // Points at the peer that addPeer returned. It has to stay valid when a test adds further
    // peers, as the test with Brook's second device does.
    PeerUser* brook = nullptr;
    VoicePresenceService voice{config};
};

} // namespace

TEST_F(VoicePresenceTest, JoinStateAndLeaveReachTheOtherMembers) {
    // Brook must be listening before the join is sent, or the update would pass him by.
    ASSERT_TRUE(brook->connectSocket());
    voice.sendVoiceJoin(std::nullopt, "c2", false, true, "Ada");
    ASSERT_TRUE(waitUntil([&] { return updatesSeen() == 1; }));
    QList<Json> users = lastSeenIn("c2");
    ASSERT_EQ(users.size(), 1);
    EXPECT_EQ(users[0]["user_id"], ownId());
    EXPECT_EQ(users[0]["username"], "Ada");
    // The join was sent without an avatar, which reaches the others as an empty string.
    EXPECT_EQ(users[0]["avatar_url"], "");
    EXPECT_EQ(users[0]["mic_enabled"], true);

    const std::optional<QHash<QString, QList<Json>>> presence = awaitTask(voice.fetchPresence());
    ASSERT_TRUE(presence);
    EXPECT_EQ(presence->keys(), QStringList{"c2"});

    // The ping goes out first, so if it caused an update of its own, that would be the second one
    // and the flag checks below would fail.
    voice.sendVoicePing("c2");
    voice.sendVoiceStateUpdate(true, "c2", true, false, false, true);
    ASSERT_TRUE(waitUntil([&] { return updatesSeen() == 2; }));
    users = lastSeenIn("c2");
    EXPECT_EQ(users[0]["camera_enabled"], true);
    EXPECT_EQ(users[0]["deafened"], true);
    EXPECT_EQ(users[0]["mic_enabled"], false);
    EXPECT_EQ(users[0]["screen_sharing"], true);

    voice.sendVoiceLeave("c2");
    ASSERT_TRUE(waitUntil([&] { return updatesSeen() == 3; }));
    EXPECT_TRUE(lastSeenIn("c2").isEmpty());
    const auto detail = awaitTask(voice.fetchPresenceDetailFor(communityUrl()));
    ASSERT_TRUE(detail);
    // The emptied channel disappears from the presence map, while its name is still reported.
    EXPECT_TRUE(detail->channels.isEmpty());
    EXPECT_EQ(detail->channelNames.value("c2"), "lounge");
}

TEST_F(VoicePresenceTest, ASocketThatGoesLeavesItsChannel) {
    // The same user on a second socket: one takes the seat with a raw frame while the other
    // observes the update.
    PeerUser& brooksOtherDevice = addPeer("brook@example.com");
    ASSERT_TRUE(brook->connectSocket());
    ASSERT_TRUE(brooksOtherDevice.connectSocket());
    brooksOtherDevice.sendFrame({{"type", "voice_join"}, {"channel_id", "c2"}, {"username", "Brook"}});
    ASSERT_TRUE(waitUntil([&] { return updatesSeen() == 1; }));
    ASSERT_EQ(lastSeenIn("c2").size(), 1);
    // This closes Brook's observing socket too, so the outcome is read from the server's seats and
    // not from events.
    community.events().dropAll();
    ASSERT_TRUE(waitUntil([&] { return community.webSocketCount() == 0; }));
    EXPECT_TRUE(community.community().voice.seats.isEmpty());
}

TEST_F(VoicePresenceTest, EventsReachTheSubscriberWithTheirObjectsOnly) {
    QObject view;
    QList<std::pair<QString, QList<Json>>> updates;
    voice.subscribe(&view, [&](const QString& channelId, const QList<Json>& users) { updates.append({channelId, users}); });
    // Three events go out but two arrive. The one without a channel is dropped, null users become
    // an empty list, and from the mixed array only the object is kept, not the string or the
    // number.
    community.events().push({{"type", "voice_presence_update"}, {"users", Json::array({{{"user_id", "u1"}}})}});
    community.events().push({{"type", "voice_presence_update"}, {"channel_id", "c2"}, {"users", nullptr}});
    community.events().push({{"type", "voice_presence_update"}, {"channel_id", "c2"}, {"users", {{{"user_id", "u1"}}, "x", 3}}});
    ASSERT_TRUE(waitUntil([&] { return updates.size() == 2; }));
    EXPECT_EQ(updates[0].first, "c2");
    EXPECT_TRUE(updates[0].second.isEmpty());
    ASSERT_EQ(updates[1].second.size(), 1);
    EXPECT_EQ(updates[1].second[0]["user_id"], "u1");
}

TEST_F(VoicePresenceTest, TheVoiceSessionsSocketTakesTheFrames) {
    devserver::DevServer room;
    ASSERT_TRUE(room.listen());
    // The room server honours the tokens of the main server, so the same login can authenticate
    // there.
    room.acceptTokensOf(*server);
    WsClient roomSocket(room.url().toString());
    awaitTask(roomSocket.connect());
    // Frames are sent only once the room has authenticated the socket.
    ASSERT_TRUE(waitUntil([&] { return room.events().authenticatedCount() == 1; }));
    voice.setVoiceWs(&roomSocket);
    voice.sendVoiceJoin("/a.png", "c2", false, true, "Ada");
    ASSERT_TRUE(waitUntil([&] { return !room.community().voice.seats.isEmpty(); }));
    EXPECT_EQ(room.community().voice.seats.value(userId()).user["avatar_url"], "/a.png");
    // The community server saw no join, so the frame went to the voice socket instead of to both.
    EXPECT_TRUE(state().voice.seats.isEmpty());

    // Nothing connected: the frames are dropped quietly.
    voice.setVoiceWs(nullptr);
    // Without a voice socket the service uses the community's, as in the first test, so both have
    // to be closed to leave it with nothing to send on.
    roomSocket.disconnect();
    config.communityWs()->disconnect();
    EXPECT_NO_THROW(voice.sendVoicePing("c2"));
    EXPECT_NO_THROW(voice.sendVoiceLeave("c2"));
}

TEST_F(VoicePresenceTest, AFailedFetchGivesNothing) {
    // Without tokens the request cannot succeed; the failure comes back as an empty optional, not
    // as an exception.
    awaitTask(tokens->clearTokens());
    EXPECT_EQ(awaitTask(voice.fetchPresence()), std::nullopt);
}
