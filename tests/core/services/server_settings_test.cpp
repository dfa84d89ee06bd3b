/*
 * Checks ServerService's directory queries, server creation, record and settings changes, invites
 * and joins. The query parameters and the settings body are tested as plain values; the other
 * tests send requests and then compare the result with the devserver's own state, which they also
 * edit to set owners and rights. The service takes its clients from the fixture's config, so
 * signing in or out there changes whom it acts for. A test that needs a different or unreachable
 * server copies those clients, replaces one callback and builds a second service.
 */
#include "core/api/api_exception.h"
#include "core/api/ws_client.h"
#include "core/services/server_service.h"
#include "core/utils/debug_print.h"
#include "tests/support/community_fixture.h"
#include "tests/support/case_name.h"
#include "tests/support/closed_port.h"

#include <gtest/gtest.h>

#include <QHttpServer>

using namespace belmiq;
using belmiq::testing::awaitTask;
using belmiq::testing::CommunityTest;

namespace {

using Params = QList<std::pair<QString, QString>>;

// `expected` is a list of pairs, so the table fixes the order of the parameters as well as their
// values.
struct QueryCase {
    const char* name;
    DiscoverQuery query;
    Params expected;
};

class DirectoryQueryTest : public ::testing::TestWithParam<QueryCase> {};

// The table expects limit and offset even at their defaults, 24 and 0, while each other parameter
// appears only when its filter is set to something else.
TEST_P(DirectoryQueryTest, SendsOnlyWhatDiffersFromTheDefaults) {
    EXPECT_EQ(ServerService::discoverQueryParams(GetParam().query), GetParam().expected);
}

// Leaves onlineOnly and officialOnly at their defaults, which is why the expected list has no
// "online" or "official" entry. The two tags arrive as one value, "rpg,eu".
DiscoverQuery everyFilter() {
    DiscoverQuery query;
    query.query = "dragons";
    query.category = "gaming";
    query.tags = QStringList{"rpg", "eu"};
    query.sort = "members";
    query.limit = 30;
    query.offset = 60;
    return query;
}

// Both flags are turned away from their defaults, so both are sent. The directory test reuses this
// query to include offline servers.
DiscoverQuery relevantOfflineOfficial() {
    DiscoverQuery query;
    query.onlineOnly = false;
    query.officialOnly = true;
    return query;
}

// Filters that are set but empty have to count as not set; otherwise the request would carry
// parameters without a value, such as an empty "q".
DiscoverQuery emptyFilters() {
    DiscoverQuery query;
    query.query = "";
    query.category = "";
    query.tags = QStringList{};
    query.sort = "";
    return query;
}

INSTANTIATE_TEST_SUITE_P(
    Table, DirectoryQueryTest,
    ::testing::Values(QueryCase{"defaults", {}, {{"limit", "24"}, {"offset", "0"}}},
                      QueryCase{"every filter",
                                everyFilter(),
                                {{"limit", "30"},
                                 {"offset", "60"},
                                 {"q", "dragons"},
                                 {"category", "gaming"},
                                 {"tags", "rpg,eu"},
                                 {"sort", "members"}}},
                      QueryCase{"relevant offline official",
                                relevantOfflineOfficial(),
                                {{"limit", "24"}, {"offset", "0"}, {"online", "false"}, {"official", "true"}}},
                      QueryCase{"empty filters", emptyFilters(), {{"limit", "24"}, {"offset", "0"}}}),
    belmiq::testing::NamedCase{});

// The fields are assigned in the reverse of the expected order, so the order can come only from
// toBody. Sorting by name would not pass either, as it would put allow_guest_join before
// server_name.
TEST(ServerSettingsChangesTest, GivenSettingsBecomeKeysInTheirOrder) {
    EXPECT_EQ(ServerSettingsChanges{}.toBody(), Json::object());
    ServerSettingsChanges changes;
    changes.welcomeImageOverlays = QList<QPair<QString, WelcomeOverlay>>{{"https://img/1.png", WelcomeOverlay()}};
    // An empty channel id is a value of its own and has to be sent, unlike a field that was never
    // assigned, which leaves no key in the body.
    changes.welcomeChannelId = "";
    changes.guestAutokickDays = 7;
    changes.allowGuestJoin = false;
    changes.serverName = "Dragons";
    const Json body = changes.toBody();
    std::vector<std::string> keys;
    for (const auto& [key, value] : body.items())
        keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"server_name", "allow_guest_join", "guest_autokick_days",
                                              "welcome_channel_id", "welcome_image_overlays"}));
    EXPECT_EQ(body["welcome_channel_id"], "");
    EXPECT_EQ(body["welcome_image_overlays"]["https://img/1.png"], WelcomeOverlay().toJson());
}

// The fixture's devserver is the core server; `community` the selected community server.
class ServerSettingsTest : public CommunityTest {
protected:
    // Points into the devserver's state, so a write through it changes what the server answers
    // next. It is null for an unknown id, and adding to the server list may move the records, so
    // fetch it again after a push_back.
    Json* coreRecord(const QString& id) { return server->state().server(id); }
    int coreRequests(const QString& label) { return server->api().requestCount(label); }

    ServerService service{ServerService::clientsOf(config)};
};

TEST_F(ServerSettingsTest, ASelfHostedServerIsRegisteredWithItsTokenAndListed) {
    const Json created = awaitTask(service.createServer("Dragons", true));
    const QString id = jsonToQString(created["server"]["id"]);
    EXPECT_FALSE(jsonToQString(created["token"]).isEmpty());
    EXPECT_EQ(created["owner_user_id"], ownId());
    EXPECT_EQ(created["api_url"], "");
    ASSERT_NE(coreRecord(id), nullptr);
    EXPECT_EQ((*coreRecord(id))["owner_id"], ownId());
    // value(0) gives a default Server when the list is empty, so a missing listing shows up as a
    // failed comparison and not as an index out of range.
    EXPECT_EQ(awaitTask(service.loadServers()).value(0).id, id);
    EXPECT_EQ(requests("POST /channels"), 0) << "a community server is configured";
}

// Counterpart of the test above: with no community configured, createServer itself adds a text and
// a voice channel, which the rights granted here allow.
TEST_F(ServerSettingsTest, WithoutAConfiguredCommunityTheFirstChannelsAreMade) {
    grant(0x8);
    ServerService::Clients clients = ServerService::clientsOf(config);
    clients.configuredCommunityUrl = [] { return QString(); };
    ServerService unconfigured(clients);
    // The community may already have channels, so the new ones are found by position: "general" at
    // the old count and the voice channel right after it.
    const int before = int(state().channels.channels.size());
    awaitTask(unconfigured.createServer("Dragons", false));
    ASSERT_EQ(int(state().channels.channels.size()), before + 2);
    EXPECT_EQ(state().channels.channels[before]["name"], "general");
    EXPECT_EQ(state().channels.channels[before + 1]["type"], "voice");
}

// The 401 is raised on the client side: the devserver counts no POST /servers, so the check for a
// signed-in user has to come before the request.
TEST_F(ServerSettingsTest, CreatingSignedOutThrowsWithoutARequest) {
    awaitTask(tokens->clearTokens());
    try {
        awaitTask(service.createServer("Dragons", true));
        FAIL() << "no exception";
    } catch (const ApiException& error) {
        EXPECT_EQ(error.status, 401);
        EXPECT_EQ(error.error, "not authenticated");
    }
    EXPECT_EQ(coreRequests("POST /servers"), 0);
}

// A small server of its own answers here, with a server id but no token. Creation must throw
// before it posts to /me/servers/s7, or the user's list would hold a server whose token nobody
// received.
TEST_F(ServerSettingsTest, AnAnswerWithoutTokenIsRefusedBeforeListing) {
    QHttpServer tokenless;
    int listings = 0;
    tokenless.route("/servers", QHttpServerRequest::Method::Post, [] {
        return QHttpServerResponse("application/json", QByteArray(R"({"server":{"id":"s7"}})"));
    });
    tokenless.route("/me/servers/<arg>", QHttpServerRequest::Method::Post, [&listings](const QString&) {
        ++listings;
        return QHttpServerResponse("application/json", QByteArray("{}"));
    });
    // With no port given, the system picks a free one, and listen returns it for the client's URL.
    const quint16 port = tokenless.listen(QHostAddress::LocalHost);
    const auto core = std::make_shared<ApiClient>(QStringLiteral("http://127.0.0.1:%1").arg(port));
    ServerService::Clients clients = ServerService::clientsOf(config);
    clients.core = [core] { return core; };
    ServerService creating(clients);
    try {
        awaitTask(creating.createServer("Dragons", true));
        ADD_FAILURE() << "no exception";
    } catch (const ApiException& error) {
        EXPECT_EQ(error.status, 500);
        EXPECT_EQ(error.error, "invalid server response");
    }
    EXPECT_EQ(listings, 0);
    // The same answer without a token is accepted for a hosted server, and the listing request
    // that was held back above is now sent once.
    EXPECT_NO_THROW(awaitTask(creating.createFreeTierServer("Caves", false))) << "a hosted server has no token";
    EXPECT_EQ(listings, 1);
}

// The devserver hosts a free server on its own community: once its build has run, the app finds
// it online at a loopback address and reaches it there, socket and channels.
TEST_F(ServerSettingsTest, AHostedServerComesOnlineOnTheDevserversCommunityAndIsReached) {
    server->advanceHostingClock(0);
    const Json created = awaitTask(service.createFreeTierServer("Caves", false));
    EXPECT_FALSE(created.contains("token"));
    const QString apiUrl = jsonToQString(created["api_url"]);
    EXPECT_EQ(apiUrl, server->url().toString());
    QList<Server> listed = awaitTask(service.loadServers());
    // Stops the test here if the list is empty, since the following lines index into it.
    ASSERT_EQ(listed.size(), 1);
    EXPECT_FALSE(listed[0].online) << "still being built";
    // Two clocks are involved. This one moves the devserver's build on by four steps; `clock`
    // below ages the client's shared answer. Without the second advance, loadServers could still
    // return the list read during the build.
    server->advanceHostingClock(4 * belmiq::devserver::HostingState::kStepSeconds);
    clock.advance(1001); // past the window in which the same read shares the last answer
    listed = awaitTask(service.loadServers());
    EXPECT_EQ(listed[0].apiUrl, apiUrl);
    EXPECT_TRUE(listed[0].online);

    // The socket state is read directly after this await, so the switch may not finish before the
    // new community's socket is connected.
    awaitTask(config.setCurrentCommunityBaseUrl(listed[0].apiUrl));
    EXPECT_EQ(config.communityWs()->state(), WsConnectionState::connected);
    const Json channels = awaitTask(config.communityApi()->get(QStringLiteral("/channels")));
    EXPECT_FALSE(channels.value("channels", Json::array()).empty());
}

// A refused update comes back as none and not as an exception. The same update is sent twice, with
// only the record's owner changed in between, so ownership alone decides.
TEST_F(ServerSettingsTest, TheOwnerChangesTheRecordAndOthersAreRefused) {
    ServerUpdate update;
    update.name = "Renamed";
    update.tags = QStringList{"rpg"};
    EXPECT_EQ(awaitTask(service.updateServer("s1", update)), std::nullopt) << "only u1 owns s1";

    (*coreRecord("s1"))["owner_id"] = ownId();
    const std::optional<Server> changed = awaitTask(service.updateServer("s1", update));
    ASSERT_TRUE(changed);
    EXPECT_EQ(changed->name, "Renamed");
    EXPECT_EQ(changed->tags, QStringList{"rpg"});
    // The update does not leave unset fields alone here: a caller who wants to keep a description
    // has to pass it along with the new name.
    EXPECT_EQ((*coreRecord("s1"))["description"], nullptr) << "an absent description is sent as null";
}

// The general tab is offered to those who manage the community: the record takes their changes
// too, and only theirs.
TEST_F(ServerSettingsTest, TheCommunitysManagersChangeItsRecord) {
    server->state().servers.push_back({{"id", "s2"}, {"name", "Elsewhere"}, {"owner_id", "u2"}});
    // The table separates the two rights that suffice, 0x40 and 0x800, from others: 0x8 | 0x20 is
    // 0x28 and contains neither. The last case holds 0x800 in the selected community but names s2,
    // so a right there must not open another server's record.
    const struct {
        const char* name;
        const char* serverId;
        bool owner;
        qint64 bits;
        bool allowed;
    } cases[] = {
        {"owner", "s1", true, 0, true},
        {"administrator", "s1", false, 0x40, true},
        {"manage server", "s1", false, 0x800, true},
        {"plain member", "s1", false, 0, false},
        {"manage channels and members", "s1", false, 0x8 | 0x20, false},
        {"manage server of another community", "s2", false, 0x800, false},
    };
    // Owner, name and the whole member record are written anew in each round, so no right or name
    // from an earlier case carries over.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Json& record = *coreRecord(c.serverId);
        record["owner_id"] = c.owner ? ownId() : std::string("u2");
        record["name"] = "Before";
        server->state().members[ownId()] = belmiq::testing::memberRecord(ownId(), c.bits);
        ServerUpdate update;
        update.name = c.name;
        const std::optional<Server> changed = awaitTask(service.updateServer(c.serverId, update));
        EXPECT_EQ(changed.has_value(), c.allowed);
        // The stored name is checked as well as the result: a refused change must leave "Before"
        // in the record.
        EXPECT_EQ(record["name"], c.allowed ? c.name : "Before");
    }
}

// Unlike updateServer, these two calls let the ApiException through, so the caller can tell a
// taken slug (409) from a malformed one (400) or a missing right (403).
TEST_F(ServerSettingsTest, ASlugOrClanTagRefusalReachesTheCaller) {
    (*coreRecord("s1"))["owner_id"] = ownId();
    // Serves two cases: its slug makes "taken" a conflict, and its owner u2 makes the clan tag
    // change a 403. That case uses "ABC", a tag of valid length, so only ownership can be the
    // reason.
    server->state().servers.push_back({{"id", "s2"}, {"slug", "taken"}, {"owner_id", "u2"}});
    const struct {
        const char* name;
        // Holds a callable and not a task, because a QCoro task starts running when it is created;
        // this way each request is sent inside the loop's try block.
        std::function<QCoro::Task<Server>()> change;
        int status;
    } refusals[] = {
        {"upper-case slug", [&] { return service.updateSlugStrict("s1", "Dragons"); }, 400},
        {"taken slug", [&] { return service.updateSlugStrict("s1", "taken"); }, 409},
        {"bad slug", [&] { return service.updateSlugStrict("s1", "no spaces"); }, 400},
        {"bad clan tag", [&] { return service.setClanTag("s1", "toolong"); }, 400},
        {"two-character clan tag", [&] { return service.setClanTag("s1", "AB"); }, 400},
        {"four-character clan tag", [&] { return service.setClanTag("s1", "ABCD"); }, 400},
        {"not the owner", [&] { return service.setClanTag("s2", "ABC"); }, 403},
    };
    for (const auto& refusal : refusals) {
        SCOPED_TRACE(refusal.name);
        try {
            awaitTask(refusal.change());
            ADD_FAILURE() << "accepted";
        } catch (const ApiException& error) {
            EXPECT_EQ(error.status, refusal.status);
        }
    }
    // The accepted values mark the limits: "dragons" passes where "Dragons" was refused and not
    // lower-cased, and a three-letter tag passes where two and four letters did not.
    EXPECT_EQ(awaitTask(service.updateSlugStrict("s1", "dragons")).slug, "dragons");
    EXPECT_EQ(awaitTask(service.setClanTag("s1", "DRG")).clanTag, "DRG");
}

TEST_F(ServerSettingsTest, SettingsChangeWithTheRightAndReachEveryone) {
    belmiq::testing::PeerUser& peer = addPeer("brook@example.com");
    ASSERT_TRUE(peer.connectSocket());

    // The same change is sent before and after the grant, so the differing results come from the
    // right alone.
    ServerSettingsChanges welcome;
    welcome.welcomeChannelId = "";
    EXPECT_FALSE(awaitTask(service.updateServerSettings(welcome))) << "a member without the right";
    EXPECT_TRUE(awaitTask(service.updateServerSettings({}))) << "nothing to change";
    // The one PATCH is the refused attempt. The call with no changes reports success without
    // sending anything.
    EXPECT_EQ(requests("PATCH /settings"), 1);

    grant(0x800);
    EXPECT_TRUE(awaitTask(service.updateServerSettings(welcome)));
    EXPECT_EQ(awaitTask(service.getServerSettings()).value()["welcome_channel_id"], "");
    // The peer reads the settings with its own account. The fallback is a JSON null, which does
    // not equal "", so a missing key would fail here.
    EXPECT_EQ(peer.request("GET", "/settings").second.value("welcome_channel_id", Json()), "");
}

// The setting has to be changed first, while the fixture's user still holds the right; once the
// guest's tokens are stored, the same service acts as the guest.
TEST_F(ServerSettingsTest, AGuestIsRefusedOnceGuestsAreTurnedOff) {
    grant(0x800);
    ServerSettingsChanges noGuests;
    noGuests.allowGuestJoin = false;
    ASSERT_TRUE(awaitTask(service.updateServerSettings(noGuests)));
    server->state().servers[0]["api_url"] = communityUrl().toStdString();

    const Json guest = server->auth().signInGuest();
    awaitTask(tokens->setTokens(jsonToQString(guest["access_token"]), jsonToQString(guest["refresh_token"])));
    // The refusal is one of the alternatives of JoinResult, so callers look at the variant and do
    // not need to catch an exception for it.
    EXPECT_TRUE(std::holds_alternative<JoinGuestsNotAllowed>(awaitTask(service.joinPublicServer(communityUrl(), "s1"))));
}

// An empty community URL stands for the selected server, and no expiry becomes a null expires_at.
TEST_F(ServerSettingsTest, AnInviteIsMadeOnTheSelectedServerAndJoinable) {
    const std::optional<Json> invite = awaitTask(service.createInvite(QString(), std::nullopt));
    ASSERT_TRUE(invite);
    const QString code = jsonToQString((*invite)["code"]);
    EXPECT_EQ((*invite)["expires_at"], nullptr);
    EXPECT_EQ(requests("POST /invites"), 1);

    // An expiry one minute in the past is refused, which createInvite reports as none.
    const QString past = QDateTime::currentDateTimeUtc().addSecs(-60).toString(Qt::ISODateWithMs);
    EXPECT_EQ(awaitTask(service.createInvite(communityUrl(), past)), std::nullopt);

    server->state().servers[0]["api_url"] = communityUrl().toStdString();
    const JoinResult joined = awaitTask(service.joinServerWithParams(communityUrl(), code, "s1"));
    EXPECT_TRUE(std::holds_alternative<JoinOk>(joined));
}

TEST_F(ServerSettingsTest, TheDirectoryListsPublicServersByPageWithFacets) {
    Json& servers = server->state().servers;
    servers = Json::array();
    // Builds p0 to p4 with 0 to 40 members. Only p4 is offline, the odd ones p1 and p3 are
    // "gaming", and all five carry the tag "eu"; the totals below follow from this.
    for (int i = 0; i < 5; ++i)
        servers.push_back({{"id", "p" + std::to_string(i)},
                           {"name", "Public " + std::to_string(i)},
                           {"is_public", true},
                           {"online", i != 4},
                           {"member_count", 10 * i},
                           {"category", i % 2 ? "gaming" : "art"},
                           {"tags", Json::array({"eu"})}});
    servers.push_back({{"id", "hidden"}, {"name", "Public hidden"}, {"is_public", false}, {"online", true}});

    DiscoverQuery firstPage;
    firstPage.limit = 2;
    const DirectoryPage page = awaitTask(service.discoverServers(firstPage));
    // The total counts all matches, p0 to p3, and not just the two on this page. p4 has the most
    // members but is offline, which leaves p3 with 30 as the largest.
    EXPECT_EQ(page.total, 4) << "online only by default, never the private one";
    ASSERT_EQ(page.servers.size(), 2);
    EXPECT_EQ(page.servers[0].id, "p3");

    // Starts from the offline query with the official flag taken back, so only the category
    // narrows the result: p1 and p3.
    DiscoverQuery gaming = relevantOfflineOfficial();
    gaming.officialOnly = false;
    gaming.category = "gaming";
    EXPECT_EQ(awaitTask(service.discoverServers(gaming)).total, 2);

    // Trending servers and facets include the offline p4, unlike the default directory query, but
    // still leave out the private server.
    EXPECT_EQ(awaitTask(service.fetchTrendingServers()).size(), 5);
    const DiscoveryFacets facets = awaitTask(service.fetchDiscoveryFacets());
    EXPECT_EQ(facets.total, 5);
    EXPECT_EQ(facets.onlineTotal, 4);
    ASSERT_EQ(facets.topTags.size(), 1);
    EXPECT_EQ(facets.topTags[0].count, 5);
}

// With the core out of reach, the directory reads give empty results and updateServer gives none;
// none of them throws, so callers see a failure as no data.
TEST_F(ServerSettingsTest, TheDirectoryFallsBackWhenTheCoreFails) {
    const belmiq::testing::ClosedPort closed;
    const auto unreachable = std::make_shared<ApiClient>(closed.url());
    ServerService::Clients clients = ServerService::clientsOf(config);
    clients.core = [unreachable] { return unreachable; };
    ServerService offline(clients);
    // Has to exist before the calls, since the failure of discoverServers is visible only in the
    // log and not in its empty page.
    DebugPrintCapture log;
    EXPECT_EQ(awaitTask(offline.discoverServers()).total, 0);
    EXPECT_TRUE(awaitTask(offline.fetchTrendingServers()).isEmpty());
    EXPECT_EQ(awaitTask(offline.fetchDiscoveryFacets()).categories.size(), 0);
    EXPECT_TRUE(log.contains("discoverServers"));
    EXPECT_EQ(awaitTask(offline.updateServer("s1", {})), std::nullopt);
}

} // namespace
