/*
 * Runs a CommunityWsPool against a core server and two community servers, and checks which sockets
 * it holds, which messages it publishes and which mention names it learns. sync() hands the pool
 * the user's servers and the current one, which it leaves out. Messages from the pooled sockets
 * come out through onNewMessage and are gathered in `published`; names arrive in `mentions` by
 * requests that go on after sync() has returned. The tests therefore wait for sockets, names or a
 * marker message before they compare, and settle open lookups before the servers go away.
 */
#include "core/api/api_client.h"
#include "core/api/api_config.h"
#include "core/config/app_mode_controller.h"
#include "core/config/env.h"
#include "core/services/community_ws_pool.h"
#include "core/services/mention_patterns_service.h"
#include "core/services/profile_service.h"
#include "tests/core/api/await_task.h"
#include "tests/core/api/transport_fixture.h"
#include "tests/support/wait.h"
#include "tests/support/closed_port.h"

#include <gtest/gtest.h>


#include <array>
#include <memory>

using namespace belmiq;
using belmiq::testing::awaitTask;
using belmiq::testing::TransportTest;
using belmiq::testing::waitUntil;

namespace {

using Names = QSet<QString>;

// The fixture's devserver is the core server; two more serve as the user's communities and
// accept its sessions.
class CommunityWsPoolTest : public TransportTest {
protected:
    // The order matters: the core address is in Env before initApiClients() makes the clients, and
    // both communities accept the core server's tokens before the sign-in, so that one session
    // opens sockets on either of them.
    void SetUp() override {
        TransportTest::SetUp();
        Env::instance().loadFromText("CORE_SERVER_URL=" + baseUrl() + "\n");
        awaitTask(config.initApiClients());
        for (auto& community : communities) {
            community = std::make_unique<devserver::DevServer>();
            ASSERT_TRUE(community->listen());
            community->acceptTokensOf(*server);
        }
        signIn();
        // Kept as std::string because it serves as a key in the servers' JSON state.
        userId = tokens->currentUserId().value_or(QString()).toStdString();
        pool = std::make_unique<CommunityWsPool>(profiles, mentions);
        // The lambda writes to the fixture through `this` and has no context object to end the
        // connection, so the pool must be gone before `published` is; TearDown() sees to that.
        QObject::connect(pool.get(), &CommunityWsPool::onNewMessage,
                         [this](const PooledNewMessageEvent& event) { published << event; });
    }

    // Waits only for servers still pooled, so a test that takes one out of the pool waits for its
    // names itself. The pool is null when an ASSERT in SetUp() returned early, which the
    // conditional allows for.
    void TearDown() override {
        // A name lookup still under way would outlive the servers and the clock it started with.
        for (const QString& url : pool ? pool->pooledUrls() : QStringList())
            EXPECT_FALSE(learnedNames(url).isEmpty()) << "names of " << url.toStdString();
        pool.reset();
        // The accent sync that an own-profile read starts must end on this test's clock too.
        if (const std::shared_ptr<ApiClient> core = config.coreApi())
            waitUntil([&] { return core->requestsInFlight() == 0; });
        // The environment and the app mode belong to the whole process, so they are put back for
        // the tests that follow.
        Env::instance().clear();
        AppModeController::exitToCore();
        TransportTest::TearDown();
    }

    devserver::DevServer& a() { return *communities[0]; }
    devserver::DevServer& b() { return *communities[1]; }
    QString urlA() { return a().url().toString(); }
    QString urlB() { return b().url().toString(); }

    void sync(const QStringList& urls, std::optional<QString> current = std::nullopt) {
        awaitTask(pool->sync(urls, std::move(current)));
    }
    // The pooled socket of `community` has passed its auth frame (or is gone, for 0).
    bool socketsSettle(devserver::DevServer& community, int authenticated) {
        // Compares for equality, so 0 waits for the last socket to go. A false result means the
        // wait ran out.
        return waitUntil([&] { return community.events().authenticatedCount() == authenticated; });
    }
    // Pushes a "new_message" event carrying `message` to the sockets of `community`.
    void pushMessage(devserver::DevServer& community, const Json& message) {
        // push() returns the number of sockets it reached. Exactly one is required, so a test
        // calls socketsSettle(community, 1) first; otherwise the event could go out before the
        // pooled socket is there.
        ASSERT_EQ(community.events().push(Json{{"type", "new_message"}, {"message", message}}), 1);
    }
    // A message without id always comes through: once it has, everything pushed before it
    // on the same socket has been handled.
    void flush(devserver::DevServer& community) {
        // Both the growth and the content are checked, so neither an older entry nor a late
        // message passes for the marker. The marker is then removed, which leaves counts and ids
        // as if it had not been sent.
        const qsizetype before = published.size();
        pushMessage(community, Json{{"content", "flush"}});
        ASSERT_TRUE(waitUntil([&] { return published.size() > before && published.last().event["message"] == Json{{"content", "flush"}}; }));
        published.removeLast();
    }
    QStringList publishedIds() const {
        QStringList ids;
        // The text form makes the number 7 and the string "7" equal. at() throws for an event
        // without an id, so this is for tests where each published message has one.
        for (const PooledNewMessageEvent& event : published)
            ids << jsonTextForm(event.event.at("message").at("id"));
        return ids;
    }
    // Names stored for `url` once the pool has learned any.
    Names learnedNames(const QString& url, const MentionPatternsService& service) {
        // Returns at once when names are already stored, even from an earlier sync; to see a new
        // lookup, clear them with setPatterns() first. If the wait runs out, the result is an
        // empty set.
        waitUntil([&] { return !service.patternsFor(url).isEmpty(); });
        return service.patternsFor(url);
    }
    Names learnedNames(const QString& url) { return learnedNames(url, mentions); }
    QString closedPortUrl() const { return closed.url(); }
    belmiq::testing::ClosedPort closed;

    // Declared before `profiles`, which is built from it: members are initialised in the order of
    // their declaration.
    ApiConfig config;
    ProfileService profiles{config};
    MentionPatternsService mentions;
    std::unique_ptr<CommunityWsPool> pool;
    std::array<std::unique_ptr<devserver::DevServer>, 2> communities;
    std::string userId;
    QList<PooledNewMessageEvent> published;
};

} // namespace

TEST_F(CommunityWsPoolTest, PoolsEachListedServerOnce) {
    struct Case {
        const char* what;
        QStringList urls;
        std::optional<QString> current;
        QStringList pooled;
    };
    // The ports are known only at run time, so the table uses {a} and {b} for the two servers and
    // {x} for an address where nothing listens. In the placeholder case only the entry with both
    // "pending-" and ".local" is dropped; the two {x} entries have one word each and stay pooled,
    // although no connection to them can succeed. In the last case " {a} " is compared untrimmed
    // with the trimmed entry, so it does not match and {a} stays in the pool.
    const Case cases[] = {
        {"the same URL twice, once with spaces", {"{a}", "  {a} "}, std::nullopt, {"{a}"}},
        {"empty entries", {"", "   ", "{b}"}, std::nullopt, {"{b}"}},
        {"a placeholder needs both words",
         {"https://pending-42.local", "{x}/pending-7", "{x}/office.local", "{a}"},
         std::nullopt,
         {"{x}/pending-7", "{x}/office.local", "{a}"}},
        {"the current server", {"{a}", "{b}"}, "{a}", {"{b}"}},
        {"the current server against the trimmed entry", {" {a} ", "{b}"}, "{a}", {"{b}"}},
        {"the current server itself untrimmed", {"{a}"}, " {a} ", {"{a}"}},
    };
    const QString unreachable = closedPortUrl();
    const auto expand = [&](QString text) {
        return text.replace("{a}", urlA()).replace("{b}", urlB()).replace("{x}", unreachable);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QStringList urls;
        for (const QString& url : c.urls)
            urls << expand(url);
        QStringList pooled;
        for (const QString& url : c.pooled)
            pooled << expand(url);
        // pooledUrls() gives the URLs sorted, not in the order of the list, so the expected ones
        // are sorted too.
        pooled.sort();
        MentionPatternsService caseMentions;
        // A pool and a name store of its own for each case keep one case's sockets and names out
        // of the next; the fixture's pool stays empty throughout this test.
        CommunityWsPool casePool(profiles, caseMentions);
        awaitTask(casePool.sync(urls, c.current ? std::optional(expand(*c.current)) : std::nullopt));

        EXPECT_EQ(casePool.pooledUrls(), pooled);
        // count() gives 1 for a pooled server and 0 for the other, so the same two lines serve all
        // the cases.
        EXPECT_TRUE(socketsSettle(a(), int(pooled.count(urlA()))));
        EXPECT_TRUE(socketsSettle(b(), int(pooled.count(urlB()))));
        // Servers that cannot be reached get names as well, from the core profile. Waiting here
        // also ends the lookups before this case's pool is destroyed.
        for (const QString& url : pooled)
            EXPECT_FALSE(learnedNames(url, caseMentions).isEmpty()) << "names of " << url.toStdString();
        casePool.disconnectAll();
        // The next case counts sockets on the same two servers, so both must be back at 0 first.
        ASSERT_TRUE(socketsSettle(a(), 0) && socketsSettle(b(), 0));
    }
}

TEST_F(CommunityWsPoolTest, MovingTheSelectionSwapsThePooledSocket) {
    sync({urlA(), urlB()}, urlA());
    EXPECT_EQ(pool->pooledUrls(), QStringList{urlB()});
    ASSERT_TRUE(socketsSettle(b(), 1));
    EXPECT_EQ(a().webSocketCount(), 0);
    // B leaves the pool below, and TearDown() waits only for servers still in it, so B's lookup is
    // finished here.
    learnedNames(urlB());

    // Both servers stay in the list and only the selection moves, so A gets a pooled socket and B
    // loses its own.
    sync({urlA(), urlB()}, urlB());
    EXPECT_EQ(pool->pooledUrls(), QStringList{urlA()});
    EXPECT_TRUE(socketsSettle(a(), 1));
    EXPECT_TRUE(socketsSettle(b(), 0)) << "the new selection's pooled socket is closed";
}

TEST_F(CommunityWsPoolTest, EachMessageIsPublishedOnceWhicheverSocketBringsIt) {
    sync({" " + urlA() + " ", urlB()});
    ASSERT_TRUE(socketsSettle(a(), 1) && socketsSettle(b(), 1));

    const Json message = {{"id", "m1"}, {"content", "hello"}};
    pushMessage(a(), message);
    // Without this wait the copy from B could be handled first, and the server named in the
    // published event would be down to chance.
    ASSERT_TRUE(waitUntil([&] { return published.size() == 1; }));
    EXPECT_EQ(published[0].serverUrl, urlA()) << "the trimmed list entry";
    EXPECT_EQ(published[0].event, (Json{{"type", "new_message"}, {"message", message}})) << "the event unchanged";

    // The same id from another server is dropped: the seen ids are shared by all pooled sockets.
    // Of the next two, the number 7 passes and the string "7" is then taken for a repeat.
    pushMessage(b(), message);
    pushMessage(b(), Json{{"id", 7}});
    pushMessage(b(), Json{{"id", "7"}});
    // A dropped message leaves no trace to wait for. Once the marker is back, the three pushes
    // before it on this socket have been handled.
    flush(b());
    EXPECT_EQ(publishedIds(), (QStringList{"m1", "7"})) << "ids compare in their text form";
    EXPECT_EQ(published.last().serverUrl, urlB());
}

TEST_F(CommunityWsPoolTest, The257thIdPushesTheFirstOut) {
    sync({urlA()});
    ASSERT_TRUE(socketsSettle(a(), 1));
    QStringList sent;
    // The <= sends one id more than the capacity: with 256 places, m0 to m256 are 257 ids, and the
    // last of them pushes m0 out.
    for (int i = 0; i <= SeenMessageIds::kCapacity; ++i) {
        sent << QStringLiteral("m%1").arg(i);
        pushMessage(a(), Json{{"id", sent.last()}});
    }
    ASSERT_TRUE(waitUntil([&] { return published.size() == sent.size(); }));

    pushMessage(a(), Json{{"id", "m0"}});   // forgotten: passes, and pushes m1 out
    pushMessage(a(), Json{{"id", "m256"}}); // still held
    // The returning m0 took the place of m1, so m1 counts as new again. Of the three repeats m0
    // and m1 pass and m256 is dropped, which is what the comparison after the first 257 ids shows.
    pushMessage(a(), Json{{"id", "m1"}});
    flush(a());
    EXPECT_EQ(publishedIds().mid(sent.size()), (QStringList{"m0", "m1"}));
}

TEST_F(CommunityWsPoolTest, EventsWithoutAMessageIdAreAlwaysPublished) {
    sync({urlA()});
    ASSERT_TRUE(socketsSettle(a(), 1));
    // Six shapes without a usable id: no message, null, a text, an empty object, an empty id and a
    // null id. With nothing to compare, the pool must pass them all.
    const Json events[] = {
        {{"type", "new_message"}},
        {{"type", "new_message"}, {"message", nullptr}},
        {{"type", "new_message"}, {"message", "text"}},
        {{"type", "new_message"}, {"message", Json::object()}},
        {{"type", "new_message"}, {"message", {{"id", ""}}}},
        {{"type", "new_message"}, {"message", {{"id", nullptr}}}},
    };
    // The second round is the real check. If an event of any shape were remembered as seen, its
    // repeat would be dropped and the total would stay below 12.
    for (int round = 0; round < 2; ++round)
        for (const Json& event : events)
            a().events().push(event);
    ASSERT_TRUE(waitUntil([&] { return published.size() == qsizetype(2 * std::size(events)); }));
    EXPECT_EQ(published.last().event, events[std::size(events) - 1]);
}

TEST_F(CommunityWsPoolTest, DisconnectAllClosesEverythingAndForgetsTheSeenIds) {
    sync({urlA(), urlB()});
    ASSERT_TRUE(socketsSettle(a(), 1) && socketsSettle(b(), 1));
    pushMessage(a(), Json{{"id", "m1"}});
    ASSERT_TRUE(waitUntil([&] { return published.size() == 1; }));

    // Lets the lookups of the first sync finish before the sockets are closed, so that they do not
    // store names after the patterns are cleared below.
    learnedNames(urlA());
    learnedNames(urlB());
    pool->disconnectAll();
    EXPECT_TRUE(pool->pooledUrls().isEmpty());
    EXPECT_TRUE(socketsSettle(a(), 0) && socketsSettle(b(), 0));

    mentions.setPatterns(urlA(), {}); // to see them learned anew
    mentions.setPatterns(urlB(), {});
    sync({urlA(), urlB()});
    ASSERT_TRUE(socketsSettle(a(), 1) && socketsSettle(b(), 1));
    // "m1" was already published through A. It passes now only because disconnectAll() emptied the
    // seen ids; had they been kept, the second server would not help.
    pushMessage(b(), Json{{"id", "m1"}});
    ASSERT_TRUE(waitUntil([&] { return published.size() == 2; }));
    EXPECT_EQ(published.last().serverUrl, urlB());
}

TEST_F(CommunityWsPoolTest, LearnsMentionNamesFromTheMembershipAndTheCoreProfile) {
    // The empty display name adds nothing and "AdaL" is learned in lower case. With A's nickname
    // and its one named role this gives "countess ada", "mods" and "adal"; the role with the empty
    // name is left out.
    server->state().profiles[userId] = {{"display_name", ""}, {"username", "AdaL"}};
    a().state().members[userId] = {{"user_id", userId},
                                   {"nickname", "Countess ADA"},
                                   {"roles", {{{"id", "r1"}, {"name", "Mods"}}, {{"id", "r2"}, {"name", ""}}}}};
    b().state().members[userId] = {{"user_id", userId}, {"nickname", 5}}; // unreadable
    sync({urlA(), urlB()});

    EXPECT_EQ(learnedNames(urlA()), (Names{"countess ada", "mods", "adal"}));
    EXPECT_EQ(learnedNames(urlB()), Names{"adal"}) << "an unreadable membership is skipped";
    ASSERT_TRUE(profiles.cachedMe().has_value());
    // Only the learned names are put in lower case; the cached profile keeps the user's own
    // spelling.
    EXPECT_EQ(profiles.cachedMe()->username, "AdaL");
    EXPECT_EQ(a().api().requestCount("GET /profiles/me"), 0) << "in core mode the profile is the core one";

    pool->disconnectAll();
    EXPECT_EQ(mentions.patternsFor(urlA()), (Names{"countess ada", "mods", "adal"})) << "names outlive the socket";
}

TEST_F(CommunityWsPoolTest, NamesStayWhenNeitherTheMembershipNorTheProfileAnswers) {
    // Stored beforehand so that a loss would show. With both answers unreadable the pool has
    // learned nothing, and storing an empty set would wipe the names from an earlier successful
    // lookup.
    mentions.setPatterns(urlB(), Names{"ada"});
    server->state().profiles[userId] = {{"username", 5}};
    b().state().members[userId] = {{"nickname", 5}};
    sync({urlB()});
    // The count says that the request has arrived, not that its answer has been handled, so a
    // second request follows.
    ASSERT_TRUE(waitUntil([&] { return server->api().requestCount("GET /profiles/me") == 1; }));
    // The devserver answers in order, so once a later request on the same client is back, the
    // unreadable answer has been handled.
    awaitTask(config.coreApi()->get("/profiles/me"));
    EXPECT_EQ(b().api().requestCount("GET /members/me"), 1);
    EXPECT_EQ(mentions.patternsFor(urlB()), Names{"ada"});
    pool->disconnectAll();
}

// Self-hosted servers each hold their own session and their own profile of the user.
TEST_F(CommunityWsPoolTest, SelfHostedServersUseTheirOwnSessionsAndProfiles) {
    AppModeController::enterRivovur();
    // Without the core session, the sockets and profile reads below can only work with the
    // sessions stored for each server.
    QCoro::waitFor(tokens->clearTokens());
    // Each server signs the user in by itself. The tokens go into secure storage under the
    // namespace made from the server's URL, so two sessions can lie side by side.
    for (devserver::DevServer* community : {&a(), &b()}) {
        const Json pair = community->auth().signIn("ada@example.com");
        const QString ns = TokenManager::namespaceFor(community->url().toString());
        QCoro::waitFor(secure.write("access_token@" + ns, jsonToQString(pair["access_token"])));
        QCoro::waitFor(secure.write("refresh_token@" + ns, jsonToQString(pair["refresh_token"])));
        // The port in the display name makes the two profiles differ, so names learned from the
        // wrong server would show.
        community->state().profiles[pair["user"]["id"].get<std::string>()] = {
            {"display_name", "Ada of " + std::to_string(community->port())}, {"username", "ada"}};
    }
    sync({urlA(), urlB()});

    EXPECT_TRUE(socketsSettle(a(), 1) && socketsSettle(b(), 1));
    EXPECT_EQ(learnedNames(urlA()), (Names{"ada of " + QString::number(a().port()), "ada"}));
    EXPECT_EQ(learnedNames(urlB()), (Names{"ada of " + QString::number(b().port()), "ada"}));
    EXPECT_EQ(server->api().requestCount("GET /profiles/me"), 0);
    // Profiles read from self-hosted servers must not land in the service's cache of the user's
    // own profile, which in core mode is filled by the same lookup.
    EXPECT_FALSE(profiles.cachedMe().has_value());
}
