/*
 * Checks how ServerService builds a member list and what else it does around members and bots. The
 * community supplies the raw members, the core server the owner and the global profiles, and the
 * bot service the clans; the joined result also fills a process-wide cache of member overlays.
 * Request counters show when callers share one load, when a recent list is reused and when nothing
 * is asked. The fixture's clock is moved by hand, so list ages need no real waiting.
 */
#include "core/cache/cache_manager.h"
#include "core/models/channel_profile.h"
#include "core/services/bot_service.h"
#include "core/services/profile_service.h"
#include "core/services/server_service.h"
#include "tests/support/community_fixture.h"

#include <gtest/gtest.h>

#include <memory>

using namespace belmiq;
using belmiq::testing::awaitTask;
using belmiq::testing::CommunityTest;

namespace {

using namespace std::chrono_literals;

// The community `community` lists the app's user (the owner of s1 on the core server, with a
// global profile), a person without a profile and a bot.
class ServerMembersTest : public CommunityTest {
protected:
    void SetUp() override {
        CommunityTest::SetUp();
        // Three kinds of member result from this: an owner with profile and nickname, a person
        // known by id alone, and a bot that is online.
        server->state().servers[0]["owner_id"] = ownId();
        server->state().profiles[ownId()] = {{"id", ownId()}, {"username", "ada"}, {"display_name", "Ada"}};
        Json& members = community.state().members;
        members[ownId()] = {{"user_id", ownId()}, {"nickname", "Captain"}, {"joined_at", "2026-01-01T00:00:00Z"}};
        members["stranger"] = {{"user_id", "stranger"}};
        members["bot-1"] = {{"user_id", "bot-1"}, {"is_bot", true}, {"bot_online", true}};
    }

    ServerService::Clients clients() {
        ServerService::Clients made = ServerService::clientsOf(config);
        made.profiles = &profiles;
        made.bots = &bots;
        return made;
    }
    // Returns a pointer into the given list, valid only while that list lives unchanged, or null
    // when the user is not in it.
    const Member* find(const QList<Member>& members, const QString& userId) {
        for (const Member& member : members)
            if (member.userId == userId)
                return &member;
        return nullptr;
    }
    int memberLists() { return requests("GET /members"); }

    // Both services must stay declared before `service`: clients() hands it their addresses, and
    // members are built in order of declaration and destroyed in reverse.
    ProfileService profiles{config};
    BotService bots{BotService::clientsOf(config)};
    ServerService service{clients()};
};

TEST_F(ServerMembersTest, MembersAreJoinedWithProfilesOwnerAndOverlays) {
    const QList<Member> members = awaitTask(service.loadMembers("s1"));
    ASSERT_EQ(members.size(), 3);

    const Member* own = find(members, userId());
    ASSERT_TRUE(own);
    EXPECT_TRUE(own->isOwner);
    EXPECT_EQ(own->effectiveName(), "Captain") << "the community's nickname over the global name";
    EXPECT_EQ(own->joinedAt, "2026-01-01T00:00:00Z");
    ASSERT_TRUE(own->profile);

    const Member* stranger = find(members, "stranger");
    ASSERT_TRUE(stranger);
    EXPECT_FALSE(stranger->isOwner);
    EXPECT_FALSE(stranger->profile) << "no global profile, no bot: an empty profile map";
    EXPECT_EQ(stranger->joinedAt, "");

    const Member* bot = find(members, "bot-1");
    ASSERT_TRUE(bot);
    EXPECT_TRUE(bot->isBot);
    ASSERT_TRUE(bot->profile);
    EXPECT_EQ(bot->effectiveName(), "Bot");

    // Loading the list also writes each bot's online state into the shared cache, outside the
    // returned members.
    const std::optional<CommunityMemberOverlay> overlay =
        CacheManager::instance().memberOverlays.get(communityMemberOverlayKey("bot-1"));
    ASSERT_TRUE(overlay);
    EXPECT_TRUE(overlay->botOnline);
    EXPECT_EQ(server->api().requestCount("POST /bots/clans"), 1) << "the bots' clans are loaded";
}

TEST_F(ServerMembersTest, CallersShareALoadAndAFreshListWithinItsAge) {
    // Both calls are started before either is awaited, so the second finds the first still under
    // way and joins it. One request serves both.
    auto first = service.loadMembers("s1");
    auto second = service.loadMembers("s1");
    EXPECT_EQ(awaitTask(std::move(first)).size(), 3);
    EXPECT_EQ(awaitTask(std::move(second)).size(), 3);
    EXPECT_EQ(memberLists(), 1);

    // At 5 seconds the list is within the allowed 10 and is reused, twice. Another 6 make it 11
    // seconds old, so it is loaded again.
    clock.advance(5'000);
    EXPECT_EQ(awaitTask(service.loadMembers("s1", 10s)).size(), 3);
    EXPECT_EQ(awaitTask(service.loadMembers("s1", 10s)).size(), 3) << "handing the list out keeps it";
    EXPECT_EQ(memberLists(), 1);
    clock.advance(6'000);
    awaitTask(service.loadMembers("s1", 10s));
    EXPECT_EQ(memberLists(), 2);
    awaitTask(service.loadMembers("s1"));
    EXPECT_EQ(memberLists(), 3) << "without an age the list is always loaded";

    awaitTask(service.loadMembers("s2", 10s));
    EXPECT_EQ(memberLists(), 4) << "another server's list is never handed out";
}

// The shared load runs on without its callers: a service closed while the list is on its way
// (a server left, a test case ended) must not be touched when the answers come.
TEST_F(ServerMembersTest, ALoadThatOutlivesItsServiceEndsWithoutTouchingIt) {
    auto closing = std::make_unique<ServerService>(clients());
    // The load starts with this call and is already under way when the service is destroyed. The
    // profile and bot services it was given belong to the fixture and live on.
    auto loading = closing->loadMembers("s1");
    closing.reset();
    EXPECT_TRUE(awaitTask(std::move(loading)).isEmpty()) << "a closed service's load gives nothing";
}

TEST_F(ServerMembersTest, AnEmptyListAsksNothingMoreAndIsLoadedAgain) {
    community.state().members = Json::object();
    EXPECT_TRUE(awaitTask(service.loadMembers("s1", 10s)).isEmpty());
    EXPECT_TRUE(awaitTask(service.loadMembers("s1", 10s)).isEmpty());
    // Both calls come within the 10 seconds, yet each sends its own request, because an empty list
    // is not reused. A failed load also comes back empty, so keeping one could hide the members
    // until it aged out.
    EXPECT_EQ(memberLists(), 2);
    EXPECT_EQ(server->api().requestCount("GET /servers/s1"), 0);
    EXPECT_EQ(server->api().requestCount("POST /profiles/batch"), 0);
}

TEST_F(ServerMembersTest, AFailedOwnerLookupFailsTheWholeLoad) {
    // The community would still list its members, but without the owner the list would be wrong,
    // so the result is empty.
    EXPECT_TRUE(awaitTask(service.loadMembers("s9")).isEmpty()) << "the core server does not know s9";
}

TEST_F(ServerMembersTest, TheUserChangesTheOwnMembership) {
    belmiq::testing::PeerUser& peer = addPeer("brook@example.com");
    ASSERT_TRUE(peer.connectSocket());
    // A patch without fields returns nothing and sends no request.
    EXPECT_EQ(awaitTask(service.patchMemberMe(Json::object())), std::nullopt);
    EXPECT_EQ(requests("PATCH /members/me"), 0);

    const std::optional<Member> changed = awaitTask(service.patchMemberMe({{"nickname", "  Admiral "}}));
    ASSERT_TRUE(changed);
    EXPECT_EQ(changed->nickname, "Admiral");
    EXPECT_TRUE(peer.waitForEvent("member_updated", [&](const Json& e) { return e["member"]["nickname"] == "Admiral"; }));
    // An empty nickname clears the name: a member comes back whose nickname is unset. A refused
    // patch returns no member at all.
    EXPECT_EQ(awaitTask(service.patchMemberMe({{"nickname", ""}}))->nickname, std::nullopt);
    EXPECT_EQ(awaitTask(service.patchMemberMe({{"owner", "me"}})), std::nullopt) << "only the own fields";
    EXPECT_EQ(awaitTask(service.getMemberMe())->userId, userId());
}

TEST_F(ServerMembersTest, InstalledBotsAndTheirCommandsAreListed) {
    // A bot is described in one place and installed in another; the service lists it once both
    // entries exist.
    community.state().bots["bot-1"] = {{"id", "bot-1"},
                                       {"name", "Dice"},
                                       {"secret_hash", "5e64af54e42563614d75ea4547b7203e"},
                                       {"commands", Json::array({{{"name", "roll"}}})}};
    state().botInstalls.installed.insert("bot-1", {{"bot_id", "bot-1"}, {"permissions", 2}});

    const QList<Json> installed = awaitTask(service.loadBots());
    ASSERT_EQ(installed.size(), 1);
    // The stored hash must not reach the client along with the rest of the bot's record.
    EXPECT_FALSE(installed[0].contains("secret_hash"));
    EXPECT_EQ(awaitTask(service.loadBotName("bot-1")), "Dice");
    // An id with path parts must not be resolved to "bot-1"; it finds nothing.
    EXPECT_EQ(awaitTask(service.loadBotName("bot/../bot-1")), std::nullopt);
    const QList<Json> commands = awaitTask(service.loadCommands(QString()));
    ASSERT_EQ(commands.size(), 1);
    // The command was stored with a name only; the bot's id is added so that a caller can tell
    // whose command it is.
    EXPECT_EQ(commands[0]["bot_id"], "bot-1");
}

} // namespace
