/*
 * Checks that certificate pins decide which TLS servers a request or a socket may reach, and that
 * the pins survive in secure storage. TrustStoreTest installs one store as the process-wide
 * instance on top of the transport fixture. PinningTest adds a devserver that speaks TLS, the
 * pinning hook and a signed-in session. Its tests pin the right fingerprint, another one or none,
 * then read the outcome from two places: the kind of network failure, and the rejection that the
 * store hands over once.
 */
#include "core/api/api_client.h"
#include "core/api/certificate_pinning.h"
#include "core/api/http_client.h"
#include "core/api/trust_store.h"
#include "core/api/ws_client.h"
#include "core/config/env.h"
#include "tests/core/api/await_task.h"
#include "tests/core/api/transport_fixture.h"
#include "tests/support/wait.h"

#include <gtest/gtest.h>

using namespace belmiq;
using belmiq::testing::awaitTask;
using belmiq::testing::TransportTest;
using belmiq::testing::waitUntil;

namespace {

const QString kPinsKey = QStringLiteral("rivovur_cert_pins");

class TrustStoreTest : public TransportTest {
protected:
    // The base goes first because it installs the secure storage that pins are written to and
    // loaded from.
    void SetUp() override {
        TransportTest::SetUp();
        TrustStore::setInstance(&trust);
    }
    // The global pointer is cleared while the member it points to still lives, and before the base
    // takes the storage away.
    void TearDown() override {
        TrustStore::setInstance(nullptr);
        TransportTest::TearDown();
    }
    TrustStore trust;
};

// Against the devserver serving HTTPS and WSS with a certificate it made at start.
class PinningTest : public TrustStoreTest {
protected:
    // The base SetUp has already started the server by calling serverOptions(), so the override
    // below decides that it speaks TLS. signIn takes its tokens straight from the server object,
    // not over HTTPS, and so needs no pin.
    void SetUp() override {
        TrustStoreTest::SetUp();
        installCertificatePinning();
        signIn();
    }
    devserver::DevServerOptions serverOptions() const override {
        devserver::DevServerOptions options;
        options.tls = true;
        return options;
    }
    // Pins are keyed by host and port together. The port is known only once the server listens, so
    // the key is built on demand.
    QString hostPort() const { return QStringLiteral("127.0.0.1:%1").arg(server->port()); }
    QString fingerprint() const { return TrustStore::fingerprintOf(*server->certificate()); }

    // The kind of failure, or none when the request succeeded.
    std::optional<NetworkFailureKind> failureOfARequest() {
        try {
            awaitTask(std::make_shared<ApiClient>(baseUrl())->get("/members/me"));
            return std::nullopt;
        } catch (const std::exception& error) {
            return classifyNetworkFailure(error);
        }
    }
};

} // namespace

TEST(RejectedCertificate, ShowsItsFingerprintInPairs) {
    RejectedCertificate rejection;
    rejection.host = "chat.example";
    rejection.port = 8443;
    rejection.sha256 = QString("0123456789abcdef").repeated(4);
    const QString shown = rejection.displayFingerprint();
    // 64 hex digits make 32 pairs, and 31 colons between them give 64 + 31 = 95 characters.
    EXPECT_EQ(shown.size(), 95);
    EXPECT_EQ(shown.count(':'), 31);
    EXPECT_TRUE(shown.startsWith("01:23:45:67:89:AB:CD:EF:01"));
    EXPECT_EQ(rejection.hostPort(), "chat.example:8443");
}

TEST_F(TrustStoreTest, LoadsThePinsAndIgnoresWhatIsNoTable) {
    // Each case starts from this pin in memory, so the result tells three outcomes of load()
    // apart: the pin is kept, replaced by the stored table, or dropped. Text that is not JSON and
    // unavailable storage both end with no pins.
    const QMap<QString, QString> pinned{{"a.example:443", "ff"}};
    struct Case {
        const char* name;
        std::optional<QString> stored; // none: nothing stored
        bool available;
        QMap<QString, QString> expected;
    };
    const Case cases[] = {
        {"nothing stored", std::nullopt, true, pinned},
        {"empty text", QString(), true, pinned},
        {"a list", R"(["x"])", true, pinned},
        {"not JSON", "{oops", true, {}},
        {"no storage", std::nullopt, false, {}},
        {"a table", R"({"b.example:8443":"aa","c.example:443":7})", true,
         {{"b.example:8443", "aa"}, {"c.example:443", "7"}}},
    };
    for (const Case& c : cases) {
        TrustStore store;
        // pin() writes its own table under the same key, so the case's stored value has to be set
        // after it.
        awaitTask(store.pin("a.example:443", "ff"));
        if (c.stored)
            awaitTask(secure.write(kPinsKey, *c.stored));
        else
            awaitTask(secure.remove(kPinsKey));
        secure.setAvailable(c.available);
        awaitTask(store.load());
        // Storage comes back before the next case, whose pin, write and remove need it.
        secure.setAvailable(true);
        EXPECT_EQ(store.pins(), c.expected) << c.name;
    }
}

TEST_F(TrustStoreTest, PinsPersistAsAJsonTable) {
    awaitTask(trust.pin("chat.example:8443", "aa"));
    awaitTask(trust.pin("chat.example:443", "bb"));
    awaitTask(trust.unpin("chat.example:443"));
    EXPECT_EQ(parseJson(storedValueOf(kPinsKey).toUtf8()), Json({{"chat.example:8443", "aa"}}));
    // A second store shares nothing with the first but the storage, so equal pins must have come
    // from there.
    TrustStore reloaded;
    awaitTask(reloaded.load());
    EXPECT_EQ(reloaded.pins(), trust.pins());

    secure.setAvailable(false);
    awaitTask(trust.pin("other.example:443", "cc"));
    EXPECT_EQ(trust.pins().value("other.example:443"), "cc") << "a failed write keeps the pin for the process";
}

TEST_F(PinningTest, AnUnknownCertificateReachesTheHookAndIsRefused) {
    EXPECT_EQ(failureOfARequest(), NetworkFailureKind::tls);
    const auto rejection = trust.takeRejection();
    ASSERT_TRUE(rejection);
    EXPECT_EQ(rejection->hostPort(), hostPort());
    EXPECT_EQ(rejection->sha256, fingerprint());
    EXPECT_FALSE(rejection->hadPin);
    EXPECT_FALSE(rejection->issuer.isEmpty());
    EXPECT_TRUE(rejection->notAfter.has_value());
    EXPECT_FALSE(trust.takeRejection()) << "taking clears it";
}

TEST_F(PinningTest, APinnedCertificateIsAccepted) {
    awaitTask(trust.pin(hostPort(), fingerprint()));
    EXPECT_EQ(failureOfARequest(), std::nullopt);
    EXPECT_FALSE(trust.takeRejection());

    // The session refresh goes through the same hook.
    tokens->init(baseUrl());
    // The fixture signed in without a refresh, so the count of 1 is this request arriving over the
    // pinned connection.
    EXPECT_TRUE(awaitTask(tokens->refreshAccessToken()).has_value());
    EXPECT_EQ(server->auth().refreshRequests(), 1);

    WsClient socket(baseUrl());
    awaitTask(socket.connect());
    EXPECT_EQ(socket.state(), WsConnectionState::connected);
    // The connected state comes before the server has handled the auth frame, hence the wait.
    EXPECT_TRUE(waitUntil([&] { return server->events().authenticatedCount() == 1; }));
}

TEST_F(PinningTest, AChangedCertificateIsRefused) {
    awaitTask(trust.pin(hostPort(), QString(64, QLatin1Char('0'))));
    EXPECT_EQ(failureOfARequest(), NetworkFailureKind::tls);
    const auto rejection = trust.takeRejection();
    ASSERT_TRUE(rejection);
    // hadPin separates a changed certificate from one never seen before, where it is false.
    EXPECT_TRUE(rejection->hadPin);

    WsClient socket(baseUrl());
    awaitTask(socket.connect());
    EXPECT_NE(socket.state(), WsConnectionState::connected);
    // The request's rejection was taken above, so this one can only come from the socket.
    EXPECT_TRUE(trust.takeRejection().has_value()) << "the socket's certificate reached the hook too";
}

TEST_F(PinningTest, APinCoversOneHostAndPortOnly) {
    // Same host and right fingerprint, but a port that surely differs: 443, or 444 if the server
    // itself got 443.
    awaitTask(trust.pin(QStringLiteral("127.0.0.1:%1").arg(server->port() == 443 ? 444 : 443), fingerprint()));
    EXPECT_EQ(failureOfARequest(), NetworkFailureKind::tls);
    EXPECT_FALSE(trust.takeRejection()->hadPin);
}

// A self-hosted server may name any host as its media server, the core's included; the pin the
// user then makes does not hold for the core server, which keeps to the system's trust.
TEST_F(PinningTest, APinNeverOpensTheCoreServer) {
    awaitTask(trust.pin(hostPort(), fingerprint()));
    // Shows first that the pin works, so that the refusal below can only be due to the core server
    // setting.
    ASSERT_EQ(failureOfARequest(), std::nullopt) << "pinned, as a self-hosted server's host";
    Env::instance().loadFromText("CORE_SERVER_URL=" + baseUrl() + "\n");
    EXPECT_EQ(failureOfARequest(), NetworkFailureKind::tls);
    WsClient socket(baseUrl());
    awaitTask(socket.connect());
    EXPECT_NE(socket.state(), WsConnectionState::connected);
    // Env is shared by the whole process. The checks above are EXPECTs, so a failed one does not
    // skip this clean-up.
    Env::instance().clear();
}
