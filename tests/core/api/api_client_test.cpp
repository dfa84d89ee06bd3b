/*
 * Checks how ApiClient turns requests into JSON results or exceptions, and what it does around
 * them: token refresh, waiting for a starting server, shared reads, time-outs, retries, uploads
 * and the rule on credentials in the clear. Most tests talk to the devserver, which issues tokens
 * and counts requests, or to a ScriptedServer, which gives prepared replies. Request time-outs
 * follow the fixture's clock and the waits for a starting server are recorded instead of slept, so
 * long waits pass at once.
 */
#include "core/api/api_client.h"
#include "core/api/api_exception.h"
#include "core/api/clear_text_policy.h"
#include "core/utils/pending_network_work.h"
#include "tests/core/api/await_task.h"
#include "tests/core/api/scripted_server.h"
#include "tests/core/api/transport_fixture.h"
#include "tests/support/wait.h"
#include "tests/support/closed_port.h"
#include "tools/devserver/multipart_body.h"

#include <gtest/gtest.h>

#include <QHttpServer>
#include <QTcpServer>
#include <QTcpSocket>

using namespace belmiq;
using belmiq::testing::ScriptedServer;
using belmiq::testing::TransportTest;
using namespace std::chrono_literals;

namespace {

// Runs the task to its end and returns the exception if it is an E; nullopt means the request
// succeeded. An exception of another type is not caught here and fails the calling test.
template <typename E>
std::optional<E> thrown(QCoro::Task<Json> task) {
    try {
        belmiq::testing::awaitTask(std::move(task));
    } catch (const E& error) {
        return error;
    }
    return std::nullopt;
}

// Notes the request's failure once it has one.
QCoro::Task<> noteFailure(QCoro::Task<Json> request, std::optional<NetworkException>& failure) {
    // `request` is a parameter by value and so lives in the coroutine frame across the co_await.
    // `failure` is a reference, so the caller's variable has to outlive this task.
    try {
        co_await std::move(request);
    } catch (const NetworkException& error) {
        failure = error;
    }
}

// Adds a scripted server and a record of starting waits to the devserver, clock and tokens that
// TransportTest provides.
class ApiClientTest : public TransportTest {
protected:
    void SetUp() override {
        TransportTest::SetUp();
        ASSERT_TRUE(scripted.listen());
        // The hook replaces the real delay and returns at once. It gets microseconds and notes
        // milliseconds, so a wait of 2 s becomes the entry 2000.
        ApiClient::setStartingDelay([this](std::chrono::microseconds wait) -> QCoro::Task<> {
            startingWaits.append(wait.count() / 1000);
            co_return;
        });
    }
    void TearDown() override {
        // The hook is static and captures this fixture, so it must be gone before the fixture is
        // destroyed.
        ApiClient::setStartingDelay(nullptr);
        TransportTest::TearDown();
    }

    // Each call makes a new client. A temporary one lives until the end of the full expression,
    // which is enough for a request awaited inside it; a test that awaits later has to keep the
    // pointer.
    std::shared_ptr<ApiClient> devClient() const { return std::make_shared<ApiClient>(baseUrl() + "/"); }
    std::shared_ptr<ApiClient> scriptedClient() const { return std::make_shared<ApiClient>(scripted.url()); }
    int count(const QString& label) const { return server->api().requestCount(label); }

    // The devserver refuses the access token (it expired there) while this client's clock,
    // ten minutes behind, still takes it for valid; tokens issued afterwards are valid.
    void signInWithATokenTheServerRefuses() {
        // A token gets its lifetime when it is issued, so the value must be 0 during signIn and
        // 900 again before the refresh, or the refreshed token would be refused as well.
        server->auth().setTokenLifetime(0);
        signIn();
        server->auth().setTokenLifetime(900);
        clock.setNow(clock.now().addSecs(-600));
    }

    ScriptedServer scripted;
    QList<qint64> startingWaits; // ms
};

} // namespace

TEST_F(ApiClientTest, SendsJsonHeadersTheBearerTokenAndEncodedQueries) {
    signIn();
    const Json echo = QCoro::waitFor(
        devClient()->get("_test/echo", {{"q", "a+b&c"}, {"tag", "x"}, {"tag", "y"}, {"space", "a b"}}));
    EXPECT_EQ(echo["method"], "GET");
    // In values `+` and `&` are escaped, a space becomes %20 and not `+`, and the repeated key
    // `tag` keeps both entries in their order.
    EXPECT_EQ(echo["query"], "q=a%2Bb%26c&tag=x&tag=y&space=a%20b");
    EXPECT_EQ(echo["headers"]["content-type"], "application/json");
    EXPECT_EQ(echo["headers"]["authorization"], ("Bearer " + storedValueOf("access_token")).toStdString());

    QCoro::waitFor(tokens->clearTokens());
    const Json anonymous = QCoro::waitFor(devClient()->post("/_test/echo", Json{{"n", 3}}));
    EXPECT_FALSE(anonymous["headers"].contains("authorization")) << "without a token the request still goes out";
    EXPECT_EQ(anonymous["body"], R"({"n":3})");
}

// Callers can count on an object: an empty body becomes {}, and an array or a bare value is
// wrapped under `data`. A 200 whose body is not JSON is still an ApiException with status 200. The
// error text is the raw body if that is not JSON, and the fallback text if the body is empty or
// has no usable `error`.
TEST_F(ApiClientTest, MapsResponsesToResultsAndErrors) {
    struct Case {
        int status;
        QByteArray body;
        Json result; // null: an ApiException is expected
        QString error;
    };
    const Case cases[] = {
        {204, "", Json::object(), {}},
        {200, "", Json::object(), {}},
        {200, "[1,2]", Json{{"data", {1, 2}}}, {}},
        {200, "\"text\"", Json{{"data", "text"}}, {}},
        {201, R"({"id":"x"})", Json{{"id", "x"}}, {}},
        {200, "not json", nullptr, "not json"},
        {500, "<html>oops</html>", nullptr, "<html>oops</html>"},
        {500, "", nullptr, "Request failed"},
        {400, R"({"message":"no"})", nullptr, "Request failed"},
        {404, R"({"error":null})", nullptr, "Request failed"},
    };
    for (const Case& c : cases) {
        scripted.script({{c.status, c.body}});
        if (!c.result.is_null()) {
            EXPECT_EQ(QCoro::waitFor(scriptedClient()->get("/x")), c.result) << c.status << " " << c.body.data();
            continue;
        }
        const auto error = thrown<ApiException>(scriptedClient()->get("/x"));
        ASSERT_TRUE(error) << c.status;
        EXPECT_EQ(error->status, c.status);
        EXPECT_EQ(error->error, c.error);
    }
}

TEST_F(ApiClientTest, AnErrorObjectCarriesCodeFieldAndBody) {
    scripted.script({{422, R"({"error":"Name taken","code":"NAME_TAKEN","field":"name","extra":1})"}});
    const auto error = thrown<ApiException>(scriptedClient()->post("/x", Json{{"name", "a"}}));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code, "NAME_TAKEN");
    EXPECT_EQ(error->field, "name");
    // A key the exception has no member for stays reachable through the body.
    EXPECT_EQ(error->body["extra"], 1);
    EXPECT_EQ(error->toString(), "ApiException(422: Name taken, code: NAME_TAKEN, field: name)");
}

TEST_F(ApiClientTest, A401IsRefreshedOnceAndSentAgain) {
    signInWithATokenTheServerRefuses();
    const Json profile = QCoro::waitFor(devClient()->get("/profiles/me"));
    EXPECT_EQ(profile["email"], "ada@example.com");
    EXPECT_EQ(server->auth().refreshRequests(), 1);
    // The refused request and its repetition with the refreshed token.
    EXPECT_EQ(count("GET /profiles/me"), 2);
}

TEST_F(ApiClientTest, ConcurrentRefusalsShareOneRefresh) {
    signInWithATokenTheServerRefuses();
    // The delay keeps the first refresh open while the second 401 comes in, so that the second
    // request has a running refresh to join.
    server->auth().refreshControls().delayMs = 100;
    const auto api = devClient();
    // A QCoro task starts as soon as it is created, so both requests are out before either is
    // awaited.
    auto profile = api->get("/profiles/me");
    auto membership = api->get("/members/me");
    QCoro::waitFor(std::move(profile));
    QCoro::waitFor(std::move(membership));
    EXPECT_EQ(server->auth().refreshRequests(), 1);
    EXPECT_EQ(count("GET /members/me"), 2);
}

TEST_F(ApiClientTest, ARefusedRefreshSignsOutAndSendsNoSecondTime) {
    signInWithATokenTheServerRefuses();
    server->auth().refreshControls().refuse = true;
    // Signing in has raised events of its own; after this only those caused by the refused refresh
    // are left.
    authEvents.clear();
    const auto error = thrown<ApiException>(devClient()->get("/profiles/me"));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->status, 401);
    EXPECT_EQ(count("GET /profiles/me"), 1);
    EXPECT_EQ(authEvents, QList<AuthStatus>{AuthStatus::unauthenticated});
}

TEST_F(ApiClientTest, WaitsForAStartingServer) {
    signIn();
    // Three refusals lead to three waits, each 1.5 times the one before: 2000, 3000 and 4500 ms.
    // The fourth request is answered.
    server->api().starting() = {3, std::nullopt};
    EXPECT_EQ(QCoro::waitFor(devClient()->get("/members/me"))["roles"], Json::array());
    EXPECT_EQ(startingWaits, (QList<qint64>{2000, 3000, 4500}));
    EXPECT_EQ(count("GET /members/me"), 4);
}

TEST_F(ApiClientTest, StartingWaitsFollowTheServerAndTheWindow) {
    const QByteArray starting = R"({"code":"TENANT_STARTING"})";
    struct Case {
        const char* name;
        ScriptedServer::Reply reply;
        QList<qint64> waits;
    };
    // A Retry-After value is trimmed and kept between 1 and 10 s, and the seconds in the body are
    // cut to whole ones, so 4.9 gives 4000 ms. A 503 with neither the starting code nor the header
    // is final, and so is one with another code even if the header is there.
    const Case cases[] = {
        {"header clamped to 10 s", {503, "", {{"retry-after", "30"}}}, {10000}},
        {"header 0 becomes 1 s", {503, "", {{"retry-after", " 0 "}}}, {1000}},
        {"body seconds", {503, R"({"code":"TENANT_STARTING","retry_after_seconds":4.9})"}, {4000}},
        {"another code is final", {503, R"({"code":"DOWN"})", {{"retry-after", "3"}}}, {}},
        {"no code, no header", {503, "{}"}, {}},
        {"not a 503", {502, starting}, {}},
    };
    for (const Case& c : cases) {
        startingWaits.clear();
        // The 200 after the row's reply ends the waiting, so a row shows one wait at most. Rows
        // without a wait end in an ApiException, which is caught and ignored, since only the waits
        // matter here.
        scripted.script({c.reply, {200, "{}"}});
        thrown<ApiException>(scriptedClient()->get("/x"));
        EXPECT_EQ(startingWaits, c.waits) << c.name;
    }

    startingWaits.clear();
    // No success follows this reply, so the client goes on waiting until its window is used up and
    // then passes on the last 503.
    scripted.script({{503, starting}});
    const auto error = thrown<ApiException>(scriptedClient()->get("/x"));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code, "TENANT_STARTING");
    const QList<qint64> growing = {2000, 3000, 4500, 6750};
    EXPECT_EQ(startingWaits.mid(0, 4), growing);
    qint64 total = 0;
    for (qint64 wait : startingWaits)
        total += wait;
    // The first four waits add up to 16250 ms. The next would be 10125 and is capped at 10000; ten
    // of those give 116250, and one more would go past 120000.
    EXPECT_EQ(startingWaits.size(), 4 + 10) << "ten waits of 10 s fit in the rest of 120 s";
    EXPECT_EQ(total, 116250);

    startingWaits.clear();
    // The 5 s make the difference: the same reply without them led to the waits above.
    EXPECT_TRUE(thrown<ApiException>(scriptedClient()->get("/x", {}, 5s)));
    EXPECT_TRUE(startingWaits.isEmpty()) << "a read with its own time-out does not wait";
}

TEST_F(ApiClientTest, HotReadsAreSharedForASecondUntilAWrite) {
    signIn();
    const auto api = devClient();
    // Both reads are started before either is awaited, so the second joins the first while it is
    // still in flight.
    auto first = api->get("/profiles/me");
    auto second = api->get("/profiles/me");
    const Json a = QCoro::waitFor(std::move(first));
    EXPECT_EQ(QCoro::waitFor(std::move(second)), a);
    EXPECT_EQ(count("GET /profiles/me"), 1);

    // The limit is inclusive: at exactly 1000 ms the read is still shared, and one millisecond
    // later a new request goes out.
    clock.advance(1000);
    QCoro::waitFor(api->get("/profiles/me"));
    EXPECT_EQ(count("GET /profiles/me"), 1) << "1 s after it started it is still shared";
    clock.advance(1);
    QCoro::waitFor(api->get("/profiles/me"));
    EXPECT_EQ(count("GET /profiles/me"), 2);

    // A write on any client ends the sharing of reads started before it.
    QCoro::waitFor(devClient()->patch("/profiles/me", Json{{"display_name", "Ada L."}}));
    // Barely any time has passed on the clock since the last read, so without the write this would
    // still return the old name.
    EXPECT_EQ(QCoro::waitFor(api->get("/profiles/me"))["display_name"], "Ada L.");
    EXPECT_EQ(count("GET /profiles/me"), 3);

    // The devserver counts both spellings under one label, so the two unshared reads raise the
    // count from 3 to 5.
    QCoro::waitFor(api->get("profiles/me"));
    QCoro::waitFor(api->get("profiles/me"));
    EXPECT_EQ(count("GET /profiles/me"), 5) << "without the leading slash nothing is shared";
}

// The refusal comes before anything is sent, as a NetworkException carrying the text given to
// setDisabled, or the offgrid text if none was given. A refused call must not stay counted as in
// flight.
TEST_F(ApiClientTest, ADisabledClientSendsNothing) {
    const auto api = scriptedClient();
    api->setDisabled(true);
    const auto offgrid = thrown<NetworkException>(api->get("/x"));
    ASSERT_TRUE(offgrid);
    EXPECT_EQ(offgrid->message, "core server is disabled in offgrid mode");
    api->setDisabled(true, "no community server selected");
    EXPECT_EQ(thrown<NetworkException>(api->post("/x"))->message, "no community server selected");
    EXPECT_TRUE(scripted.received().isEmpty());
    EXPECT_EQ(api->requestsInFlight(), 0);
}

TEST_F(ApiClientTest, ARequestTimesOutOnTheAppClock) {
    // This reply is held back, so only the time-out can end the request.
    scripted.script({{200, "{}", {}, true}});
    const auto api = scriptedClient();
    auto pending = api->get("/slow", {}, 2s);
    // The clock may move only once the request is really out; the 2 s then pass at once, without a
    // real wait.
    ASSERT_TRUE(belmiq::testing::waitUntil([&] { return !scripted.received().isEmpty(); }));
    clock.advance(2000);
    const auto error = thrown<NetworkException>(std::move(pending));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->message, "Request timed out");
    EXPECT_EQ(error->kind, NetworkFailureKind::timeout);
    EXPECT_EQ(api->requestsInFlight(), 0);
}

TEST_F(ApiClientTest, AnEvictedClientClosesWhenItsLastRequestEnds) {
    scripted.script({{200, "{}", {}, true}});
    const auto api = scriptedClient();
    auto pending = api->get("/slow", {}, 1s);
    ASSERT_TRUE(belmiq::testing::waitUntil([&] { return !scripted.received().isEmpty(); }));
    // With a request still out this only marks the client. It closes when that request ends, here
    // by its time-out, and later calls then fail as a NetworkException.
    api->setCloseWhenIdle(true);
    EXPECT_FALSE(api->isClosed());
    clock.advance(1000);
    thrown<NetworkException>(std::move(pending));
    EXPECT_TRUE(api->isClosed());

    const auto closed = thrown<NetworkException>(api->get("/x"));
    ASSERT_TRUE(closed);
    EXPECT_TRUE(closed->message.startsWith("Request failed: ")) << closed->message.toStdString();
}

// As when the session ends with the home's reads still out: they end now, not at their time-out.
TEST_F(ApiClientTest, ClosingTheClientEndsTheRequestsItHasOut) {
    // The reply is held back and the clock is not moved, so neither an answer nor the 60 s
    // time-out can end this request; only close() can.
    scripted.script({{200, "{}", {}, true}});
    const auto api = scriptedClient();
    std::optional<NetworkException> failure;
    // noteFailure runs at once up to its first suspension, so the request is on its way while the
    // test goes on. The task is kept in a variable and `failure` is declared before it, so the
    // reference stays valid.
    const QCoro::Task<> waiting = noteFailure(api->get("/slow", {}, 60s), failure);
    ASSERT_TRUE(belmiq::testing::waitUntil([&] { return !scripted.received().isEmpty(); }));
    api->close();
    ASSERT_TRUE(belmiq::testing::waitUntil([&] { return failure.has_value(); }));
    EXPECT_EQ(failure->message, "Request failed: Client is already closed");
    EXPECT_EQ(api->requestsInFlight(), 0);
    // Waited for rather than checked at once, as the pending work may end a little after the
    // failure is noted.
    EXPECT_TRUE(belmiq::testing::waitUntil([] { return PendingNetworkWork::count() == 0; }));
}

// The form as a server reads it: the file part's name, type and size and the text fields.
TEST_F(ApiClientTest, UploadsAMultipartForm) {
    QHttpServer reader;
    reader.route("/uploads", QHttpServerRequest::Method::Post, [](const QHttpServerRequest& request) {
        const auto form = belmiq::devserver::MultipartBody::parse(request.value("Content-Type"), request.body());
        // A form that cannot be parsed or has no file part gets a 400, which would surface as an
        // exception from uploadFile instead of a misleading answer.
        if (!form || !form->file)
            return QHttpServerResponse(QHttpServerResponder::StatusCode::BadRequest);
        Json fields = Json::object();
        for (const auto& [name, value] : form->fields)
            fields[name.toStdString()] = value.toStdString();
        const Json read = {{"file_name", form->file->fileName.toStdString()},
                           {"content_type", form->file->contentType.toStdString()},
                           {"size", form->file->bytes.size()},
                           {"fields", fields}};
        return QHttpServerResponse("application/json", QByteArray::fromStdString(read.dump()));
    });
    const quint16 port = reader.listen(QHostAddress::LocalHost);
    ASSERT_NE(port, 0);
    const auto api = std::make_shared<ApiClient>(QStringLiteral("http://127.0.0.1:%1/").arg(port));
    const Json answer = QCoro::waitFor(
        api->uploadFile("/uploads", QByteArray("hello!"), {{"channel_id", "c1"}}, "note \"1\".txt", QString("not a type")));
    // A bare quote would end the quoted file name in the part's header, so it is sent as %22. The
    // text "not a type" is no media type and is replaced by application/octet-stream.
    EXPECT_EQ(answer.value("file_name", ""), "note %221%22.txt");
    EXPECT_EQ(answer.value("content_type", ""), "application/octet-stream");
    EXPECT_EQ(answer.value("size", 0), 6);
    EXPECT_EQ(answer.value("fields", Json::object()).value("channel_id", ""), "c1");

    // The hex escape ends before the P, which is no hex digit, so the content is four bytes.
    const Json typed = QCoro::waitFor(api->uploadFile("/uploads", QByteArray("\x89PNG"), {}, "a.png", QString("image/png")));
    EXPECT_EQ(typed.value("content_type", ""), "image/png");
}

namespace {

// Takes each request and drops the connection without answering, `drops` times; then
// answers 200 with an empty object.
class DroppingServer {
public:
    explicit DroppingServer(int drops) : _drops(drops) {
        QObject::connect(&_server, &QTcpServer::newConnection, [this] {
            // One signal may stand for several waiting connections, so all of them are taken. The
            // socket is also the context of its own handler, which therefore ends with it.
            while (QTcpSocket* socket = _server.nextPendingConnection())
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { onRequest(socket); });
        });
        _server.listen(QHostAddress::LocalHost);
    }
    QString url() const { return QStringLiteral("http://127.0.0.1:%1").arg(_server.serverPort()); }
    int requests() const { return _requests; }

private:
    // Counts a read as a request only if it contains the HTTP version; other data is ignored and
    // neither uses up a drop nor gets an answer.
    void onRequest(QTcpSocket* socket) {
        const QByteArray data = socket->readAll();
        if (!data.contains("HTTP/1.1"))
            return;
        ++_requests;
        // The old value is compared, so with two drops the values 2 and 1 drop the connection and
        // 0 lets the third request through.
        if (_drops-- > 0) {
            // abort closes the connection at once, so the client loses it after its request was
            // read and before any reply.
            socket->abort();
            socket->deleteLater();
            return;
        }
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 2\r\n\r\n{}");
    }

    QTcpServer _server;
    int _drops;
    int _requests = 0;
};

} // namespace

// A dropped connection is retried for a read, but a write that may have reached the server
// is not sent again by this client.
TEST_F(ApiClientTest, OnlyIdempotentRequestsAreRetriedOnADroppedConnection) {
    // The HTTP stack resends once by itself; the second drop is this client's retry.
    DroppingServer reads(2);
    // Two drops and one answer make three requests; with a single drop the HTTP stack's own resend
    // would hide whether this client retries.
    EXPECT_EQ(belmiq::testing::awaitTask(std::make_shared<ApiClient>(reads.url())->get("/x")), Json::object());
    EXPECT_EQ(reads.requests(), 3);

    DroppingServer writes(1);
    const auto error = thrown<NetworkException>(std::make_shared<ApiClient>(writes.url())->post("/x"));
    ASSERT_TRUE(error);
    EXPECT_TRUE(error->message.startsWith("Request failed: ")) << error->message.toStdString();
    EXPECT_EQ(writes.requests(), 1) << "neither this client nor the HTTP stack sends a POST twice";
}

TEST_F(ApiClientTest, AFailedConnectionIsClassified) {
    // Nothing listens on this port, so the connection attempt itself is refused and no request is
    // sent.
    const belmiq::testing::ClosedPort closed;
    const QString url = closed.url();
    const auto error = thrown<NetworkException>(std::make_shared<ApiClient>(url)->get("/x"));
    ASSERT_TRUE(error);
    EXPECT_TRUE(error->message.startsWith("Request failed: "));
    EXPECT_EQ(error->kind, NetworkFailureKind::refused);
    EXPECT_EQ(classifyNetworkFailure(*error), NetworkFailureKind::refused);
}

// Reply errors and socket errors are separate Qt enums, so each row checks both overloads against
// the same kind. A general network failure counts as refused, and an HTTP error such as content
// not found as unknown.
TEST(NetworkFailure, ClassifiesQtErrorCodes) {
    struct Case {
        QNetworkReply::NetworkError reply;
        QAbstractSocket::SocketError socket;
        NetworkFailureKind kind;
    };
    const Case cases[] = {
        {QNetworkReply::HostNotFoundError, QAbstractSocket::HostNotFoundError, NetworkFailureKind::dns},
        {QNetworkReply::SslHandshakeFailedError, QAbstractSocket::SslHandshakeFailedError,
         NetworkFailureKind::tlsHandshake},
        {QNetworkReply::ConnectionRefusedError, QAbstractSocket::ConnectionRefusedError, NetworkFailureKind::refused},
        {QNetworkReply::TemporaryNetworkFailureError, QAbstractSocket::NetworkError, NetworkFailureKind::refused},
        {QNetworkReply::TimeoutError, QAbstractSocket::SocketTimeoutError, NetworkFailureKind::timeout},
        {QNetworkReply::ContentNotFoundError, QAbstractSocket::UnknownSocketError, NetworkFailureKind::unknown},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(classifyNetworkFailure(c.reply), c.kind) << int(c.reply);
        EXPECT_EQ(classifyNetworkFailure(c.socket), c.kind) << int(c.socket);
    }
    EXPECT_EQ(classifyNetworkFailure(std::runtime_error("Connection refused")), NetworkFailureKind::unknown)
        << "texts are not read";
    EXPECT_EQ(networkFailureKindName(NetworkFailureKind::tlsHandshake), "NetworkFailureKind.tlsHandshake");
}

// A redirect from any server must not hand the session token to another host.
TEST_F(ApiClientTest, RedirectsAreNotFollowed) {
    // There has to be a session, or there would be no token that a followed redirect could carry
    // along.
    signIn();
    ScriptedServer elsewhere;
    ASSERT_TRUE(elsewhere.listen());
    elsewhere.script({{200, R"({"stolen":true})"}});
    for (int status : {301, 302, 307, 308}) {
        scripted.script({{status, {}, {{"Location", (elsewhere.url() + "/collect").toUtf8()}}}});
        // The redirect status itself comes back as an ApiException. Had the client followed it,
        // the other server would have answered 200 and recorded the request.
        const auto error = thrown<ApiException>(scriptedClient()->get("/x"));
        ASSERT_TRUE(error) << status;
        EXPECT_EQ(error->status, status);
    }
    EXPECT_TRUE(elsewhere.received().isEmpty());
}

TEST_F(ApiClientTest, OversizedBodiesFailAndErrorsKeepOnlyAnExcerpt) {
    // One byte over the limit, so the size alone makes this fail.
    scripted.script({{200, QByteArray(kMaxResponseBytes + 1, ' ')}});
    const auto tooLarge = thrown<NetworkException>(scriptedClient()->get("/x"));
    ASSERT_TRUE(tooLarge);
    EXPECT_TRUE(tooLarge->message.contains("larger than")) << tooLarge->message.toStdString();

    // Both statuses take the error text from a body that is not JSON, so both have to shorten it:
    // over a million characters come in and at most 301 are kept.
    for (int status : {200, 500}) {
        scripted.script({{status, "<html>" + QByteArray(1024 * 1024, 'x')}});
        const auto error = thrown<ApiException>(scriptedClient()->get("/x"));
        ASSERT_TRUE(error) << status;
        EXPECT_LE(error->error.size(), 301) << status;
        EXPECT_TRUE(error->error.startsWith("<html>xxx"));
    }
}

// 0.0.0.0 is no loopback address to the policy, yet a connection to it reaches this machine,
// so a broken check would still talk to the devserver only.
TEST_F(ApiClientTest, TheTokenTravelsInTheClearOnlyToLoopbackOrAConfirmedAddress) {
    signIn();
    const QString plainUrl = QStringLiteral("http://0.0.0.0:%1").arg(server->url().port());
    const auto refused = thrown<NetworkException>(std::make_shared<ApiClient>(plainUrl)->get("/profiles/me"));
    ASSERT_TRUE(refused);
    EXPECT_TRUE(refused->message.contains("unencrypted")) << refused->message.toStdString();
    // The refusal comes before sending: the devserver has seen no request at all.
    EXPECT_EQ(count("GET /profiles/me"), 0);

    // The confirmation is stored in the process-wide policy, so it is taken back right after the
    // request; otherwise it would carry over into later tests and into the last check here.
    ClearTextPolicy::instance().confirmPlainAddress(QUrl(plainUrl));
    const Json echo = QCoro::waitFor(std::make_shared<ApiClient>(plainUrl)->get("/_test/echo"));
    ClearTextPolicy::instance().forgetPlainAddress(QUrl(plainUrl));
    EXPECT_TRUE(echo["headers"].contains("authorization"));

    // The address is unconfirmed again, so the request below can only pass because it has no token
    // to send.
    QCoro::waitFor(tokens->clearTokens());
    EXPECT_NO_THROW(QCoro::waitFor(std::make_shared<ApiClient>(plainUrl)->get("/_test/echo")))
        << "a request without a session may go anywhere";
}

TEST(ClearTextPolicy, AllowsCredentialsOnlyWhereNobodyCanReadThem) {
    const std::pair<const char*, bool> cases[] = {
        {"https://chat.example", true},      {"wss://chat.example/ws", true},
        {"http://127.0.0.1:8787", true},     {"ws://127.5.0.1/ws", true},
        {"http://localhost:3000", true},     {"http://[::1]:80", true},
        {"http://chat.example", false},      {"ws://chat.example/ws", false},
        {"http://0.0.0.0:8787", false},      {"http://192.168.1.20:444", false},
        {"ftp://127.0.0.1", false},          {"chat.example", false},
    };
    // A policy of its own, so the confirmation below leaves the process-wide one alone.
    ClearTextPolicy policy;
    for (const auto& [url, allowed] : cases)
        EXPECT_EQ(policy.allowsCredentials(QUrl(url)), allowed) << url;
    policy.confirmPlainAddress(QUrl("http://chat.example:8080"));
    EXPECT_TRUE(policy.allowsCredentials(QUrl("ws://chat.example:8080/ws"))) << "the same server's socket";
    EXPECT_FALSE(policy.allowsCredentials(QUrl("http://chat.example"))) << "another port";
}
