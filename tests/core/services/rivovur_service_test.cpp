/*
 * Exercises RivovurService over loopback connections, from the first probe of an address to
 * sign-in, registration and certificate pinning. A small server with one scripted answer feeds the
 * table of probe failures, while the other network tests talk to a devserver running in
 * self-hosted mode. Probe failures arrive as exceptions and are turned into a plain value, so that
 * a table row can be compared field by field. The fixtures put their own TrustStore in place as
 * the process-wide instance for the length of a test, and the TLS variant installs certificate
 * pinning on top of that.
 */
#include "core/api/api_client.h"
#include "core/api/api_exception.h"
#include "core/api/certificate_pinning.h"
#include "core/api/clear_text_policy.h"
#include "core/api/trust_store.h"
#include "core/services/rivovur_service.h"
#include "tests/core/api/await_task.h"
#include "tests/core/api/transport_fixture.h"

#include <gtest/gtest.h>

#include <QHttpServer>
#include <QTcpServer>

using namespace belmiq;
using belmiq::testing::awaitTask;
using belmiq::testing::TransportTest;

namespace {

// The failure of a probe: its kind, or the status of an ApiException (kind unknown then).
struct ProbeOutcome {
    std::optional<NetworkFailureKind> kind;
    // Taken from a RivovurConnectException; an ApiException leaves it empty.
    QString detail;
    std::optional<int> apiStatus;
    std::optional<QString> apiCode;
};

// Waits for fetchInfo and turns the two expected exception types into a value. A probe that
// succeeds is recorded as a failure without ending the test, and the empty outcome then also fails
// a caller's comparison with a kind. An exception of another type passes through to the test.
ProbeOutcome probe(const QString& address) {
    try {
        awaitTask(RivovurService::fetchInfo(address));
        ADD_FAILURE() << "the probe of " << address.toStdString() << " succeeded";
        return {};
    } catch (const RivovurConnectException& error) {
        return {error.kind, error.detail, std::nullopt, std::nullopt};
    } catch (const ApiException& error) {
        return {std::nullopt, QString(), error.status, error.code};
    }
}

// A loopback server that answers "/info" with whatever the case needs.
class ScriptedInfoServer {
public:
    // The route captures its answer by value, so the arguments need not outlive the constructor.
    // With no port given, listen() takes a free one, which keeps servers from colliding on a fixed
    // number. It has to come before bind(), because QHttpServer accepts only a socket server that
    // is already listening.
    ScriptedInfoServer(QByteArray contentType, QByteArray body, QHttpServerResponder::StatusCode status) {
        _http.route("/info", [contentType, body, status] { return QHttpServerResponse(contentType, body, status); });
        _tcp.listen(QHostAddress::LocalHost);
        _http.bind(&_tcp);
    }
    // The port is known only once the server listens, so the address is built on demand.
    QString url() const { return QStringLiteral("http://127.0.0.1:%1").arg(_tcp.serverPort()); }

private:
    QHttpServer _http;
    // Must stay declared after _http. bind() makes the socket server a child of the HTTP server,
    // and a QObject deletes the children it still has; being destroyed first, this member removes
    // itself from its parent in time.
    QTcpServer _tcp;
};

// A row sets either kind or apiStatus and leaves the other empty, matching the two ways in which
// probe() fills its outcome.
struct AnswerCase {
    const char* name;
    QByteArray contentType;
    QByteArray body;
    QHttpServerResponder::StatusCode status;
    std::optional<NetworkFailureKind> kind;
    const char* detail; // "" when it is the server's URL
    std::optional<int> apiStatus;
};

// GoogleTest finds this by argument-dependent lookup and prints the row's name in a failure, not
// the raw bytes of the struct.
void PrintTo(const AnswerCase& c, std::ostream* out) {
    *out << c.name;
}

using Status = QHttpServerResponder::StatusCode;

class InfoAnswerTest : public ::testing::TestWithParam<AnswerCase> {};

TEST_P(InfoAnswerTest, TellsTheFailureKind) {
    const AnswerCase& c = GetParam();
    ScriptedInfoServer server(c.contentType, c.body, c.status);
    const ProbeOutcome outcome = probe(server.url());
    EXPECT_EQ(outcome.kind, c.kind);
    // The expected detail has three forms. A text in the row, such as "HTTP 502", is compared as
    // it is. An empty text with a kind means the server's URL, which cannot stand in the table
    // because the port is chosen at run time. An empty text without a kind, as in JsonRefusal,
    // means no detail at all.
    EXPECT_EQ(outcome.detail, *c.detail ? QString::fromUtf8(c.detail) : (c.kind ? server.url() : QString()));
    EXPECT_EQ(outcome.apiStatus, c.apiStatus);
}

// The rows change one thing at a time. An HTML page is notBelmiq with status 200 but http with
// 502, and a JSON refusal surfaces as an ApiException with its status. In a good JSON answer
// server_id is looked at first: without it even "rivovur":true gives notBelmiq, and with it a
// false or absent flag gives notRivovur. The row names become part of the test names, so they must
// be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Answers, InfoAnswerTest,
    ::testing::Values(
        AnswerCase{"HtmlPage", "text/html", "<html></html>", Status::Ok, NetworkFailureKind::notBelmiq, "HTTP 200", {}},
        AnswerCase{"BadGatewayPage", "text/html", "<html>502</html>", Status::BadGateway, NetworkFailureKind::http,
                   "HTTP 502", {}},
        AnswerCase{"JsonRefusal", "application/json", R"({"error":"nope","code":"FORBIDDEN"})", Status::Forbidden,
                   std::nullopt, "", 403},
        AnswerCase{"NoServerId", "application/json", R"({"rivovur":true})", Status::Ok,
                   NetworkFailureKind::notBelmiq, "", {}},
        AnswerCase{"CoreAccounts", "application/json", R"({"server_id":"s1","rivovur":false})", Status::Ok,
                   NetworkFailureKind::notRivovur, "", {}},
        AnswerCase{"FlagMissing", "application/json", R"({"server_id":"s1"})", Status::Ok,
                   NetworkFailureKind::notRivovur, "", {}}),
    [](const ::testing::TestParamInfo<AnswerCase>& info) { return std::string(info.param.name); });

struct InviteCase {
    const char* name;
    const char* text;
    const char* address;
    const char* code;
};

void PrintTo(const InviteCase& c, std::ostream* out) {
    *out << c.name;
}

class SplitInviteTest : public ::testing::TestWithParam<InviteCase> {};

TEST_P(SplitInviteTest, SplitsAddressAndCode) {
    const InviteParts parts = RivovurService::splitInvite(QString::fromUtf8(GetParam().text));
    EXPECT_EQ(parts.address, QString::fromUtf8(GetParam().address));
    EXPECT_EQ(parts.code, QString::fromUtf8(GetParam().code));
}

INSTANTIATE_TEST_SUITE_P(
    Links, SplitInviteTest,
    ::testing::Values(InviteCase{"AddressAndCode", " 10.0.0.5:444/abc ", "10.0.0.5:444", "abc"},
                      InviteCase{"LongerPath", "https://10.0.0.5/abc/def", "https://10.0.0.5", ""},
                      InviteCase{"TrailingSlash", "10.0.0.5/", "10.0.0.5", ""},
                      InviteCase{"PlainHttp", "http://chat.lan/x1", "http://chat.lan", "x1"},
                      InviteCase{"AddressOnly", "chat.example", "chat.example", ""}),
    [](const ::testing::TestParamInfo<InviteCase>& info) { return std::string(info.param.name); });

// Against the devserver as a self-hosted server.
class SelfHostedServerTest : public TransportTest {
protected:
    // The store is a member of the fixture and is handed over by pointer. TearDown takes the
    // pointer back before the fixture is destroyed, or the process-wide instance would outlive the
    // object it points to.
    void SetUp() override {
        TransportTest::SetUp();
        TrustStore::setInstance(&trust);
    }
    void TearDown() override {
        TrustStore::setInstance(nullptr);
        TransportTest::TearDown();
    }
    // Asks the virtual tls(), so a subclass switches encryption by overriding that alone. Virtual
    // calls reach the override only once the object is fully built, so this belongs in SetUp or
    // later, not in a base constructor.
    devserver::DevServerOptions serverOptions() const override {
        devserver::DevServerOptions options;
        options.selfHosted = true;
        options.tls = tls();
        return options;
    }
    virtual bool tls() const { return false; }

    TrustStore trust;
};

class SelfHostedTlsTest : public SelfHostedServerTest {
protected:
    void SetUp() override {
        SelfHostedServerTest::SetUp();
        // Comes after the base set-up, when the fixture's trust store is already the process-wide
        // instance.
        installCertificatePinning();
    }
    bool tls() const override { return true; }
};

} // namespace

TEST(RivovurServiceProbe, ABlankOrClosedAddressFailsByItsKind) {
    EXPECT_EQ(probe("   ").kind, NetworkFailureKind::dns);
    // The detail repeats the address as it was typed, with its blanks.
    EXPECT_EQ(probe("   ").detail, "   ");

    // Listening once and closing again yields a port that was free a moment ago, so that a
    // connection to it is refused. The port has to be read before close(), since a server that is
    // not listening reports 0.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const quint16 port = closed.serverPort();
    closed.close();
    EXPECT_EQ(probe(QStringLiteral("http://127.0.0.1:%1").arg(port)).kind, NetworkFailureKind::refused);
}

TEST_F(SelfHostedServerTest, ReadsTheFullInfo) {
    server->selfHosted().settings().registrationMode = "closed";
    server->selfHosted().settings().claimToken = "claim-1";
    server->selfHosted().addAccount("ann", "correct horse");
    // The path is there to be dropped: the url in the result is the bare base address. A closed
    // registration and an open claim are reported side by side, and the one account added above
    // makes the member count 1.
    const RivovurServerInfo info = awaitTask(RivovurService::fetchInfo(baseUrl() + "/some/path"));
    EXPECT_EQ(info.url, baseUrl());
    EXPECT_EQ(info.serverId, "srv-self-1");
    EXPECT_EQ(info.name, "Dev Server");
    EXPECT_TRUE(info.isClosed());
    EXPECT_TRUE(info.claimAvailable);
    EXPECT_EQ(info.memberCount, 1);
}

TEST_F(SelfHostedServerTest, SignsInOnlyWithTheRightPassword) {
    // The last argument comes back as must_change_password in the sign-in answer.
    const QString id = server->selfHosted().addAccount("ann", "correct horse", true);
    try {
        awaitTask(RivovurService::login(baseUrl(), "ann", "wrong horse"));
        FAIL() << "a wrong password was accepted";
    } catch (const ApiException& error) {
        EXPECT_EQ(error.status, 401);
        EXPECT_EQ(error.code, "INVALID_CREDENTIALS");
    }
    const Json answer = awaitTask(RivovurService::login(baseUrl(), "ann", "correct horse"));
    EXPECT_TRUE(answer["access_token"].is_string());
    EXPECT_EQ(answer["user"]["id"], id.toStdString());
    EXPECT_EQ(answer["user"]["must_change_password"], true);
}

// 0.0.0.0 is no loopback address to the clear-text rule, yet a connection to it reaches the
// devserver: a missing check shows as a sign-in or sign-up that went through.
TEST_F(SelfHostedServerTest, APasswordTravelsInTheClearOnlyToAConfirmedAddress) {
    server->selfHosted().addAccount("ann", "correct horse");
    const QString plainUrl = QStringLiteral("http://0.0.0.0:%1").arg(server->port());
    // The table holds functions, not tasks, because a QCoro task starts running as soon as it is
    // created. This way each request begins inside the try block of its own round.
    const std::function<QCoro::Task<Json>()> sends[] = {
        [&] { return RivovurService::login(plainUrl, "ann", "correct horse"); },
        [&] { return RivovurService::registerAccount(plainUrl, "bea", "battery staple", QString(), QString()); },
    };
    for (const auto& send : sends) {
        try {
            awaitTask(send());
            ADD_FAILURE() << "a password went out in the clear";
        } catch (const RivovurConnectException& error) {
            EXPECT_TRUE(error.detail.contains("unencrypted")) << error.detail.toStdString();
        }
    }
    // Shows that the refusal came before any sign-in request was sent, and not from the server's
    // answer.
    EXPECT_EQ(server->selfHosted().loginRequests(), 0);

    // The same address that was just refused works once it is confirmed. The policy is a
    // process-wide singleton, so the confirmation is withdrawn again at the end to keep it out of
    // later tests.
    ClearTextPolicy::instance().confirmPlainAddress(QUrl(plainUrl));
    EXPECT_TRUE(awaitTask(RivovurService::login(plainUrl, "ann", "correct horse"))["access_token"].is_string());
    ClearTextPolicy::instance().forgetPlainAddress(QUrl(plainUrl));
}

TEST_F(SelfHostedServerTest, RegistersByModeInviteOrClaim) {
    // Held by reference, so each change below takes effect on the running server between two
    // calls.
    devserver::SelfHostedSettings& settings = server->selfHosted().settings();
    settings.registrationMode = "invite";
    settings.inviteCodes = {"inv-1"};
    settings.claimToken = "claim-1";
    // Registers an account and returns the refusal's code, or an empty string when the account was
    // created.
    auto refusalCode = [this](const QString& name, const QString& invite, const QString& claim) {
        try {
            awaitTask(RivovurService::registerAccount(baseUrl(), name, "long enough", invite, claim));
            return QString();
        } catch (const ApiException& error) {
            return error.code.value_or(QString());
        }
    };
    // The order of the calls matters. Two refusals leave the name "bob" free, the third call takes
    // it, and the fourth fails on the name although it brings the same invite again. The right
    // claim then lets "owner" in without an invite, even in invite mode.
    EXPECT_EQ(refusalCode("bob", "", ""), "INVITE_REQUIRED");
    EXPECT_EQ(refusalCode("bob", "", "forged"), "CLAIM_INVALID");
    EXPECT_EQ(refusalCode("bob", "inv-1", ""), "");
    EXPECT_EQ(refusalCode("bob", "inv-1", ""), "USERNAME_TAKEN");
    EXPECT_EQ(refusalCode("owner", "", "claim-1"), "");
    // A claim works once: using it removes the token and sets the owner.
    EXPECT_FALSE(settings.claimToken.has_value());
    EXPECT_FALSE(server->selfHosted().ownerId().isEmpty());
    settings.registrationMode = "closed";
    // A closed server turns away even an invite code that was accepted before.
    EXPECT_EQ(refusalCode("carl", "inv-1", ""), "REGISTRATION_CLOSED");
}

TEST_F(SelfHostedServerTest, WhoClaimsTheServerIsAMemberByNameAndOwnsItWithAllItsRights) {
    server->selfHosted().settings().claimToken = "claim-1";
    EXPECT_EQ(awaitTask(RivovurService::fetchInfo(baseUrl())).ownerId, "")
        << "nobody owns it before the claim";
    const Json owner =
        awaitTask(RivovurService::registerAccount(baseUrl(), "daveowner", "long enough", "", "claim-1"));
    // Neither invite nor claim is given, so this relies on the devserver's default registration
    // mode. It follows the owner's registration because the member list below is expected in that
    // order.
    const Json member = awaitTask(RivovurService::registerAccount(baseUrl(), "erin", "long enough", "", ""));
    const std::string ownerId = owner["user"]["id"].get<std::string>();
    EXPECT_EQ(awaitTask(RivovurService::fetchInfo(baseUrl())).ownerId.toStdString(), ownerId);

    auto api = std::make_shared<ApiClient>(baseUrl());
    // Switches the session by replacing the stored tokens, so one ApiClient serves both accounts
    // in turn.
    const auto signedInAs = [&](const Json& session) {
        awaitTask(tokens->setTokens(jsonToQString(session["access_token"]),
                                    jsonToQString(session["refresh_token"])));
    };
    signedInAs(owner);
    EXPECT_EQ(awaitTask(api->get("/profiles/me"))["display_name"], "daveowner");
    const Json listing = awaitTask(api->get("/members"));
    Json members = Json::array();
    for (const Json& listed : listing["members"])
        members.push_back(listed["user_id"]);
    EXPECT_EQ(members, Json::array({ownerId, member["user"]["id"]}));
    EXPECT_EQ(awaitTask(api->post("/channels", Json{{"name", "news"}, {"type", "text"}}))["name"], "news");

    // The request is of the same kind as the owner's above, so the refusal comes from the member's
    // session and not from the shape of the request.
    signedInAs(member);
    try {
        awaitTask(api->post("/channels", Json{{"name", "mine"}, {"type", "text"}}));
        ADD_FAILURE() << "a member without the right created a channel";
    } catch (const ApiException& error) {
        EXPECT_EQ(error.status, 403);
    }
}

TEST_F(SelfHostedServerTest, AWrongCurrentPasswordRefreshesNoSession) {
    server->selfHosted().addAccount("ann", "correct horse", true);
    const Json session = awaitTask(RivovurService::login(baseUrl(), "ann", "correct horse"));
    awaitTask(tokens->setTokens(jsonToQString(session["access_token"]), jsonToQString(session["refresh_token"])));
    auto api = std::make_shared<ApiClient>(baseUrl());
    try {
        awaitTask(api->post("/auth/change-password",
                            Json{{"current_password", "guess"}, {"new_password", "a new secret"}}));
        FAIL() << "a wrong current password was accepted";
    } catch (const ApiException& error) {
        EXPECT_EQ(error.code, "INVALID_CREDENTIALS");
    }
    // INVALID_CREDENTIALS here is about the password that was typed, not about the access token.
    // Taking it for an expired session would refresh the tokens and send the request again, which
    // would show as a refresh or as a second change request. The counts are read before the valid
    // change below adds its own.
    EXPECT_EQ(server->auth().refreshRequests(), 0);
    EXPECT_EQ(server->selfHosted().changePasswordRequests(), 1);
    awaitTask(api->post("/auth/change-password",
                        Json{{"current_password", "correct horse"}, {"new_password", "a new secret"}}));
    const Json again = awaitTask(RivovurService::login(baseUrl(), "ann", "a new secret"));
    // The account started with the flag set; changing the password clears it.
    EXPECT_EQ(again["user"]["must_change_password"], false);
}

TEST_F(SelfHostedTlsTest, APinnedSelfSignedCertificateLetsTheProbeThrough) {
    const ProbeOutcome refused = probe(baseUrl());
    // A certificate nobody has pinned is refused at first, and the trust store keeps what was
    // refused. Its host, port and fingerprint are what a user would be asked to confirm, and
    // pinning exactly these values lets the next request through.
    EXPECT_EQ(refused.kind, NetworkFailureKind::tls);
    const std::optional<RejectedCertificate> rejection = trust.takeRejection();
    ASSERT_TRUE(rejection.has_value());
    EXPECT_FALSE(rejection->hadPin);
    EXPECT_EQ(rejection->hostPort(), QStringLiteral("127.0.0.1:%1").arg(server->port()));
    EXPECT_EQ(rejection->sha256, TrustStore::fingerprintOf(*server->certificate()));

    awaitTask(trust.pin(rejection->hostPort(), rejection->sha256));
    EXPECT_EQ(awaitTask(RivovurService::fetchInfo(baseUrl())).serverId, "srv-self-1");
}

TEST_F(SelfHostedTlsTest, AChangedCertificateIsRefusedAsHavingAPin) {
    const QString hostPort = QStringLiteral("127.0.0.1:%1").arg(server->port());
    awaitTask(trust.pin(hostPort, QString(64, u'0')));
    EXPECT_EQ(probe(baseUrl()).kind, NetworkFailureKind::tls);
    const std::optional<RejectedCertificate> rejection = trust.takeRejection();
    ASSERT_TRUE(rejection.has_value());
    // Tells a certificate that differs from the pinned one apart from a first meeting, where
    // hadPin is false.
    EXPECT_TRUE(rejection->hadPin);
    // The refusal leaves the stored pin as it was; the new certificate does not take its place by
    // itself.
    EXPECT_EQ(trust.pins().value(hostPort), QString(64, u'0'));
}

TEST_F(SelfHostedTlsTest, TheMediaProbeNamesTheRefusedVoiceHost) {
    const QString voice = QStringLiteral("wss://127.0.0.1:%1/rtc").arg(server->port());
    // The probe takes the voice address in its wss form and returns the refused certificate as a
    // value, where fetchInfo throws.
    const std::optional<RejectedCertificate> rejection = awaitTask(RivovurService::probeMediaCertificate(voice));
    ASSERT_TRUE(rejection.has_value());
    EXPECT_EQ(rejection->host, "127.0.0.1");
    EXPECT_EQ(rejection->port, server->port());
    // A ws address uses no TLS, so there is no certificate to refuse and the result is empty.
    EXPECT_EQ(awaitTask(RivovurService::probeMediaCertificate("ws://127.0.0.1:1/rtc")), std::nullopt);
}
