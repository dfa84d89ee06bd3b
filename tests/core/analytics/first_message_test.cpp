/*
 * Checks that a user's first sent message is reported once, and which calls use up the attempt of
 * a run. Each test gets fresh preferences, secure storage and tokens, registered as the
 * process-wide instances, while the devserver is shared by the suite. A test signs in, calls
 * Analytics::noteMessageSent, and then looks at the reports the devserver recorded and at the
 * user's flag in the preferences. Analytics::resetForTests plays the part of a restart, since the
 * preferences survive it.
 */
#include "core/analytics/analytics.h"
#include "core/api/api_config.h"
#include "core/api/token_manager.h"
#include "core/config/env.h"
#include "core/utils/debug_print.h"
#include "core/utils/preferences.h"
#include "core/utils/secure_storage.h"
#include "tools/devserver/dev_server.h"
#include "tests/support/sealed_environment.h"

#include <gtest/gtest.h>

#include <QCoro/QCoroTask>
#include <QTemporaryDir>

using namespace belmiq;

namespace {

// The first-message report goes to the process's core client, which is made once per process:
// so one devserver serves the whole suite as the core server and as the capture host.
class FirstMessageTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        server = new devserver::DevServer;
        ASSERT_TRUE(server->listen());
    }
    static void TearDownTestSuite() {
        delete server;
        server = nullptr;
    }

    void SetUp() override {
        Preferences::setInstance(&preferences);
        SecureStorage::setInstance(&secure);
        TokenManager::setInstance(&tokens);
        // Only the first test finds no core client. The devserver's URL must be in Env at that
        // moment, because the client is bound to it for the rest of the process.
        if (!ApiConfig::instance().coreApi()) {
            Env::instance().loadFromText("CORE_SERVER_URL=" + serverUrl() + "\n");
            QCoro::waitFor(ApiConfig::instance().initApiClients());
        }
        tokens.init(serverUrl());
        // The core client is bound by now; a production host keeps analytics from going silent.
        useCoreHost("https://core.belmiq.app");
        Analytics::resetForTests();
        // The devserver outlives the test, so reports and a token lifetime left by an earlier test
        // have to be reset here.
        server->state().firstMessageReports = Json::array();
        server->auth().setTokenLifetime(900);
    }
    void TearDown() override {
        Analytics::resetForTests();
        Env::instance().clear();
        // The registered instances are members of this fixture, so they are withdrawn before it is
        // destroyed.
        TokenManager::setInstance(nullptr);
        belmiq::testing::SealedEnvironment::restoreSecureStorage();
        Preferences::setInstance(nullptr);
    }

    static QString serverUrl() { return server->url().toString(); }
    // Changes only what analytics reads from Env; the core client stays bound to the devserver.
    void useCoreHost(const QString& coreUrl) {
        Env::instance().loadFromText("CORE_SERVER_URL=" + coreUrl + "\nPOSTHOG_API_KEY=phc_test_key\nPOSTHOG_HOST=" +
                                     serverUrl() + "\n");
    }
    // Gets the tokens straight from the devserver object and stores them as a sign-in would. Their
    // lifetime is the one set at this moment, so setTokenLifetime has to come first.
    QString signIn(const QString& email = QStringLiteral("ada@example.com")) {
        const Json pair = server->auth().signIn(email);
        QCoro::waitFor(tokens.setTokens(jsonToQString(pair["access_token"]), jsonToQString(pair["refresh_token"])));
        return *tokens.currentUserId();
    }
    // A flag that was never written counts as false.
    bool reportedFlag(const QString& user) const {
        return preferences.getBool("analytics_first_message_reported:" + user) == true;
    }
    const Json& reports() const { return server->state().firstMessageReports; }

    static inline devserver::DevServer* server = nullptr;
    // Must be declared before `preferences`, whose initializer uses it; it is then also destroyed
    // after it.
    QTemporaryDir dir;
    Preferences preferences{dir.filePath("preferences.json")};
    MemorySecureStorage secure;
    TokenManager tokens;
};

TEST_F(FirstMessageTest, OnlyAUsersFirstMessageIsReported) {
    const QString ada = signIn();
    QCoro::waitFor(Analytics::noteMessageSent("channel"));
    ASSERT_EQ(reports().size(), 1u);
    EXPECT_EQ(reports()[0]["kind"], "channel");
    EXPECT_EQ(reports()[0]["user_id"], ada.toStdString());
    EXPECT_EQ(QString::fromStdString(reports()[0]["distinct_id"]), preferences.getString("analytics_anonymous_id"));
    EXPECT_TRUE(reportedFlag(ada));

    QCoro::waitFor(Analytics::noteMessageSent("dm"));
    Analytics::resetForTests(); // the next run remembers the report
    QCoro::waitFor(Analytics::noteMessageSent("dm"));
    EXPECT_EQ(reports().size(), 1u);

    // No reset comes before this sign-in, so what was noted for the first user must not hold back
    // the second.
    const QString brook = signIn("brook@example.com");
    QCoro::waitFor(Analytics::noteMessageSent("dm"));
    ASSERT_EQ(reports().size(), 2u);
    EXPECT_EQ(reports()[1]["user_id"], brook.toStdString());
    EXPECT_EQ(reports()[1]["kind"], "dm");
}

TEST_F(FirstMessageTest, AFailedReportIsTriedAgainInTheNextRun) {
    server->auth().setTokenLifetime(0); // every token the server gives is refused at once
    const QString ada = signIn();
    DebugPrintCapture debug;
    QCoro::waitFor(Analytics::noteMessageSent("channel"));
    // The failure does not reach the caller; it shows only in the debug output, so the capture has
    // to exist before the call.
    EXPECT_TRUE(debug.contains("[Analytics] first message report failed: ApiException(401"));
    EXPECT_FALSE(reportedFlag(ada));
    EXPECT_TRUE(reports().empty());

    // The server would accept a report from here on, as the last call shows, so the empty list
    // comes from the once-per-run rule and not from another refusal.
    server->auth().setTokenLifetime(900);
    QCoro::waitFor(Analytics::noteMessageSent("channel"));
    EXPECT_TRUE(reports().empty()) << "once per run, even after a failure";
    Analytics::resetForTests();
    QCoro::waitFor(Analytics::noteMessageSent("channel"));
    EXPECT_EQ(reports().size(), 1u);
    EXPECT_TRUE(reportedFlag(ada));
}

TEST_F(FirstMessageTest, NothingIsAskedSignedOutOrWhileSilent) {
    QCoro::waitFor(Analytics::noteMessageSent("channel"));
    const QString ada = signIn();
    // A localhost core server silences analytics. A report sent all the same would still reach the
    // devserver and show up in reports().
    useCoreHost("http://localhost:8080");
    QCoro::waitFor(Analytics::noteMessageSent("channel"));
    EXPECT_TRUE(reports().empty());
    EXPECT_FALSE(reportedFlag(ada));

    useCoreHost("https://core.belmiq.app"); // a silent call did not use up the run's attempt
    QCoro::waitFor(Analytics::noteMessageSent("channel"));
    EXPECT_EQ(reports().size(), 1u);
}

} // namespace
