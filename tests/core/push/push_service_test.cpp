/*
 * Runs PushService through registering a device token, asking for permission, handing over an
 * opened notification and keeping a base address in the preferences. One fixture swaps in
 * temporary preferences and in-memory secure storage; the other drives the service with a scripted
 * platform and compares what the test server recorded with what was sent. Coroutines are run to
 * their end with QCoro::waitFor, so a check after it sees the finished step.
 * PushService::instance() is shared by the whole process, so a test that leaves a payload there
 * also has to take it out.
 */
#include "core/api/api_config.h"
#include "core/config/device_identity.h"
#include "core/config/env.h"
#include "core/push/push_messaging.h"
#include "core/push/push_service.h"
#include "core/utils/debug_print.h"
#include "core/utils/preferences.h"
#include "core/utils/secure_storage.h"
#include "tests/core/services/endpoints_fixture.h"
#include "tests/support/sealed_environment.h"
#include "tools/devserver/dev_server.h"

#include <QCoro/QCoroTask>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>
#include <qcoro/qcorotimer.h>

using namespace belmiq;

namespace {

// Preferences and secure storage are reached through process-wide pointers, so each test installs
// its own and has to take them down again.
class CallDeclineBaseTest : public ::testing::Test {
protected:
    CallDeclineBaseTest() {
        Preferences::setInstance(&preferences);
        SecureStorage::setInstance(&secure);
    }
    // The body runs before the members are destroyed, so the global preferences pointer is reset
    // while `preferences` still exists. Env is cleared because a CORE_SERVER_URL loaded here would
    // otherwise be seen by later tests.
    ~CallDeclineBaseTest() override {
        Env::instance().clear();
        belmiq::testing::SealedEnvironment::restoreSecureStorage();
        Preferences::setInstance(nullptr);
    }

    // A language change re-registers with the API clients made from `coreUrl`; none: before
    // the clients exist.
    void registerWithCoreUrl(const std::optional<QString>& coreUrl) {
        // Each call builds a new ApiConfig, so only Env and the preferences carry over. Without a
        // value Env may still hold the earlier address, but no clients are made from it.
        ApiConfig api;
        if (coreUrl) {
            Env::instance().loadFromText("CORE_SERVER_URL=" + *coreUrl + "\n");
            QCoro::waitFor(api.initApiClients());
        }
        // This platform delivers no token, so the base address is stored without one having been
        // obtained.
        InertPushMessaging platform;
        PushService push(api, platform);
        QCoro::waitFor(push.registerToken());
    }

    // Declared before `preferences`, whose file lies in it: members are destroyed in reverse
    // order, so the directory goes last.
    QTemporaryDir dir;
    Preferences preferences{dir.filePath("p.json")};
    MemorySecureStorage secure;
};

TEST_F(CallDeclineBaseTest, TheCoreServerIsKeptOnlyForHttps) {
    registerWithCoreUrl("http://plain.test/");
    EXPECT_FALSE(preferences.contains("call_decline_base"));

    // Both trailing slashes are cut off before the address is stored.
    registerWithCoreUrl("https://core.belmiq.app//");
    EXPECT_EQ(preferences.getString("call_decline_base"), "https://core.belmiq.app");

    // A value that differs from the one in Env shows whether the entry was left alone or written
    // again.
    preferences.setString("call_decline_base", "https://earlier.belmiq.app");
    registerWithCoreUrl(std::nullopt);
    EXPECT_EQ(preferences.getString("call_decline_base"), "https://earlier.belmiq.app");
}

TEST(PushService, AnOpenPayloadIsHandedOutOnce) {
    PushService& push = PushService::instance();
    EXPECT_FALSE(push.getPendingOpenPayload());
    // Null entries are dropped, and a payload with nothing left after that counts as no payload.
    push.handleOpenPayload(Json{{"only", nullptr}});
    EXPECT_FALSE(push.getPendingOpenPayload());
    push.handleOpenPayload(Json{{"type", "dm"}, {"count", 3}, {"gone", nullptr}});
    const auto payload = push.getPendingOpenPayload();
    ASSERT_TRUE(payload);
    EXPECT_EQ(payload->value("type"), "dm");
    // Values are handed out as text, so the number 3 comes back as "3".
    EXPECT_EQ(payload->value("count"), "3");
    EXPECT_FALSE(payload->contains("gone"));
    EXPECT_FALSE(push.getPendingOpenPayload());
}

// A messaging platform that delivers, as a phone's does: its answers are the test's.
class ScriptedMessaging : public PushMessaging {
public:
    bool isSupported() const override { return true; }
    // The ask is counted before the wait, so failed ones count too. The 20 ms give a second caller
    // time to arrive while the first is still waiting.
    QCoro::Task<QString> requestPermission() override {
        ++permissionAsks;
        QTimer later;
        later.start(20);
        co_await later; // the user takes a moment to answer
        if (permissionFails)
            throw std::runtime_error("the platform is unavailable");
        co_return QStringLiteral("authorized");
    }
    QCoro::Task<std::optional<QString>> token() override {
        if (tokenFails)
            throw std::runtime_error("no connection to the messaging service");
        std::optional<QString> token = nextToken; // co_return would move from the member
        co_return token;
    }

    int permissionAsks = 0;
    bool permissionFails = false;
    bool tokenFails = false;
    // 31 characters, longer than the 20 that the log shows before its dots.
    std::optional<QString> nextToken = QStringLiteral("abcdefghijklmnopqrstuvwxyz-0123");
};

class PushRegistrationTest : public belmiq::testing::EndpointsTest {
protected:
    void SetUp() override {
        EndpointsTest::SetUp();
        initEndpoints();
    }
    // Points into the server's own container, or is null when the signed-in account has registered
    // nothing. Fetch it again after a further request instead of keeping it.
    const Json* registered() const {
        const auto found = server->account().pushRegistrations.constFind(QString::fromStdString(ownId()));
        return found == server->account().pushRegistrations.cend() ? nullptr : &*found;
    }

    // `push` is built on `platform`, so `platform` comes first and is destroyed after it.
    ScriptedMessaging platform;
    PushService push{config, platform};
    DebugPrintCapture log;
};

TEST_F(PushRegistrationTest, InitAsksOnceThenRegistersTheTokenAndLogsEachStep) {
    signIn();
    QCoro::waitFor(push.init());
    EXPECT_EQ(log.lines().filter("[Push]"),
              QStringList({"[Push] init start", "[Push] requesting permission...",
                           "[Push] permission status: authorized", "[Push] fetching FCM token...",
                           "[Push] FCM token: abcdefghijklmnopqrst...", "[Push] init done"}));
    ASSERT_NE(registered(), nullptr);
    EXPECT_EQ(*registered(),
              PushService::tokenRegistrationBody(installDeviceId(), *platform.nextToken, "en"));

    // Two asks while one is open share it.
    QCoro::Task<> first = push.requestPermission();
    // A QCoro task runs from the call to its first suspension, so the first ask is already waiting
    // on the timer when this one begins.
    QCoro::Task<> second = push.requestPermission();
    QCoro::waitFor(std::move(first));
    QCoro::waitFor(std::move(second));
    EXPECT_EQ(platform.permissionAsks, 2) << "one for init, one for the two asks together";

    // A refreshed token is registered again; an opened notification waits for the home shell.
    platform.nextToken = QStringLiteral("fresh-token");
    // The signal carries no token, so the new one must be in `nextToken` before the emit.
    // Registration goes on after the emit returns, hence the wait.
    emit platform.tokenRefreshed();
    ASSERT_TRUE(belmiq::testing::waitUntil(
        [&] { return registered() && (*registered())["fcm_token"] == "fresh-token"; }));
    // Handled within the emit, so the payload can be read at once.
    emit platform.notificationOpened(Json{{"type", "dm"}, {"conversation_id", "c-1"}});
    EXPECT_EQ(push.getPendingOpenPayload().value_or(QHash<QString, QString>()).value("conversation_id"),
              "c-1");
}

TEST_F(PushRegistrationTest, EachFailureIsLoggedAndStopsThere) {
    platform.permissionFails = true;
    // The platform's exception is caught inside the service; otherwise waitFor would rethrow it
    // here.
    QCoro::waitFor(push.requestPermission());
    EXPECT_TRUE(log.contains("[Push] requestPermission failed: the platform is unavailable"))
        << log.lines().join("\n").toStdString();

    // Nobody is signed in yet, so registration ends before the platform is asked for a token.
    QCoro::waitFor(push.registerToken());
    EXPECT_TRUE(log.contains("[Push] no auth token, skipping FCM registration"));
    EXPECT_FALSE(log.contains("[Push] fetching FCM token..."));

    signIn();
    platform.tokenFails = true;
    QCoro::waitFor(push.registerToken());
    EXPECT_TRUE(log.contains("[Push] getToken failed: no connection to the messaging service"));
    platform.tokenFails = false;
    // An empty token is not an error: it is logged as null and nothing is sent.
    platform.nextToken.reset();
    QCoro::waitFor(push.registerToken());
    EXPECT_TRUE(log.contains("[Push] FCM token: null"));
    EXPECT_EQ(registered(), nullptr);
    EXPECT_EQ(server->api().requestCount("PUT /profiles/me/push-token"), 0);
}

TEST_F(PushRegistrationTest, ThisPlatformsMessagingDeliversNothingSoNothingIsAskedOrLogged) {
    // Signing in rules out a lacking auth token as the reason for the silence.
    signIn();
    InertPushMessaging desktop;
    PushService inert(config, desktop);
    QCoro::waitFor(inert.init());
    QCoro::waitFor(inert.requestPermission());
    QCoro::waitFor(inert.registerToken());
    EXPECT_TRUE(log.lines().filter("[Push]").isEmpty()) << log.lines().join("\n").toStdString();
    EXPECT_EQ(server->api().requestCount("PUT /profiles/me/push-token"), 0);
}

// The serialised text is compared, so the order of the keys counts as well. The arguments come as
// device, token, language, while the body starts with the token.
TEST(PushService, RegistrationBody) {
    EXPECT_EQ(serializeJson(PushService::tokenRegistrationBody("d1", "t1", "pl")),
              R"({"fcm_token":"t1","device_id":"d1","language":"pl"})");
}

} // namespace
