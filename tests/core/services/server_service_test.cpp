/*
 * Checks how ServerService turns a subdomain host into a server slug, over HTTP against a local
 * devserver that answers for both servers involved. A lookup asks the community server at the host
 * for its server id, then asks the core server for that record, and gives the slug only if the
 * record's API address is on the same host. The fixture starts from a matching record and notes
 * each base URL for which a community client is requested, so a kept answer can be told from a new
 * lookup.
 */
#include "core/api/api_client.h"
#include "core/services/server_service.h"
#include "tests/core/api/await_task.h"
#include "tests/core/api/transport_fixture.h"
#include "tests/support/closed_port.h"

#include <gtest/gtest.h>


using namespace belmiq;
using belmiq::testing::awaitTask;
using belmiq::testing::TransportTest;

namespace {

// The devserver plays the core server and the community server behind every host; its demo
// server says it lives at dragons.belmiq.app.
class ServerServiceTest : public TransportTest {
protected:
    void SetUp() override {
        TransportTest::SetUp();
        signIn();
        arrangeMatchingServer();
    }

    // The failure table calls this before each case, so it has to restore everything a case may
    // change: the record's address and slug, the community's server id and the URL override.
    void arrangeMatchingServer() {
        demoServer()["api_url"] = "https://dragons.belmiq.app";
        demoServer()["slug"] = "dragons";
        server->state().communityServerId = "s1";
        communityUrl.reset();
    }
    Json& demoServer() { return server->state().servers[0]; }
    std::optional<QString> resolve(const QString& host) { return awaitTask(service.resolveSubdomainSlug(host)); }

    QStringList askedCommunities;
    std::optional<QString> communityUrl; // none: the devserver
    ServerService service{{
        [this](const QString& base) {
            askedCommunities << base;
            return std::make_shared<ApiClient>(communityUrl.value_or(baseUrl()));
        },
        [this] { return std::make_shared<ApiClient>(baseUrl()); },
        [this] { return std::make_shared<ApiClient>(baseUrl()); },
        [] { return QString(); },
    }};
};

// Both tasks are started before either is awaited, so the second call has to share the first one's
// lookup. The mixed-case host shows that the key is lower-cased: three calls lead to one GET
// /info.
TEST_F(ServerServiceTest, AFoundSlugIsLookedUpOnceAndKept) {
    auto first = service.resolveSubdomainSlug("Dragons.Belmiq.App");
    auto second = service.resolveSubdomainSlug("dragons.belmiq.app");
    EXPECT_EQ(awaitTask(std::move(first)), "dragons");
    EXPECT_EQ(awaitTask(std::move(second)), "dragons");
    EXPECT_EQ(resolve("dragons.belmiq.app"), "dragons");
    EXPECT_EQ(askedCommunities, QStringList{"https://dragons.belmiq.app"});
    EXPECT_EQ(server->api().requestCount("GET /info"), 1);
}

TEST_F(ServerServiceTest, EveryFailureGivesNoneAndIsAskedAgainNextTime) {
    const belmiq::testing::ClosedPort closed;
    const QString unreachable = closed.url();

    const struct {
        const char* name;
        std::function<void()> arrange;
    } cases[] = {
        {"the API lives on another host", [&] { demoServer()["api_url"] = "https://caves.belmiq.app"; }},
        {"the server has no slug", [&] { demoServer()["slug"] = ""; }},
        {"the community names no server", [&] { server->state().communityServerId.clear(); }},
        {"the core server does not know the id", [&] { server->state().communityServerId = "s9"; }},
        // Sent unencoded, the query part would leave "/servers/s1", which matches.
        {"the id is not cut at a query", [&] { server->state().communityServerId = "s1?id=s1"; }},
        {"the community server is unreachable", [&] { communityUrl = unreachable; }},
    };
    // Two calls per case must request two community clients; a single one would mean that the none
    // had been kept.
    for (const auto& failure : cases) {
        SCOPED_TRACE(failure.name);
        arrangeMatchingServer();
        failure.arrange();
        askedCommunities.clear();
        EXPECT_EQ(resolve("dragons.belmiq.app"), std::nullopt);
        EXPECT_EQ(resolve("dragons.belmiq.app"), std::nullopt);
        EXPECT_EQ(askedCommunities.size(), 2) << "a none result is not kept";
    }
}

// Input with a path, port or user part, or no text at all, is refused before a community client is
// even requested.
TEST_F(ServerServiceTest, OnlyABareHostIsLookedUp) {
    for (const char* host : {"dragons.belmiq.app/x?", "dragons.belmiq.app:8443", "user@dragons.belmiq.app", ""})
        EXPECT_EQ(resolve(host), std::nullopt) << host;
    EXPECT_TRUE(askedCommunities.isEmpty());
}

TEST_F(ServerServiceTest, AServerSetUpAfterANoneIsFoundNextTime) {
    server->state().communityServerId.clear();
    EXPECT_EQ(resolve("dragons.belmiq.app"), std::nullopt);
    server->state().communityServerId = "s1";
    EXPECT_EQ(resolve("dragons.belmiq.app"), "dragons");
}

// One callback returns a null client while the devserver still holds a matching record, so the
// none can come only from the check for that null.
TEST_F(ServerServiceTest, BeforeTheApiClientsExistThereIsNoSlug) {
    ServerService early{{[this](const QString&) { return std::make_shared<ApiClient>(baseUrl()); },
                         [] { return std::shared_ptr<ApiClient>(); },
                         [this] { return std::make_shared<ApiClient>(baseUrl()); },
                         [] { return QString(); }}};
    EXPECT_EQ(awaitTask(early.resolveSubdomainSlug("dragons.belmiq.app")), std::nullopt);
}

} // namespace
