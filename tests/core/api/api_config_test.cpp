/*
 * Checks how ApiConfig sets up its clients and sockets, moves between community servers and caches
 * clients, mostly against the loopback server of the transport fixture. Each case puts
 * CORE_SERVER_URL into the process-wide Env, runs initApiClients() to its end and then looks at
 * what config hands out. A case for self-hosted mode has to enter that mode before this call,
 * because the set-up depends on it. Env and the mode outlive a case, so the fixture resets both
 * when the case ends.
 */
#include "core/api/api_client.h"
#include "core/api/api_config.h"
#include "core/api/api_exception.h"
#include "core/api/ws_client.h"
#include "core/cache/cache_manager.h"
#include "core/config/app_mode_controller.h"
#include "core/config/env.h"
#include "tests/core/api/await_task.h"
#include "tests/core/api/scripted_server.h"
#include "tests/core/api/transport_fixture.h"
#include "tests/support/wait.h"

#include <gtest/gtest.h>

using namespace belmiq;
using belmiq::testing::awaitTask;
using belmiq::testing::TransportTest;
using belmiq::testing::waitUntil;
using namespace std::chrono_literals;

namespace {

class ApiConfigTest : public TransportTest {
protected:
    void TearDown() override {
        Env::instance().clear();
        AppModeController::exitToCore();
        TransportTest::TearDown();
    }

    void initWithCoreUrl(const QString& url) {
        // The URL goes in as one line of env text, so an empty url leaves the key there with an
        // empty value.
        Env::instance().loadFromText("CORE_SERVER_URL=" + url + "\n");
        awaitTask(config.initApiClients());
    }
    // Gives the message of the NetworkException that a request ends with, or a null string when
    // the request succeeds. An exception of another type passes through and fails the case.
    QString refusal(const std::shared_ptr<ApiClient>& client) {
        try {
            awaitTask(client->get("/x"));
        } catch (const NetworkException& error) {
            return error.message;
        }
        return {};
    }

    // Lives as long as the fixture object, so it is destroyed only after TearDown has run.
    ApiConfig config;
};

} // namespace

TEST_F(ApiConfigTest, CoreModeMakesTheClientsAndRestoresTheSession) {
    signIn();
    DebugPrintCapture debug;
    // Two trailing slashes tell two clean-ups apart: communityServerUrl() loses both, the base URL
    // of the client keeps one.
    initWithCoreUrl(baseUrl() + "//");
    EXPECT_EQ(config.communityServerUrl(), baseUrl());
    EXPECT_EQ(config.coreApi()->baseUrl(), baseUrl() + "/") << "the client removes one slash only";
    EXPECT_TRUE(config.coreServerConfigured());
    EXPECT_EQ(config.currentCommunityBaseUrl(), baseUrl());
    EXPECT_EQ(config.coreWs()->state(), WsConnectionState::disconnected) << "the boot connects later";
    EXPECT_TRUE(debug.contains("[ApiConfig] session restore done, status=AuthStatus.authenticated"));
    EXPECT_TRUE(config.botsEnabled());
    // The set-up works once per config: a second call throws, and awaitTask hands the exception on
    // from the task.
    EXPECT_THROW(awaitTask(config.initApiClients()), std::logic_error);
}

TEST_F(ApiConfigTest, WithoutACoreServerTheCoreSideRefuses) {
    initWithCoreUrl("");
    EXPECT_FALSE(config.coreServerConfigured());
    // The core client exists without a configured server too; its requests fail with this message.
    EXPECT_EQ(refusal(config.coreApi()), "core server not configured");
    EXPECT_TRUE(config.coreWs()->isDisabled());
}

TEST_F(ApiConfigTest, SelfHostedModeBindsTheLastChosenServer) {
    // The mode and the remembered server come first, since initApiClients() has to find both.
    AppModeController::enterRivovur();
    preferences->setString("rivovur_last_selected", baseUrl());
    initWithCoreUrl("https://core.example");
    EXPECT_EQ(config.selectedCommunityBaseUrl(), baseUrl());
    EXPECT_EQ(config.currentCommunityBaseUrl(), baseUrl());
    EXPECT_EQ(config.communityWs()->url(), WsClient::normalizeUrl(baseUrl()));
    // Tokens are stored per server, so the set-up also has to move the token manager to the
    // namespace of the chosen one.
    EXPECT_EQ(tokens->serverNamespace(), TokenManager::namespaceFor(baseUrl()));
    EXPECT_EQ(refusal(config.coreApi()), "core server is disabled in offgrid mode");
    EXPECT_FALSE(config.botsEnabled());
}

TEST_F(ApiConfigTest, SelfHostedModeWithNothingSelectedAddressesNoCommunity) {
    AppModeController::enterRivovur();
    initWithCoreUrl("https://core.example");
    // The configured core URL is no fallback in this mode, so the result is empty.
    EXPECT_EQ(config.currentCommunityBaseUrl(), "");
    EXPECT_EQ(refusal(config.communityApi()), "no community server selected");
    // With no server to put in front, the path comes back trimmed and otherwise unchanged.
    EXPECT_EQ(config.resolveAttachmentUrl(" uploads/a.png "), "uploads/a.png");
}

TEST_F(ApiConfigTest, SwitchingServersReplacesTheCommunitySocket) {
    signIn();
    initWithCoreUrl(baseUrl());
    QList<WsClient*> switched;
    // Connected after the set-up, so the list holds only the switches made below.
    QObject::connect(&config, &ApiConfig::communityServerSwitched, [&](WsClient* socket) { switched << socket; });

    // A second live server, because the switch to it waits for a real connection.
    devserver::DevServer otherServer;
    ASSERT_TRUE(otherServer.listen());
    const QString other = otherServer.url().toString();
    WsClient* before = config.communityWs();
    LruCache<QString, CommunityMemberOverlay>& overlays = CacheManager::instance().memberOverlays;
    // A marker in the shared cache: it survives a mere change of the selection and goes with a
    // real switch.
    overlays.put("member", CommunityMemberOverlay{});
    awaitTask(config.setCurrentCommunityBaseUrl(baseUrl()));
    EXPECT_TRUE(switched.isEmpty()) << "the URL in use changes nothing but the selection";
    EXPECT_EQ(config.communityWs(), before);
    EXPECT_EQ(config.selectedCommunityBaseUrl(), baseUrl());
    EXPECT_TRUE(overlays.containsKey("member"));

    awaitTask(config.setCurrentCommunityBaseUrl(" " + other + " "));
    ASSERT_EQ(switched.size(), 1);
    EXPECT_FALSE(overlays.containsKey("member")) << "overlays of the community left behind are dropped";
    EXPECT_EQ(switched.first(), config.communityWs());
    EXPECT_EQ(config.currentCommunityBaseUrl(), other);
    EXPECT_EQ(config.communityWs()->state(), WsConnectionState::connected) << "the connect is waited for";

    // The placeholder leaves no selection and the community URL falls back to the core server, yet
    // the socket is still replaced and the signal sent, hence two switches by now.
    awaitTask(config.setCurrentCommunityBaseUrl(QString("https://pending-42.local")));
    ASSERT_EQ(switched.size(), 2);
    EXPECT_EQ(config.currentCommunityBaseUrl(), config.communityServerUrl());
    EXPECT_FALSE(config.selectedCommunityBaseUrl());
    EXPECT_EQ(config.communityWs()->state(), WsConnectionState::disconnected) << "a placeholder is not connected";

    awaitTask(config.setCurrentCommunityBaseUrl(other, false));
    EXPECT_EQ(config.communityWs()->state(), WsConnectionState::disconnected) << "an offline server is not connected";
    // Without a selection the community side goes back to the core server, and the new socket
    // carries its URL.
    awaitTask(config.setCurrentCommunityBaseUrl(std::nullopt));
    EXPECT_EQ(config.communityWs()->url(), WsClient::normalizeUrl(baseUrl()));
}

TEST_F(ApiConfigTest, AnOnlineServerIsConnected) {
    signIn();
    initWithCoreUrl("https://core.example");
    // The second argument is left out, so this also fixes its default: the server counts as online
    // and the socket is connected when the task ends.
    awaitTask(config.setCurrentCommunityBaseUrl(baseUrl()));
    EXPECT_EQ(config.communityWs()->state(), WsConnectionState::connected);
}

TEST_F(ApiConfigTest, TheClientCacheKeepsTwelveServers) {
    initWithCoreUrl(baseUrl());
    const auto first = config.apiClientFor("https://s0.example");
    EXPECT_EQ(config.apiClientFor("https://s0.example"), first);
    // s0 to s12 make 13 clients, one more than the cache holds. s0 is the one used longest ago, so
    // it is evicted and, being idle, closed at once.
    for (int i = 1; i <= 12; ++i)
        config.apiClientFor(QStringLiteral("https://s%1.example").arg(i));
    EXPECT_TRUE(first->isClosed());
    const auto again = config.apiClientFor("https://s0.example");
    EXPECT_NE(again, first);

    again->close();
    EXPECT_NE(config.apiClientFor("https://s0.example"), again) << "a client closed by a caller is replaced";

    // Disposing of the community clients must leave the core client open.
    config.disposeCommunityApis();
    EXPECT_EQ(config.coreApi()->isClosed(), false);
}

// Eviction must not cut off a request that is under way, so closing waits until the client has
// nothing left to do.
TEST_F(ApiConfigTest, AnEvictedBusyClientClosesWhenIdle) {
    initWithCoreUrl(baseUrl());
    belmiq::testing::ScriptedServer slow;
    ASSERT_TRUE(slow.listen());
    slow.script({{200, "{}", {}, true}});
    const auto busy = config.apiClientFor(slow.url());
    auto pending = busy->get("/slow", {}, 1s);
    // Waits until the request has arrived, so that the client is surely busy when the loop evicts
    // it.
    ASSERT_TRUE(waitUntil([&] { return !slow.received().isEmpty(); }));
    for (int i = 1; i <= 12; ++i)
        config.apiClientFor(QStringLiteral("https://s%1.example").arg(i));
    EXPECT_FALSE(busy->isClosed());
    // Moves the clock by the full time-out of 1 s; the held request then fails and frees the
    // client to close.
    clock.advance(1000);
    EXPECT_THROW(awaitTask(std::move(pending)), NetworkException);
    EXPECT_TRUE(busy->isClosed());
}

TEST_F(ApiConfigTest, ResolvesAttachmentPathsAgainstTheCommunityServer) {
    initWithCoreUrl("https://core.example");
    // Passed as offline, so that no connection to the made-up host is tried.
    awaitTask(config.setCurrentCommunityBaseUrl(QString("https://chat.example"), false));
    // A relative path is joined with exactly one slash, whether or not it starts with one; an
    // absolute http or https URL is only trimmed.
    const std::pair<QString, QString> cases[] = {
        {"uploads/a.png", "https://chat.example/uploads/a.png"},
        {"/uploads/a.png", "https://chat.example/uploads/a.png"},
        {"  https://cdn.example/x.png ", "https://cdn.example/x.png"},
        {"http://cdn.example/x.png", "http://cdn.example/x.png"},
    };
    for (const auto& [given, expected] : cases)
        EXPECT_EQ(config.resolveAttachmentUrl(given), expected) << given.toStdString();
}
