/*
 * Runs WsClient over real sockets but with a hand-moved clock, to check its states, back-off,
 * pings and sign-out. Socket traffic takes real time and is awaited with waitUntil, while the
 * client's waits pass only when a test advances the clock; a test therefore lets the socket step
 * finish before it moves the time. WsClientTest records state changes and counts opens for this.
 * The other end is the devserver, in this process or its own, a closed port, a listener that never
 * answers, or a server that upgrades and then goes mute.
 */
#include "core/api/api_client.h"
#include "core/api/ws_client.h"
#include "tests/core/api/await_task.h"
#include "tests/core/api/transport_fixture.h"
#include "tests/support/dev_server_process.h"
#include "tests/support/wait.h"
#include "tests/support/closed_port.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>

using namespace belmiq;
using belmiq::testing::awaitTask;
using belmiq::testing::TransportTest;
using belmiq::testing::waitUntil;

namespace {

using State = WsConnectionState;

// The record starts with watch(), not with the client. Called before connect(), it counts the
// first open too; called on a connected client, it counts only later reconnects.
class WsClientTest : public TransportTest {
protected:
    // Counts the opens a client starts.
    void watch(WsClient& client) {
        // The connection has no context object and lasts as long as the client. Clients are locals
        // of a test body, so they are gone before the fixture that the lambda writes to.
        QObject::connect(&client, &WsClient::connectionStateChanged, [this](State state) {
            states << state;
            if (state == State::connecting)
                ++opens;
        });
    }
    bool settlesDisconnected(WsClient& client) {
        return waitUntil([&] { return client.state() == State::disconnected; });
    }
    // Moves the clock to just before `seconds` and checks that no open started, then to it and
    // checks that one did.
    void expectReconnectAfter(WsClient& client, int seconds) {
        // The wait is scheduled when the connection fails. Time advanced before that would not
        // count towards it.
        ASSERT_TRUE(settlesDisconnected(client));
        const int before = opens;
        // For 4 seconds the clock moves 3999 ms, where nothing may open, and then 1 ms, where one
        // open must start. The count is read with no waiting in between, so the open has to start
        // inside advance() itself.
        clock.advance(seconds * 1000 - 1);
        EXPECT_EQ(opens, before) << "too early, waiting " << seconds << " s";
        clock.advance(1);
        EXPECT_EQ(opens, before + 1) << "no open after " << seconds << " s";
    }
    QString closedPortUrl() const { return closed.url(); }
    // For a server that takes each connection and then drops it: once this open was taken, the
    // next one waits `seconds`.
    void expectDroppedThenReconnectAfter(WsClient& client, int seconds) {
        // Each open so far must have reached connected: after the third open, three such entries.
        // This tells a server that accepts and then drops from one that refuses, which would never
        // add an entry.
        ASSERT_TRUE(waitUntil([&] { return states.count(State::connected) == opens; }));
        expectReconnectAfter(client, seconds);
    }
    belmiq::testing::ClosedPort closed;

    QList<State> states;
    int opens = 0;
};

// Completes the WebSocket upgrade and then never sends or reads another byte: a connection
// whose other end went away without closing it.
class MuteWebSocketServer : public QObject {
public:
    MuteWebSocketServer() {
        // No port is given, so the system picks a free one and url() reads it back.
        _tcp.listen(QHostAddress::LocalHost);
        QObject::connect(&_tcp, &QTcpServer::newConnection, this, [this] {
            QTcpSocket* socket = _tcp.nextPendingConnection();
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket] {
                // Once upgraded, whatever arrives is left unread and unanswered, the auth frame
                // and pings included, while the TCP connection stays open.
                if (socket->property("upgraded").toBool())
                    return;
                // The request may arrive in pieces. Peeking leaves the bytes in place, so the next
                // readyRead sees the request from its start again, until the blank line that ends
                // the headers is there.
                const QByteArray request = socket->peek(8192);
                if (!request.contains("\r\n\r\n"))
                    return;
                socket->readAll();
                // 19 is the length of the header name with its colon and space; the value runs
                // from there to the carriage return.
                const QByteArray key =
                    request.mid(request.indexOf("Sec-WebSocket-Key: ") + 19).split('\r').first();
                // The WebSocket standard has the server prove it understood the upgrade by hashing
                // the client's key with this fixed text. With any other value the client would
                // fail the handshake and never count as connected.
                const QByteArray accept =
                    QCryptographicHash::hash(key + "258EAFA5-E914-47DA-95CA-C5AB0DC85B11", QCryptographicHash::Sha1)
                        .toBase64();
                socket->write("HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                              "Sec-WebSocket-Accept: " + accept + "\r\n\r\n");
                socket->setProperty("upgraded", true);
            });
        });
    }
    QString url() const { return QStringLiteral("ws://127.0.0.1:%1").arg(_tcp.serverPort()); }

private:
    QTcpServer _tcp;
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
    // SetUp pointed the session at the in-process server. It has to move to the separate process
    // before the tokens are stored, or they would belong to the wrong server.
    tokens->init(url);
    QCoro::waitFor(tokens->setTokens(jsonToQString(pair["access_token"]), jsonToQString(pair["refresh_token"])));

    WsClient client(url);
    EXPECT_THROW(client.send(Json{{"type", "typing"}}), std::logic_error);
    QList<Json> all;
    QList<Json> messages;
    QList<Json> fives;
    QObject::connect(&client, &WsClient::message, [&](const Json& event) { all << event; });
    QObject::connect(client.on("new_message"), &WsEventChannel::event, [&](const Json& event) { messages << event; });
    // The type pushed below is the number 5, so a numeric type is routed by its text form.
    QObject::connect(client.on("5"), &WsEventChannel::event, [&](const Json& event) { fives << event; });
    // Asking twice for one type gives the same channel object, so separate listeners can share it.
    EXPECT_EQ(client.on("new_message"), client.on("new_message"));

    QCoro::waitFor(client.connect());
    ASSERT_EQ(client.state(), State::connected);
    // Connected only means that the upgrade went through. A push counts as delivered once the
    // server has accepted the auth frame, so its own count is polled.
    ASSERT_TRUE(waitUntil([&] { return awaitTask(api->get("/_test/stats"))["authenticated_sockets"] == 1; }));
    ASSERT_TRUE(waitUntil([&] { return all.size() == 1; })) << "the greeting";

    // Read after the login and the greeting, so that only the pushes below move it.
    const qint64 epoch = ApiClient::sharedReadEpoch();
    for (const Json& event : {Json{{"type", "new_message"}, {"id", 1}}, Json{{"type", 5}}, Json{{"id", 2}}})
        EXPECT_EQ(awaitTask(api->post("/_test/push", event))["delivered"], 1);
    // The greeting and three pushes make four.
    ASSERT_TRUE(waitUntil([&] { return all.size() == 4; }));
    EXPECT_EQ(messages, QList<Json>{Json({{"type", "new_message"}, {"id", 1}})});
    EXPECT_EQ(fives.size(), 1);
    EXPECT_EQ(all.last(), Json({{"id", 2}})) << "an object without a type reaches only the all-events stream";
    // Three pushes sent as POSTs and three events received: 3 + 3 = 6 steps.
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
    // Frames arrive in the order they were sent. Once this valid one is delivered, the array and
    // the string before it have been dealt with, and no fixed delay is needed to show that they
    // were dropped.
    server->events().push(Json{{"type", "typing"}});
    ASSERT_TRUE(waitUntil([&] { return events.size() == 2; }));
    EXPECT_EQ(events.last(), Json({{"type", "typing"}}));
    // Only the delivered event counts. These pushes are direct calls on the server object, not API
    // writes that would advance the epoch as well.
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
    // The wait doubles from 1 to 16 seconds; the next would be 32 but is capped at 30 and stays
    // there.
    for (int seconds : {1, 2, 4, 8, 16, 30, 30})
        expectReconnectAfter(client, seconds);
}

// Taking the connection is not enough to reset the wait: a server that closes at once, or drops
// the auth frame, is backed off like one that refuses.
TEST_F(WsClientTest, AServerThatNeverAnswersIsBackedOff) {
    signIn();
    server->events().setCloseOnAccept(true);
    WsClient client(baseUrl());
    watch(client);
    QCoro::waitFor(client.connect());
    // Every one of these opens reached connected, yet the wait keeps growing.
    for (int seconds : {1, 2, 4})
        expectDroppedThenReconnectAfter(client, seconds);
}

TEST_F(WsClientTest, AConnectionThatStayedUpResetsTheWait) {
    signIn();
    server->events().setCloseOnAccept(true);
    WsClient client(baseUrl());
    watch(client);
    QCoro::waitFor(client.connect());
    for (int seconds : {1, 2, 4}) {
        ASSERT_TRUE(waitUntil([&] { return states.count(State::connected) == opens; }));
        // Switched off before the 4 second wait runs out, because the open at its end is the one
        // that has to stay up.
        if (seconds == 4)
            server->events().setCloseOnAccept(false);
        expectReconnectAfter(client, seconds);
    }
    ASSERT_TRUE(waitUntil([&] { return server->events().authenticatedCount() == 1; }));
    // Ten seconds of clock time count as having stayed up. Without the reset the next wait would
    // follow on from 4 seconds, at 8 or more, and not be the 2 expected below.
    clock.advance(10000);
    server->events().dropAll();
    expectReconnectAfter(client, 2); // the error and the end each schedule: 1, then 2
}

TEST_F(WsClientTest, AFailedAuthenticationEndsTheConnectionAndBacksOff) {
    // Neither token is one the server issued, so refreshing cannot rescue the sign-in either. The
    // upgrade itself still succeeds, which is why each round passes through connected first.
    QCoro::waitFor(tokens->setTokens("not-a-token", "not-a-refresh-token"));
    WsClient client(baseUrl());
    watch(client);
    QCoro::waitFor(client.connect());
    for (int seconds : {1, 2, 4})
        expectDroppedThenReconnectAfter(client, seconds);
    EXPECT_EQ(server->events().authenticatedCount(), 0);
}

TEST_F(WsClientTest, NothingReconnectsAfterSignOut) {
    signIn();
    WsClient client(closedPortUrl());
    watch(client);
    QCoro::waitFor(client.connect());
    ASSERT_TRUE(settlesDisconnected(client));
    // The session ends while a reconnect is already waiting, so the check has to happen when the
    // wait runs out.
    QCoro::waitFor(tokens->clearTokens());
    // Twice the longest wait of 30 seconds, so no scheduled reconnect can still be ahead.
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
    // Kept as a task and not awaited, since the upgrade is never answered and the wait would block
    // the test.
    auto opening = client.connect();
    // The listener has the TCP connection now, so disconnect() hits the client in the middle of
    // the handshake.
    ASSERT_TRUE(waitUntil([&] { return silent.hasPendingConnections(); }));
    EXPECT_EQ(client.state(), State::connecting);
    client.disconnect();
    // The pending connect() must finish once disconnect() was called; a task left hanging would
    // stop the test here.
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
    // Still the one open from before: connect() on a disabled client returns without trying.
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
    clock.advance(2000); // the error and the end of the stream each schedule: 1, then 2
    ASSERT_TRUE(waitUntil([&] { return server->events().authenticatedCount() == 1; }));
    EXPECT_EQ(client.state(), State::connected);
    // Two schedules but a single reconnect: the later one replaces the earlier, so the first open
    // and this one make two.
    EXPECT_EQ(opens, 2);
}

TEST_F(WsClientTest, AHandshakeThatHangsFeedsTheReconnect) {
    signIn();
    QTcpServer silent; // accepts, never answers the upgrade
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    WsClient client(QStringLiteral("ws://127.0.0.1:%1").arg(silent.serverPort()));
    watch(client);
    auto opening = client.connect();
    ASSERT_TRUE(waitUntil([&] { return silent.hasPendingConnections(); }));
    // The handshake may take 15 seconds. At 14999 ms the client is still connecting, and the last
    // millisecond ends the attempt.
    clock.advance(14999);
    EXPECT_EQ(client.state(), State::connecting);
    clock.advance(1);
    QCoro::waitFor(std::move(opening));
    // The hung handshake counts as one failure, so the wait that follows is the first step of the
    // schedule.
    expectReconnectAfter(client, 1);
}

// A frozen server keeps the connection up and answers nothing: the unanswered ping is the only
// sign of it.
TEST_F(WsClientTest, AnUnansweredPingFindsAServerThatStoppedAnswering) {
    signIn();
    WsClient live(baseUrl());
    QSignalSpy liveLosses(&live, &WsClient::serverUnreachable);
    QCoro::waitFor(live.connect());
    ASSERT_TRUE(waitUntil([&] { return server->events().authenticatedCount() == 1; }));
    // The client's socket is looked up among its children, which works only after connect() has
    // created it.
    QSignalSpy pongs(live.findChild<QWebSocket*>(), &QWebSocket::pong);
    clock.advance(10000); // the first ping
    // The pong crosses a real socket. If the clock moved on before it was read, the answer time
    // would run out on a healthy server.
    ASSERT_TRUE(waitUntil([&] { return pongs.count() == 1; }));
    clock.advance(5000); // its answer time passes
    // Pings go out every 10 seconds with 5 seconds to answer: sent at 10 and 20, checked at 15 and
    // 25.
    clock.advance(5000); // the second ping
    ASSERT_TRUE(waitUntil([&] { return pongs.count() == 2; }));
    clock.advance(5000);
    EXPECT_EQ(live.state(), State::connected) << "a server that answers pings stays connected";
    EXPECT_EQ(liveLosses.count(), 0);

    MuteWebSocketServer mute;
    WsClient client(mute.url());
    QSignalSpy losses(&client, &WsClient::serverUnreachable);
    watch(client);
    QCoro::waitFor(client.connect());
    ASSERT_EQ(client.state(), State::connected);
    clock.advance(10000); // the ping
    clock.advance(4999);
    EXPECT_EQ(client.state(), State::connected);
    EXPECT_EQ(losses.count(), 0);
    clock.advance(1); // its answer is overdue
    // Read straight after advance(): the client drops the connection itself and does not wait for
    // the other end, which would never close it.
    EXPECT_EQ(client.state(), State::disconnected);
    EXPECT_EQ(losses.count(), 1) << "announced at once, not after a reconnect's handshake gives up";
    expectReconnectAfter(client, 1);
}

TEST_F(WsClientTest, AnOversizedMessageEndsTheConnectionUndelivered) {
    signIn();
    WsClient client(baseUrl());
    watch(client);
    QList<Json> events;
    QObject::connect(&client, &WsClient::message, [&](const Json& event) { events << event; });
    QCoro::waitFor(client.connect());
    ASSERT_TRUE(waitUntil([&] { return events.size() == 1 && server->events().authenticatedCount() == 1; }));
    // About 9.4 million characters of padding, more than the client accepts in one message. The
    // returned 1 shows that the server did send it to the socket.
    ASSERT_EQ(server->events().push(Json{{"type", "flood"}, {"pad", std::string(9 * 1024 * 1024, 'x')}}), 1);
    ASSERT_TRUE(settlesDisconnected(client));
    // The one event is the greeting; no part of the large message was passed on.
    EXPECT_EQ(events.size(), 1);
}

TEST_F(WsClientTest, SigningOutClosesTheSessionsSockets) {
    signIn();
    WsClient main(baseUrl());
    QCoro::waitFor(main.connect());
    const QString sideUrl = baseUrl();
    QCoro::waitFor(tokens->clearTokensFor(QStringLiteral("http://side.example")));
    ASSERT_TRUE(waitUntil([&] { return server->events().authenticatedCount() == 1; }));
    EXPECT_EQ(main.state(), State::connected) << "another server's session ended, not this one";

    // Watched only now, after the first open, so the 0 at the end means that no reconnect was
    // started.
    watch(main);
    QCoro::waitFor(tokens->clearTokens());
    EXPECT_EQ(main.state(), State::disconnected);
    ASSERT_TRUE(waitUntil([&] { return server->events().authenticatedCount() == 0; }));
    clock.advance(60000);
    EXPECT_EQ(opens, 0);
}

TEST_F(WsClientTest, ASideSessionSocketClosesWhenThatSessionEnds) {
    const Json pair = server->auth().signIn(QStringLiteral("ada@example.com"));
    const QString side = QStringLiteral("http://side.example");
    // The tokens are stored under the side server's session, and init() then switches back to the
    // main one, which has none. The socket can therefore authenticate only through the session
    // named in its second argument.
    tokens->initForServer(side);
    QCoro::waitFor(tokens->setTokens(jsonToQString(pair["access_token"]), jsonToQString(pair["refresh_token"])));
    tokens->init(baseUrl());
    WsClient client(baseUrl(), side);
    QCoro::waitFor(client.connect());
    ASSERT_TRUE(waitUntil([&] { return server->events().authenticatedCount() == 1; }));
    // The main session is the current one at this point, so the socket must follow the session it
    // was made with.
    QCoro::waitFor(tokens->clearTokensFor(side));
    EXPECT_EQ(client.state(), State::disconnected);
    ASSERT_TRUE(waitUntil([&] { return server->events().authenticatedCount() == 0; }));
}

TEST_F(WsClientTest, TheAuthFrameNeverGoesInTheClearToAnotherHost) {
    signIn();
    WsClient client(QStringLiteral("ws://0.0.0.0:%1").arg(server->url().port()));
    watch(client);
    QCoro::waitFor(client.connect());
    EXPECT_EQ(client.state(), State::disconnected);
    clock.advance(60000);
    // No connecting state was ever reported, so the client gave up before opening a socket and
    // scheduled no retry.
    EXPECT_EQ(opens, 0);
}
