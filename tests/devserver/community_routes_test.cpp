#include "tests/devserver/dev_server_user.h"
#include "tests/support/wait.h"
#include "tools/devserver/dev_server.h"

#include <gtest/gtest.h>

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTest>
#include <QWebSocket>

#include <algorithm>
#include <memory>

using namespace belmiq::devserver;
using belmiq::devserver::testing::DevServerUser;
using belmiq::testing::waitUntil;

namespace {

class CommunityRoutesTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(server.listen()); }
    void makeAdmin(const DevServerUser& user) {
        server.state().members[user.id.toStdString()] = {{"roles", Json::array({{{"permissions", 0x40}}})}};
    }

    DevServer server;
};

} // namespace

TEST_F(CommunityRoutesTest, EveryCommunityRouteWantsAValidToken) {
    DevServerUser ada(server, "ada@example.com");
    const std::pair<const char*, const char*> routes[] = {
        {"GET", "/channels"},           {"POST", "/channels"},          {"GET", "/channels/c1"},
        {"PATCH", "/channels/c1"},      {"DELETE", "/channels/c1"},     {"GET", "/channels/c1/my-permissions"},
        {"GET", "/channels/c1/viewers"}, {"GET", "/categories"},         {"POST", "/categories"},
        {"POST", "/channels/c1/threads"}, {"GET", "/channels/c1/threads"}, {"GET", "/threads"},
        {"POST", "/threads/t1/close"},  {"PATCH", "/threads/t1/pin"},   {"POST", "/channels/c1/messages"},
        {"GET", "/channels/c1/messages"}, {"GET", "/channels/c1/messages/search"}, {"GET", "/channels/c1/messages/m-1"},
        {"PATCH", "/messages/m-1"},     {"DELETE", "/messages/m-1"},    {"GET", "/messages/m-1/edits"},
        {"PUT", "/messages/m-1/pin"},   {"DELETE", "/messages/m-1/pin/me"}, {"GET", "/channels/c1/pinned"},
        {"GET", "/channels/c1/pinned/me"}, {"GET", "/channels/unread"}, {"PUT", "/channels/c1/read"},
        {"PUT", "/channels/c1/unread"}, {"PUT", "/server/read"},        {"PUT", "/channels/c1/mute"},
        {"DELETE", "/channels/c1/mentions-only"}, {"GET", "/server/mute"}, {"PUT", "/server/mentions-only"},
        {"PUT", "/messages/m-1/reactions"}, {"PUT", "/messages/m-1/tips"}, {"POST", "/channels/c1/polls"},
        {"GET", "/messages/m-1/poll"},  {"POST", "/polls/p1/vote"},     {"POST", "/polls/p1/end"},
        {"PATCH", "/polls/p1"},         {"GET", "/voice/presence"},
    };
    for (const auto& [method, path] : routes) {
        SCOPED_TRACE(std::string(method) + " " + path);
        EXPECT_EQ(ada.request(method, path, Json::object(), QString()).first, 401);
        EXPECT_EQ(ada.request(method, path, Json::object(), ada.token + "x").first, 401);
    }
    EXPECT_EQ(ada.request("GET", "/channels").first, 200);
}

TEST_F(CommunityRoutesTest, APrivateChannelStaysWithItsViewers) {
    DevServerUser ada(server, "ada@example.com");
    DevServerUser brook(server, "brook@example.com");
    makeAdmin(ada);
    ASSERT_TRUE(ada.connectSocket());
    ASSERT_TRUE(brook.connectSocket());
    const auto [created, channel] = ada.request("POST", "/channels", {{"name", "staff"}, {"type", "text"}, {"visibility", "private"}});
    ASSERT_EQ(created, 201) << channel.dump();
    const QString id = QString::fromStdString(channel["id"].get<std::string>());
    ASSERT_EQ(ada.request("POST", "/channels/" + id + "/messages", {{"content", "secret"}}).first, 201);
    ASSERT_EQ(ada.request("POST", "/channels/c1/messages", {{"content", "public"}}).first, 201);

    ASSERT_TRUE(waitUntil([&] { return brook.count("new_message") == 1; }));
    EXPECT_EQ(brook.events.last()["message"]["content"], "public");
    EXPECT_EQ(brook.count("channel_access_updated"), 0);
    EXPECT_TRUE(waitUntil([&] { return ada.count("new_message") == 2; }));
    EXPECT_EQ(brook.request("GET", "/channels/" + id + "/messages").first, 404);
    EXPECT_EQ(brook.request("POST", "/channels/" + id + "/messages", {{"content", "let me in"}}).first, 404);
    EXPECT_EQ(brook.request("GET", "/channels").second["channels"].size(), 2);
    const Json unread = brook.request("GET", "/channels/unread").second["channels"];
    EXPECT_EQ(unread.size(), 1); // the text channel only: voice channels hold no messages
}

TEST_F(CommunityRoutesTest, SocketFramesReachTheOthersOnly) {
    DevServerUser ada(server, "ada@example.com");
    DevServerUser brook(server, "brook@example.com");
    ASSERT_TRUE(ada.connectSocket());
    ASSERT_TRUE(brook.connectSocket());
    ada.send({{"type", "typing"}, {"channel_id", "nope"}});
    ada.send({{"type", "voice_join"}, {"channel_id", "c1"}}); // a text channel has no voice
    ada.send({{"type", "typing"}, {"channel_id", "c1"}});
    ASSERT_TRUE(waitUntil([&] { return brook.count("typing") == 1; }));
    EXPECT_EQ(brook.events.last()["user_id"], ada.id.toStdString());
    EXPECT_EQ(brook.count("voice_presence_update"), 0);
    EXPECT_TRUE(server.community().voice.seats.isEmpty());

    // A read on one device reaches the user's other devices only.
    DevServerUser adaElsewhere(server, "ada@example.com");
    ASSERT_TRUE(adaElsewhere.connectSocket());
    ada.send({{"type", "mark_read"}, {"channel_id", "c1"}});
    ASSERT_TRUE(waitUntil([&] { return adaElsewhere.count("channel_read_update") == 1; }));
    brook.send({{"type", "typing"}, {"channel_id", "c1"}});
    ASSERT_TRUE(waitUntil([&] { return ada.count("typing") == 1; }));
    EXPECT_EQ(ada.count("channel_read_update"), 0);
    EXPECT_EQ(brook.count("channel_read_update"), 0);
    EXPECT_EQ(ada.count("typing"), 1);
}

TEST_F(CommunityRoutesTest, AUserWhoseLastSocketGoesIsOfflineToTheOthersUntilOneComesBack) {
    DevServerUser ada(server, "ada@example.com");
    ASSERT_TRUE(ada.connectSocket());
    auto brook = std::make_unique<DevServerUser>(server, "brook@example.com");
    const std::string brookId = brook->id.toStdString();
    ASSERT_TRUE(brook->connectSocket());
    ASSERT_EQ(brook->request("POST", "/profiles/me/presence", {{"status", "busy"}}).first, 200);
    auto brookElsewhere = std::make_unique<DevServerUser>(server, "brook@example.com");
    ASSERT_TRUE(brookElsewhere->connectSocket());
    const auto presenceOfBrook = [&] {
        QList<Json> seen;
        for (const Json& event : ada.events)
            if (event.value("type", "") == "presence_update" && event.value("user_id", "") == brookId)
                seen.append(event["status"]);
        return seen;
    };
    ASSERT_TRUE(waitUntil([&] { return presenceOfBrook() == QList<Json>{"busy"}; }));

    brook.reset();
    ASSERT_TRUE(waitUntil([&] { return server.events().authenticatedCount() == 2; }));
    EXPECT_EQ(presenceOfBrook(), QList<Json>{"busy"}) << "another device of brook's is still there";
    brookElsewhere.reset();
    ASSERT_TRUE(waitUntil([&] { return presenceOfBrook() == QList<Json>({"busy", "offline"}); }));
    EXPECT_EQ(server.state().profiles[brookId]["status"], "offline");

    DevServerUser brookAgain(server, "brook@example.com");
    ASSERT_TRUE(brookAgain.connectSocket());
    ASSERT_TRUE(waitUntil([&] { return presenceOfBrook() == QList<Json>({"busy", "offline", "busy"}); }));
    EXPECT_EQ(server.state().profiles[brookId]["status"], "busy");
}

TEST_F(CommunityRoutesTest, TheDemoCommunitySeatsEachAccountOnce) {
    DevServerUser ada(server, "ada@example.com");
    EXPECT_TRUE(ada.request("GET", "/me/servers").second["servers"].empty()) << "closed until opened";

    ASSERT_TRUE(server.openDemoCommunity());
    DevServerUser brook(server, "brook@example.com");
    const Json servers = brook.request("GET", "/me/servers").second["servers"];
    ASSERT_EQ(servers.size(), 1);
    EXPECT_EQ(servers[0]["server"]["id"], "s1");
    EXPECT_EQ(servers[0]["server"]["api_url"], server.communityUrl().toString().toStdString());
    EXPECT_NE(server.communityUrl(), server.url());
    EXPECT_EQ(brook.request("GET", "/channels").first, 200);
    const Json members = brook.request("GET", "/members").second["members"];
    EXPECT_TRUE(std::any_of(members.begin(), members.end(), [&](const Json& member) {
        return member["user_id"] == brook.id.toStdString();
    })) << "a seated account is on the community's member list: " << members.dump();

    ASSERT_EQ(brook.request("DELETE", "/me/servers/s1").first / 100, 2);
    EXPECT_TRUE(brook.request("GET", "/me/servers").second["servers"].empty()) << "leaving sticks";
}

// The demo table is run by whoever is seated first; the next account is a player at it, and a
// player's character reaches the game master.
TEST_F(CommunityRoutesTest, TheFirstSeatedAccountRunsTheDemoTable) {
    ASSERT_TRUE(server.openDemoCommunity());
    server.openDemoTable();
    DevServerUser ada(server, "ada@example.com");
    DevServerUser brook(server, "brook@example.com");
    const auto tableOf = [](DevServerUser& user) {
        user.request("GET", "/me/servers");
        const Json channels = user.request("GET", "/channels").second["channels"];
        for (const Json& channel : channels)
            if (channel["type"] == "game")
                return channel;
        return Json();
    };
    const Json seenByAda = tableOf(ada);
    ASSERT_TRUE(seenByAda.is_object()) << "the demo community has a game channel";
    EXPECT_EQ(seenByAda["name"], "tabletop");
    EXPECT_EQ(seenByAda["game_dm_user_id"], ada.id.toStdString());
    const Json seenByBrook = tableOf(brook);
    EXPECT_EQ(seenByBrook["game_dm_user_id"], ada.id.toStdString()) << "the seat stays with the first";

    const QString table = "/channels/" + QString::fromStdString(seenByAda["id"].get<std::string>());
    ASSERT_EQ(
        brook.request("POST", table + "/characters", {{"name", "Tamsin"}, {"data", Json::object()}}).first,
        201);
    const Json shown = ada.request("GET", table + "/characters").second["characters"];
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0]["owner_user_id"], brook.id.toStdString());
    EXPECT_EQ(brook.request("PUT", table + "/character-settings", {{"players_may_create", false}}).first, 403);
    EXPECT_EQ(ada.request("PUT", table + "/character-settings", {{"players_may_create", false}}).first, 200)
        << "the game master's own right";
}

// A large account for timing the app: seeded servers on every list, served by the demo community.
TEST_F(CommunityRoutesTest, SeededServersJoinTheDemoCommunityOnEveryList) {
    ASSERT_TRUE(server.openDemoCommunity());
    const qsizetype channelsBefore = server.community().channels.channels.size();
    server.seedServers(3, 2);
    DevServerUser brook(server, "brook@example.com");
    const Json servers = brook.request("GET", "/me/servers").second["servers"];
    ASSERT_EQ(servers.size(), 4);
    EXPECT_EQ(servers[0]["server"]["id"], "s1");
    EXPECT_EQ(servers[3]["server"]["id"], "seed-3");
    EXPECT_EQ(servers[3]["server"]["api_url"], server.communityUrl().toString().toStdString());
    EXPECT_EQ(qsizetype(brook.request("GET", "/channels").second["channels"].size()), channelsBefore + 6);
}

// With the demo community on its own port, the main port's sockets are core sockets and the
// community port's are community sockets: each hears only its own server's events.
TEST_F(CommunityRoutesTest, CoreAndCommunitySocketsHearOnlyTheirOwnServersEvents) {
    ASSERT_TRUE(server.openDemoCommunity());
    DevServerUser adaCore(server, "ada@example.com");
    DevServerUser adaCommunity(server, "ada@example.com");
    DevServerUser brook(server, "brook@example.com");
    ASSERT_TRUE(adaCore.connectSocket());
    ASSERT_TRUE(adaCommunity.connectSocket(server.communityUrl()));
    ASSERT_TRUE(brook.connectSocket(server.communityUrl()));

    ASSERT_EQ(brook.request("POST", "/channels/c1/messages", {{"content", "hello"}}).first, 201);
    server.state().profiles[adaCore.id.toStdString()]["username"] = "ada";
    ASSERT_EQ(brook.request("POST", "/friends/request", {{"username", "ada"}}).first, 200);
    // A status set on the core reaches the community's members.
    ASSERT_EQ(brook.request("POST", "/profiles/me/presence", {{"status", "idle"}}).first, 200);
    ASSERT_TRUE(waitUntil([&] {
        return adaCommunity.count("new_message") == 1 && adaCore.count("friend_request") == 1 &&
               adaCommunity.count("presence_update") == 1;
    }));
    EXPECT_EQ(adaCommunity.events.last()["user_id"], brook.id.toStdString());
    EXPECT_EQ(adaCore.count("presence_update"), 0);
    brook.send({{"type", "typing"}, {"channel_id", "c1"}});
    ASSERT_TRUE(waitUntil([&] { return adaCommunity.count("typing") == 1; }));
    EXPECT_EQ(adaCore.count("new_message"), 0);
    EXPECT_EQ(adaCore.count("typing"), 0);
    EXPECT_EQ(adaCommunity.count("friend_request"), 0);

    // A core socket's frames are not a community's: its "typing" is no channel typing.
    adaCore.send({{"type", "typing"}, {"channel_id", "c1"}});
    adaCommunity.send({{"type", "typing"}, {"channel_id", "c1"}});
    ASSERT_TRUE(waitUntil([&] { return brook.count("typing") == 1; }));
    QTest::qWait(100);
    EXPECT_EQ(brook.count("typing"), 1);
}

// A room token of a voice channel's room is the server's word that the user may connect: it is
// refused without Connect or sight of the channel, as the client's own permission check can be
// skipped by any other client.
TEST_F(CommunityRoutesTest, AVoiceChannelsRoomTokenWantsConnectOnAChannelTheUserSees) {
    DevServerUser ada(server, "ada@example.com");
    const qint64 everyoneButConnect = 0x1 | 0x2 | 0x100;
    const struct {
        const char* room;
        std::optional<qint64> everyone;
        int status;
    } cases[] = {
        {"channel_c2", std::nullopt, 200},            // the voice channel, with the everyone bits
        {"channel_c2", everyoneButConnect, 403},      // seen but not to be joined
        {"channel_c1", std::nullopt, 404},            // a text channel has no room
        {"channel_unknown", everyoneButConnect, 200}, // no channel of the community: the double's own
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.room);
        server.state().everyonePermissions = entry.everyone;
        const auto [status, answer] =
            ada.request("POST", "/livekit/token", {{"room", entry.room}, {"username", "ada"}});
        EXPECT_EQ(status, entry.status) << answer.dump();
        EXPECT_EQ(answer.contains("token"), entry.status == 200);
    }
}

TEST_F(CommunityRoutesTest, AnInviteWithAUseLimitRefusesTheUseAfterItsLast) {
    DevServerUser ada(server, "ada@example.com");
    makeAdmin(ada);
    const auto [created, invite] = ada.request("POST", "/invites", {{"max_uses", 1}});
    ASSERT_EQ(created, 201) << invite.dump();
    const std::string code = invite.value("code", "");
    DevServerUser brook(server, "brook@example.com");
    DevServerUser cass(server, "cass@example.com");
    EXPECT_EQ(brook.request("POST", "/members/join", {{"code", code}}).first, 201);
    const auto [refused, why] = cass.request("POST", "/members/join", {{"code", code}});
    EXPECT_EQ(refused, 400);
    EXPECT_EQ(why.value("error", ""), "invite has been used up");
    const Json listed = ada.request("GET", "/invites").second["invites"];
    ASSERT_EQ(listed.size(), 1);
    EXPECT_EQ(listed[0]["uses"], 1) << "the refused use is not counted";
}

TEST_F(CommunityRoutesTest, InvitesAreSeenByWhoeverMayMakeThemAndDeletedByTheirMakerOrAModerator) {
    DevServerUser ada(server, "ada@example.com");
    makeAdmin(ada);
    DevServerUser brook(server, "brook@example.com");
    DevServerUser cass(server, "cass@example.com");
    for (const DevServerUser* member : {&brook, &cass})
        server.state().members[member->id.toStdString()] = {{"roles", Json::array()}};
    const auto [created, invite] = brook.request("POST", "/invites", Json::object());
    ASSERT_EQ(created, 201) << invite.dump();
    EXPECT_EQ(cass.request("GET", "/invites").second["invites"].size(), 1);
    const QString path = QStringLiteral("/invites/") + QString::fromStdString(invite.value("id", ""));
    EXPECT_EQ(cass.request("DELETE", path).first, 403) << "not theirs";
    EXPECT_EQ(brook.request("DELETE", path).first, 200);
    const auto [again, another] = brook.request("POST", "/invites", Json::object());
    ASSERT_EQ(again, 201);
    EXPECT_EQ(
        ada.request("DELETE", QStringLiteral("/invites/") + QString::fromStdString(another.value("id", "")))
            .first,
        200);
}

TEST_F(CommunityRoutesTest, TheOwnMemberAnswerCarriesARunningTimeoutWithTheServersEnd) {
    DevServerUser ada(server, "ada@example.com");
    makeAdmin(ada);
    DevServerUser brook(server, "brook@example.com");
    server.state().members[brook.id.toStdString()] = {{"roles", Json::array()}};
    EXPECT_FALSE(brook.request("GET", "/members/me").second.contains("until"));
    const auto [status, applied] = ada.request("POST", "/members/" + brook.id + "/timeout",
                                               {{"duration_seconds", 600}, {"reason", "calm down"}});
    ASSERT_EQ(status, 200) << applied.dump();
    const Json me = brook.request("GET", "/members/me").second;
    EXPECT_EQ(me.value("until", ""), applied.value("until", "?"));
    EXPECT_EQ(me.value("reason", ""), "calm down");
    ASSERT_EQ(ada.request("DELETE", "/members/" + brook.id + "/timeout").first, 200);
    EXPECT_FALSE(brook.request("GET", "/members/me").second.contains("until")) << "lifted";
}

// A hat tip on someone else's message toggles with each request and carries a hat its tipper
// wears; the author may not tip their own message, nor anyone tip with a hat they do not wear.
TEST_F(CommunityRoutesTest, AHatTipTogglesAndCarriesOnlyAHatTheTipperWears) {
    DevServerUser ada(server, "ada@example.com");
    DevServerUser brook(server, "brook@example.com");
    const auto [posted, message] =
        brook.request("POST", "/channels/c1/messages", {{"content", "hi, I am new"}});
    ASSERT_EQ(posted, 201) << message.dump();
    const QString tips = "/messages/" + QString::fromStdString(message["id"].get<std::string>()) + "/tips";
    server.state().profiles[ada.id.toStdString()]["worn_hat_id"] = "beanie";
    server.state().members[ada.id.toStdString()]["roles"] = Json::array({{{"hat_id", "crown"}}});

    struct Case {
        const char* what;
        DevServerUser* tipper;
        Json body;
        int status;
        Json tippers;
    };
    const Json adaId = ada.id.toStdString();
    const Case cases[] = {
        {"a hat nobody gave the tipper", &ada, {{"hat_id", "wizard"}}, 400, nullptr},
        {"the author's own message", &brook, Json::object(), 400, nullptr},
        {"the hat on the profile",
         &ada,
         {{"hat_id", "beanie"}},
         200,
         {{{"user_id", adaId}, {"hat_id", "beanie"}}}},
        {"again: the tip is taken back", &ada, {{"hat_id", "beanie"}}, 200, Json::array()},
        {"the hat a role offers",
         &ada,
         {{"hat_id", "crown"}},
         200,
         {{{"user_id", adaId}, {"hat_id", "crown"}}}},
        {"again, without a hat", &ada, Json::object(), 200, Json::array()},
        {"without a hat", &ada, Json::object(), 200, {{{"user_id", adaId}, {"hat_id", nullptr}}}},
    };
    for (const Case& c : cases) {
        const auto [status, answer] = c.tipper->request("PUT", tips, c.body);
        EXPECT_EQ(status, c.status) << c.what << ": " << answer.dump();
        if (c.status == 200) {
            EXPECT_EQ(answer["tippers"], c.tippers) << c.what;
        }
    }
}

// Profile and member pictures are files the server stored, as a real server's own upload hosts
// hold them: any other address would make every viewer of the member fetch it.
TEST_F(CommunityRoutesTest, APictureMustBeAStoredFile) {
    DevServerUser ada(server, "ada@example.com");
    server.state().members[ada.id.toStdString()] = {{"roles", Json::array()}};
    const QString own = server.url().resolved(QUrl(QStringLiteral("/files/avatar/1-ada.png"))).toString();
    const struct {
        QString address;
        bool taken;
    } cases[] = {
        {QString(), true},
        {QStringLiteral("/files/avatar/1-ada.png"), true},
        {own, true},
        {QStringLiteral("https://cdn.example/ada.png"), false},
        {QStringLiteral("http://192.168.1.10/files/avatar/1-ada.png"), false},
        {QStringLiteral("http://127.0.0.1:9/admin/reset"), false},
        {QStringLiteral("http://user:secret@127.0.0.1/files/a.png"), false},
        {QStringLiteral("file:///files/a.png"), false},
        {QStringLiteral("/files/../profiles/me"), false},
        {QStringLiteral("http://127.0.0.1/files/%2e%2e/uploads/image"), false},
    };
    for (const auto& [address, taken] : cases) {
        for (const char* path : {"/profiles/me", "/members/me"}) {
            const auto [status, answer] = ada.request("PATCH", path, {{"avatar_url", address.toStdString()}});
            EXPECT_EQ(status, taken ? 200 : 400)
                << path << " " << address.toStdString() << " " << answer.dump();
        }
    }
    EXPECT_EQ(server.state().profiles[ada.id.toStdString()].value("avatar_url", ""), own.toStdString())
        << "a refused address leaves the last one taken";
}
