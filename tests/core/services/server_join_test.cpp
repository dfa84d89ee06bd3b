/*
 * Drives ServerService through joining, listing, reordering, leaving and deleting servers, with
 * two test servers behind it. The core server resolves invites and short links and keeps each
 * user's server list; the community server keeps the members. An invite join therefore crosses
 * both: lookup at the core, membership at the community, then the list entry back at the core. The
 * tests edit the servers' JSON state directly, make a call, and check the result together with the
 * state and the request counts on either side. The last test switches to self-hosted mode, where
 * bookmarks replace the core's list.
 */
#include "core/api/api_exception.h"
#include "core/config/app_mode_controller.h"
#include "core/models/rivovur_bookmark.h"
#include "core/services/rivovur_server_store.h"
#include "core/services/server_service.h"
#include "core/utils/debug_print.h"
#include "tests/support/community_fixture.h"
#include "tests/support/case_name.h"
#include "tests/support/closed_port.h"

#include <gtest/gtest.h>

using namespace belmiq;
using belmiq::testing::awaitTask;
using belmiq::testing::CommunityTest;

namespace {

// What a join result says, for comparing against a table.
std::string describe(const JoinResult& result) {
    // Has one overload for each kind of result and no catch-all, so a new kind added to JoinResult
    // does not compile here until it gets a text. A "-" marks a missing value, which keeps it
    // apart from an empty one.
    struct Describer {
        std::string operator()(const JoinOk& ok) const {
            return "ok " + ok.serverId.value_or("-").toStdString() + " " + ok.name.value_or("-").toStdString();
        }
        std::string operator()(const JoinFull& full) const {
            // Tests whether a limit is present, not its value, so a limit of 0 reads "full 0" and
            // a missing one "full -".
            return "full " + (full.limit ? std::to_string(*full.limit) : std::string("-"));
        }
        std::string operator()(const JoinFailed& failed) const {
            return "failed " + failed.reason.value_or("-").toStdString();
        }
        std::string operator()(const JoinInviteInvalid&) const { return "invite invalid"; }
        std::string operator()(const JoinGuestsNotAllowed&) const { return "guests not allowed"; }
        std::string operator()(const JoinBanned&) const { return "banned"; }
        std::string operator()(const JoinRateLimited&) const { return "rate limited"; }
    };
    return std::visit(Describer{}, result);
}

struct RefusalCase {
    const char* name;
    int status;
    const char* error;
    Json body;
    const char* expected;
};

class JoinRefusalTest : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(JoinRefusalTest, MapsTheStatusAndErrorText) {
    const RefusalCase& c = GetParam();
    // The code argument is a fixed text that no row expects, so a mapping that used it instead of
    // the status, the error text and the body would show up.
    const ApiException error(c.status, QString::fromUtf8(c.error), QStringLiteral("code_is_never_read"), std::nullopt, c.body);
    EXPECT_EQ(describe(joinResultFromApiException(error)), c.expected);
}

// The status is decided first and the text second: 409 means already a member even though its text
// mentions an invite. With 400 and 403 the words are found in any case, as in "Bad INVITE code",
// and a text that matches nothing becomes the reason of a plain failure. A limit counts as an
// integer or as digits; "many" or 5.5 loses the number, but the result is still full.
INSTANTIATE_TEST_SUITE_P(
    Table, JoinRefusalTest,
    ::testing::Values(
        RefusalCase{"already a member", 409, "invite expired", nullptr, "ok - -"},
        RefusalCase{"invite in any case", 400, "Bad INVITE code", nullptr, "invite invalid"},
        RefusalCase{"another bad request", 400, "name missing", nullptr, "failed name missing"},
        RefusalCase{"limit as integer", 403, "member_limit_reached", {{"limit", 50}}, "full 50"},
        RefusalCase{"limit as digits", 403, "member_limit_reached", {{"limit", "75"}}, "full 75"},
        RefusalCase{"limit not a number", 403, "member_limit_reached", {{"limit", "many"}}, "full -"},
        RefusalCase{"limit as a real", 403, "member_limit_reached", {{"limit", 5.5}}, "full -"},
        RefusalCase{"no limit", 403, "member_limit_reached", Json::object(), "full -"},
        RefusalCase{"guests", 403, "guests_not_allowed", nullptr, "guests not allowed"},
        RefusalCase{"banned in capitals", 403, "You are BANNED here", nullptr, "banned"},
        RefusalCase{"another forbidden", 403, "missing permission", nullptr, "failed missing permission"},
        RefusalCase{"too many", 429, "slow down", nullptr, "rate limited"},
        RefusalCase{"server error", 500, "boom", nullptr, "failed boom"}),
    belmiq::testing::NamedCase{});

// The fixture's devserver is the core server, `community` the community server it lists as s1.
class ServerJoinTest : public CommunityTest {
protected:
    // "WELCOME" has to exist on both sides. The core's entry leads to the server's id, address and
    // name, and the community's own entry is what admits the user. A code that only the core knows
    // ends as an invalid invite.
    void SetUp() override {
        CommunityTest::SetUp();
        coreServer()["api_url"] = communityUrl().toStdString();
        server->state().invites["WELCOME"] = {{"server_id", "s1"}, {"api_url", communityUrl()}, {"name", "Demo"}};
        state().membership.invites.insert("WELCOME", {{"code", "WELCOME"}});
    }

    // Refers to an element inside a JSON array. Adding a server may move the elements, so call
    // this again after addSecondServer() and do not keep the reference.
    Json& coreServer() { return server->state().servers[0]; }
    // Looking up a user who has no list yet creates a null entry, so an untouched list reads as
    // null and not as an empty array.
    Json& ownList() { return server->state().serverLists[ownId()]; }
    bool isCommunityMember() { return community.state().members.contains(ownId()); }
    int coreRequests(const QString& label) { return server->api().requestCount(label); }
    int communityRequests(const QString& label) { return community.api().requestCount(label); }
    void addSecondServer() {
        server->state().servers.push_back({{"id", "s2"}, {"name", "Second"}, {"slug", "second"}, {"owner_id", "u2"}});
    }

    ServerService service{ServerService::clientsOf(config)};
};

TEST_F(ServerJoinTest, AnInviteJoinsTheCommunityAndTheListAndTellsTheMembers) {
    belmiq::testing::PeerUser& peer = addPeer("brook@example.com");
    // The peer has to be connected before the join, since it is to see the event that the join
    // sets off.
    ASSERT_TRUE(peer.connectSocket());

    EXPECT_EQ(describe(awaitTask(service.joinServer("WELCOME"))), "ok s1 Demo");

    EXPECT_TRUE(isCommunityMember());
    EXPECT_TRUE(peer.waitForEvent("member_updated", [&](const Json& e) { return e["member"]["user_id"] == ownId(); }));
    const QList<Server> servers = awaitTask(service.loadServers());
    ASSERT_EQ(servers.size(), 1);
    EXPECT_EQ(servers[0].id, "s1");
    EXPECT_TRUE(servers[0].joinedAt.has_value());
    // The invite was set up without a "uses" field; one join brings the count to 1.
    EXPECT_EQ(state().membership.invites["WELCOME"]["uses"], 1);
}

TEST_F(ServerJoinTest, InviteRefusalsComeBackTyped) {
    const struct {
        const char* name;
        QString code;
        std::function<void()> arrange;
        const char* expected;
    } cases[] = {
        {"unknown to the core server", "NOPE", [] {}, "invite invalid"},
        {"no API URL in the invite", "BARE", [&] { server->state().invites["BARE"] = {{"server_id", "s1"}}; },
         "invite invalid"},
        {"unknown to the community", "STALE",
         [&] { server->state().invites["STALE"] = {{"server_id", "s1"}, {"api_url", communityUrl()}}; },
         "invite invalid"},
        {"full", "WELCOME", [&] { state().membership.memberLimit = 0; }, "full 0"},
        {"banned, which goes before full", "WELCOME", [&] { state().membership.bans.insert(userId(), {{"user_id", userId()}}); }, "banned"},
    };
    // What a row arranges stays in force for the rows after it, so their order matters. The member
    // limit of 0 still holds when the last row adds the ban, and that is how the ban is shown to
    // win over the full server.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.arrange();
        EXPECT_EQ(describe(awaitTask(service.joinServer(c.code))), c.expected);
        EXPECT_FALSE(isCommunityMember());
        // A refused join must not leave an entry in the user's list at the core.
        EXPECT_EQ(coreRequests("POST /me/servers/s1"), 0);
    }
    // Five rows, of which the first two end before a community address is known, leave three
    // requests.
    EXPECT_EQ(communityRequests("POST /members/join"), 3) << "the invites without a community were not tried";
}

TEST_F(ServerJoinTest, AMemberAlreadyJoinsWithoutTheListRequest) {
    // Puts the user into the community directly, past the service, so the core's list knows
    // nothing of the membership.
    community.state().members[ownId()] = {{"user_id", ownId()}, {"roles", Json::array()}};
    EXPECT_EQ(describe(awaitTask(service.joinServer("WELCOME"))), "ok s1 Demo");
    EXPECT_EQ(coreRequests("POST /me/servers/s1"), 0);
}

TEST_F(ServerJoinTest, APublicServerJoinsWithAnEmptyCodeAndAListedOneIsNoError) {
    ownList() = Json::array({{{"server_id", "s1"}, {"position", 0}, {"joined_at", "2026-01-01T00:00:00Z"}}});
    // This call starts from an address and an id, not from an invite, so the result carries
    // neither id nor name. The list request is sent although the entry exists already, and the
    // outcome is still a success.
    EXPECT_EQ(describe(awaitTask(service.joinPublicServer(communityUrl(), "s1"))), "ok - -");
    EXPECT_TRUE(isCommunityMember());
    EXPECT_EQ(coreRequests("POST /me/servers/s1"), 1);
}

TEST_F(ServerJoinTest, AnUnreachableCommunityIsAFailureWithoutReason) {
    // Nothing answers at this address, so there is no server text to use as a reason, unlike the
    // "failed boom" of an HTTP error.
    const belmiq::testing::ClosedPort closed;
    server->state().invites["GONE"] = {{"server_id", "s1"}, {"api_url", closed.url()}};
    EXPECT_EQ(describe(awaitTask(service.joinServer("GONE"))), "failed -");
}

TEST_F(ServerJoinTest, AShortLinkRemembersItsMarkAndJoins) {
    coreServer()["supercharged"] = true;
    // Empty until the short link has been resolved, and afterwards the value that came with the
    // server. The slug is remembered regardless of case: joined as "Demo", it is found as "DEMO".
    EXPECT_EQ(service.knownZorizezererd("demo"), std::nullopt);
    EXPECT_EQ(awaitTask(service.joinBySlug("Demo")), "s1");
    EXPECT_TRUE(isCommunityMember());
    EXPECT_EQ(service.knownZorizezererd("DEMO"), true);
    EXPECT_EQ(awaitTask(service.loadServers()).size(), 1);
    // An unknown slug gives an empty result, whereas a refusal by the community is thrown.
    EXPECT_EQ(awaitTask(service.joinBySlug("unknown")), std::nullopt);
}

TEST_F(ServerJoinTest, AShortLinkToAServerBeingMadeOnlyAddsItToTheList) {
    // With this address the service does not contact the community at all; it only adds the list
    // entry. The mark is then known to be false, which differs from the empty value of a slug
    // never looked up.
    coreServer()["api_url"] = "https://pending-abc.local";
    EXPECT_EQ(awaitTask(service.joinBySlug("demo")), "s1");
    EXPECT_EQ(communityRequests("POST /members/join"), 0);
    EXPECT_EQ(ownList().size(), 1u);
    EXPECT_EQ(service.knownZorizezererd("demo"), false);
}

TEST_F(ServerJoinTest, AShortLinkThrowsARefusal) {
    state().membership.bans.insert(userId(), {{"user_id", userId()}});
    EXPECT_THROW(awaitTask(service.joinBySlug("demo")), ApiException);
    // The list is null if nothing touched it and an empty array otherwise; both mean that no entry
    // was added.
    EXPECT_TRUE(ownList().is_null() || ownList().empty());
}

TEST_F(ServerJoinTest, TheListIsReorderedAndAnEmptyOrderSendsNothing) {
    addSecondServer();
    awaitTask(service.joinServer("WELCOME"));
    // Entered by hand, because the invite set up by the fixture covers s1 only.
    ownList().push_back({{"server_id", "s2"}, {"position", 1}, {"joined_at", "2026-01-02T00:00:00Z"}});

    const std::optional<QList<Server>> reordered = awaitTask(service.reorderServers({"s2", "s1"}));
    ASSERT_TRUE(reordered);
    ASSERT_EQ(reordered->size(), 2);
    EXPECT_EQ((*reordered)[0].id, "s2");
    EXPECT_EQ((*reordered)[1].position, 1);
    EXPECT_EQ(awaitTask(service.loadServers())[0].id, "s2");

    // An empty order succeeds with an empty list and no request, so the count stays at 1. It is
    // checked before the next call, which may send a request of its own. A refused order gives no
    // list at all, which is why the result is optional.
    EXPECT_EQ(awaitTask(service.reorderServers({})), QList<Server>());
    EXPECT_EQ(coreRequests("PUT /me/servers/reorder"), 1);
    EXPECT_EQ(awaitTask(service.reorderServers({"s9"})), std::nullopt) << "an id not in the list is refused";
}

TEST_F(ServerJoinTest, AListElementWithoutServerFailsTheWholeRead) {
    EXPECT_TRUE(ServerService::parseServerList({{"servers", Json::array()}}).isEmpty());
    // The second element has a position but no server. It is not skipped: the whole list is
    // rejected with an exception.
    EXPECT_THROW(ServerService::parseServerList(
                     {{"servers", Json::array({{{"server", {{"id", "s1"}}}}, {{"position", 1}}})}}),
                 JsonFormatError);
    // Position 9 belongs to the server object, while the membership around it has none, so the
    // result is 0 and not 9.
    const QList<Server> one = ServerService::parseServerList(
        {{"servers", Json::array({{{"server", {{"id", "s1"}, {"position", 9}}}, {"last_channel_id", "c1"}}})}});
    ASSERT_EQ(one.size(), 1);
    EXPECT_EQ(one[0].position, 0) << "absent membership values replace the server's own";
    EXPECT_EQ(one[0].lastChannelId, "c1");
}

TEST_F(ServerJoinTest, LeavingDropsTheMembershipThenTheListEntry) {
    belmiq::testing::PeerUser& peer = addPeer("brook@example.com");
    ASSERT_TRUE(peer.connectSocket());
    awaitTask(service.joinServer("WELCOME"));

    EXPECT_TRUE(awaitTask(service.leaveServer("s1")));
    EXPECT_FALSE(isCommunityMember());
    EXPECT_TRUE(ownList().empty());
    EXPECT_TRUE(peer.waitForEvent("member_removed", [&](const Json& e) { return e["user_id"] == ownId(); }));
}

TEST_F(ServerJoinTest, ALeaveThatFailsOnEitherSideIsAFailure) {
    // Not a member of the community, but listed: the list entry still goes.
    ownList() = Json::array({{{"server_id", "s1"}, {"position", 0}, {"joined_at", "2026-01-01T00:00:00Z"}}});
    // The two halves of leaving are tried independently, and the result is true only if both
    // succeed. Here the community refuses and the core's entry is removed all the same.
    EXPECT_FALSE(awaitTask(service.leaveServer("s1")));
    EXPECT_TRUE(ownList().empty());

    // A member, but not listed: the membership goes, the core refuses.
    community.state().members[ownId()] = {{"user_id", ownId()}};
    // Starts capturing before the call, so the message printed during it is caught.
    DebugPrintCapture log;
    EXPECT_FALSE(awaitTask(service.leaveServer("s1")));
    EXPECT_FALSE(isCommunityMember());
    EXPECT_TRUE(log.contains("Error removing server from core: "));
}

TEST_F(ServerJoinTest, OnlyTheOwnerDeletesAServer) {
    awaitTask(service.joinServer("WELCOME"));
    DebugPrintCapture log;
    // The user is a member but not the owner on the core server, so the core refuses and nothing
    // is removed on either side.
    EXPECT_FALSE(awaitTask(service.deleteServer("s1")));
    EXPECT_TRUE(log.contains("Error deleting server: "));
    EXPECT_EQ(server->state().servers.size(), 1u);
    EXPECT_TRUE(isCommunityMember()) << "a refused deletion leaves the membership";

    // Ownership is decided by the core server's record, so changing it there is enough for the
    // second attempt to succeed.
    coreServer()["owner_id"] = ownId();
    community.state().members[ownId()] = {{"user_id", ownId()}};
    EXPECT_TRUE(awaitTask(service.deleteServer("s1")));
    EXPECT_TRUE(server->state().servers.empty());
    EXPECT_TRUE(ownList().empty());
}

TEST_F(ServerJoinTest, AFetchTellsNotFoundFromFailed) {
    EXPECT_EQ(awaitTask(service.getServerResult("s1")).server->name, "Demo Community");
    const ServerFetch missing = awaitTask(service.getServerResult("s9"));
    EXPECT_TRUE(missing.notFound);
    EXPECT_FALSE(missing.failed);
    // Unencoded, the query would leave "/servers/s1".
    EXPECT_TRUE(awaitTask(service.getServerResult("s1?x=1")).notFound);

    // Works on a copy whose core client is missing, leaving the fixture's service as it is.
    // Without a client nothing can be asked, so the fetch counts as failed and not as not found:
    // the server may well exist.
    ServerService::Clients clients = ServerService::clientsOf(config);
    clients.core = [] { return std::shared_ptr<ApiClient>(); };
    ServerService early{clients};
    const ServerFetch failed = awaitTask(early.getServerResult("s1"));
    EXPECT_TRUE(failed.failed);
    EXPECT_FALSE(failed.notFound);
}

TEST_F(ServerJoinTest, SelfHostedServersComeFromTheBookmarks) {
    RivovurServerStore store;
    // The process-wide instance points to a local object and is reset at the end of the test,
    // before the store goes out of scope.
    RivovurServerStore::setInstance(&store);
    RivovurBookmark bookmark;
    bookmark.url = communityUrl();
    bookmark.serverId = "home-1";
    bookmark.name = "Home";
    store.upsert(bookmark);
    AppModeController::enterRivovur();

    const QList<Server> servers = awaitTask(service.loadServers());
    ASSERT_EQ(servers.size(), 1);
    EXPECT_EQ(servers[0].id, "home-1");
    EXPECT_EQ(awaitTask(service.getServerResult("home-1")).server->name, "Home");
    const ServerFetch unknown = awaitTask(service.getServerResult("elsewhere"));
    // A missing bookmark does not prove that the server is gone, so this is a failure, where the
    // core's answer for "s9" above was not found.
    EXPECT_TRUE(unknown.failed);
    EXPECT_FALSE(unknown.notFound);

    EXPECT_TRUE(awaitTask(service.leaveServer("home-1")));
    EXPECT_TRUE(store.list().isEmpty());
    // Leaving in this mode only removes the bookmark; the core server is not asked.
    EXPECT_EQ(coreRequests("DELETE /me/servers/home-1"), 0);
    RivovurServerStore::setInstance(nullptr);
}

} // namespace
