#include "core/api/api_client.h"
#include "core/api/ws_client.h"
#include "tests/core/api/await_task.h"
#include "tests/core/api/transport_fixture.h"
#include "tests/support/dev_server_process.h"
#include "tests/support/wait.h"
#include "tests/support/closed_port.h"

#include <gtest/gtest.h>

#include <QTcpServer>

using namespace belmiq;
using belmiq::testing::awaitTask;
using belmiq::testing::TransportTest;
using belmiq::testing::waitUntil;

namespace {

using State = WsConnectionState;

class WsClientTest : public TransportTest {
protected:
    // Counts the opens a client starts.
    void watch(WsClient& client) {
        QObject::connect(&client, &WsClient::connectionStateChanged, [this](State state) {
            states << state;
            if (state == State::connecting)
                ++opens;
        });
    }
    bool settlesDisconnected(WsClient& client) {
        return waitUntil([&] { return client.state() == State::disconnected; });
    }
    // Moves the clock to just before `seconds` and checks that no open started, then to it.
    void expectReconnectAfter(WsClient& client, int seconds) {
        ASSERT_TRUE(settlesDisconnected(client));
        const int before = opens;
        clock.advance(seconds * 1000 - 1);
        EXPECT_EQ(opens, before) << "too early, waiting " << seconds << " s";
        clock.advance(1);
        EXPECT_EQ(opens, before + 1) << "no open after " << seconds << " s";
    }
    QString closedPortUrl() const { return closed.url(); }
    belmiq::testing::ClosedPort closed;

    QList<State> states;
    int opens = 0;
};

} // namespace

TEST(WsClientUrl, IsNormalisedToASocketUrl) {
    const std::pair<QString, QString> cases[] = {
        {"https://chat.example/api/", "wss://chat.example/api/ws"},
        {" chat.example/ ", "wss://chat.example/ws"},
        {"ws://10.0.0.2:8080/ws/", "ws://10.0.0.2:8080/ws"},
        {"http://localhost", "ws://localhost/ws"},
        {"wss://x.io/ws", "wss://x.io/ws"},
        {"http://h//", "ws://h/ws"},
    };
    for (const auto& [given, expected] : cases)
        EXPECT_EQ(WsClient::normalizeUrl(given), expected) << given.toStdString();
    EXPECT_FALSE(WsClient(" ").hasUrl());
}

// Against the devserver as its own process, driven through its test endpoints.
TEST_F(WsClientTest, AuthenticatesAndRoutesEventsByType) {
    belmiq::testing::DevServerProcess process;
    ASSERT_TRUE(process.start()) << process.output().toStdString();
    const QString url = process.url().toString();
    const auto api = std::make_shared<ApiClient>(url);
    const Json pair = awaitTask(api->post("/auth/login", Json{{"email", "ada@example.com"}, {"password", "pw"}}));
    tokens->init(url);
    QCoro::waitFor(tokens->setTokens(jsonToQString(pair["access_token"]), jsonToQString(pair["refresh_token"])));

    WsClient client(url);
    EXPECT_THROW(client.send(Json{{"type", "typing"}}), std::logic_error);
    QList<Json> all;
    QList<Json> messages;
    QList<Json> fives;
    QObject::connect(&client, &WsClient::message, [&](const Json& event) { all << event; });
    QObject::connect(client.on("new_message"), &WsEventChannel::event, [&](const Json& event) { messages << event; });
    QObject::connect(client.on("5"), &WsEventChannel::event, [&](const Json& event) { fives << event; });
    EXPECT_EQ(client.on("new_message"), client.on("new_message"));

    QCoro::waitFor(client.connect());
    ASSERT_EQ(client.state(), State::connected);
    ASSERT_TRUE(waitUntil([&] { return awaitTask(api->get("/_test/stats"))["authenticated_sockets"] == 1; }));
    ASSERT_TRUE(waitUntil([&] { return all.size() == 1; })) << "the greeting";

    const qint64 epoch = ApiClient::sharedReadEpoch();
    for (const Json& event : {Json{{"type", "new_message"}, {"id", 1}}, Json{{"type", 5}}, Json{{"id", 2}}})
        EXPECT_EQ(awaitTask(api->post("/_test/push", event))["delivered"], 1);
    ASSERT_TRUE(waitUntil([&] { return all.size() == 4; }));
    EXPECT_EQ(messages, QList<Json>{Json({{"type", "new_message"}, {"id", 1}})});
    EXPECT_EQ(fives.size(), 1);
    EXPECT_EQ(all.last(), Json({{"id", 2}})) << "an object without a type reaches only the all-events stream";
    EXPECT_EQ(ApiClient::sharedReadEpoch(), epoch + 3 + 3) << "every event advances it (and each push is a write)";

    client.send(Json{{"type", "typing"}, {"channel_id", "c1"}});
    client.disconnect();
    EXPECT_EQ(client.state(), State::disconnected);
    EXPECT_THROW(client.send(Json{{"type", "typing"}}), std::logic_error);
}

TEST_F(WsClientTest, FramesThatAreNoObjectsAreDropped) {
    signIn();
    WsClient client(baseUrl());
    QList<Json> events;
    QObject::connect(&client, &WsClient::message, [&](const Json& event) { events << event; });
    QCoro::waitFor(client.connect());
    ASSERT_TRUE(waitUntil([&] { return server->events().authenticatedCount() == 1 && events.size() == 1; }));
    const qint64 epoch = ApiClient::sharedReadEpoch();
    server->events().push(Json::array({1}));
    server->events().push("text");
    server->events().push(Json{{"type", "typing"}});
    ASSERT_TRUE(waitUntil([&] { return events.size() == 2; }));
    EXPECT_EQ(events.last(), Json({{"type", "typing"}}));
    EXPECT_EQ(ApiClient::sharedReadEpoch(), epoch + 1);
    EXPECT_EQ(server->events().received(), QList<Json>{}) << "the auth frame is the only one sent";
    client.send(Json{{"type", "mark_read"}});
    ASSERT_TRUE(waitUntil([&] { return server->events().received().size() == 1; }));
}

TEST_F(WsClientTest, AServerThatRefusesIsRetriedOnTheBackOffSchedule) {
    signIn();
    WsClient client(closedPortUrl());
    watch(client);
    QCoro::waitFor(client.connect());
    EXPECT_EQ(opens, 1);
    for (int seconds : {1, 2, 4, 8, 16, 30, 30})
        expectReconnectAfter(client, seconds);
}

TEST_F(WsClientTest, EachSuccessfulOpenResetsTheWait) {
    signIn();
    server->events().setCloseOnAccept(true);
    WsClient client(baseUrl());
    watch(client);
    QCoro::waitFor(client.connect());
    for (int round = 0; round < 3; ++round) {
        ASSERT_TRUE(waitUntil([&] { return states.count(State::connected) == round + 1; }));
        expectReconnectAfter(client, 1);
    }
}

TEST_F(WsClientTest, AFailedAuthenticationEndsTheConnectionAndRetries) {
    QCoro::waitFor(tokens->setTokens("not-a-token", "not-a-refresh-token"));
    WsClient client(baseUrl());
    watch(client);
    QCoro::waitFor(client.connect());
    ASSERT_TRUE(waitUntil([&] { return states.contains(State::connected) && client.state() == State::disconnected; }));
    EXPECT_EQ(server->events().authenticatedCount(), 0);
    expectReconnectAfter(client, 1);
}

TEST_F(WsClientTest, NothingReconnectsAfterSignOut) {
    signIn();
    WsClient client(closedPortUrl());
    watch(client);
    QCoro::waitFor(client.connect());
    ASSERT_TRUE(settlesDisconnected(client));
    QCoro::waitFor(tokens->clearTokens());
    clock.advance(60000);
    EXPECT_EQ(opens, 1) << "the timer fired, but the session has ended";

    QCoro::waitFor(client.connect());
    EXPECT_EQ(opens, 1) << "without a token connect stays disconnected";
}

TEST_F(WsClientTest, DisconnectWhileOpeningEndsDisconnectedForGood) {
    signIn();
    QTcpServer silent; // accepts, never answers the upgrade
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    WsClient client(QStringLiteral("ws://127.0.0.1:%1").arg(silent.serverPort()));
    watch(client);
    auto opening = client.connect();
    ASSERT_TRUE(waitUntil([&] { return silent.hasPendingConnections(); }));
    EXPECT_EQ(client.state(), State::connecting);
    client.disconnect();
    QCoro::waitFor(std::move(opening));
    EXPECT_EQ(client.state(), State::disconnected);
    clock.advance(60000);
    EXPECT_EQ(opens, 1);
}

TEST_F(WsClientTest, ADisabledClientDoesNotConnect) {
    signIn();
    WsClient client(baseUrl());
    watch(client);
    QCoro::waitFor(client.connect());
    ASSERT_EQ(client.state(), State::connected);
    client.setDisabled(true);
    EXPECT_EQ(client.state(), State::disconnected);
    QCoro::waitFor(client.connect());
    EXPECT_EQ(opens, 1);
    client.setDisabled(false);
    EXPECT_EQ(client.state(), State::disconnected) << "enabling does not connect by itself";
    QCoro::waitFor(client.connect());
    EXPECT_EQ(client.state(), State::connected);
}

TEST_F(WsClientTest, ADroppedConnectionIsReopened) {
    signIn();
    WsClient client(baseUrl());
    watch(client);
    QCoro::waitFor(client.connect());
    ASSERT_TRUE(waitUntil([&] { return server->events().authenticatedCount() == 1; }));
    server->events().dropAll();
    ASSERT_TRUE(settlesDisconnected(client));
    clock.advance(2000); // the error and the end of the stream may each schedule
    ASSERT_TRUE(waitUntil([&] { return server->events().authenticatedCount() == 1; }));
    EXPECT_EQ(client.state(), State::connected);
    EXPECT_EQ(opens, 2);
}
