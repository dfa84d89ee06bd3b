#include "core/analytics/analytics.h"
#include "core/analytics/capture_hosts.h"
#include "core/api/api_exception.h"
#include "core/config/app_mode_controller.h"
#include "core/config/env.h"
#include "tests/core/api/transport_fixture.h"

#include <gtest/gtest.h>

#include <QCoro/QCoroTask>

using namespace belmiq;
using belmiq::testing::TransportTest;

namespace {

// Captures go to the devserver's capture route; the session is the devserver's.
class AnalyticsTest : public TransportTest {
protected:
    void SetUp() override {
        TransportTest::SetUp();
        useEnvironment("https://core.belmiq.app", "phc_test_key");
        Analytics::resetForTests();
    }
    void TearDown() override {
        Analytics::resetForTests();
        Env::instance().clear();
        TransportTest::TearDown();
    }

    void useEnvironment(const QString& coreUrl, const QString& key) {
        Env::instance().loadFromText("CORE_SERVER_URL=" + coreUrl + "\nPOSTHOG_API_KEY=" + key +
                                     "\nPOSTHOG_HOST=" + baseUrl() + "\n");
    }
    void signInAsGuest() {
        const Json pair = server->auth().signInGuest();
        QCoro::waitFor(tokens->setTokens(jsonToQString(pair["access_token"]), jsonToQString(pair["refresh_token"])));
    }

    const Json& captured() const { return server->state().analyticsCaptures; }
};

TEST_F(AnalyticsTest, AnonymousEventsCarryTheBasePropertiesAndAStableId) {
    QCoro::waitFor(Analytics::capture("opened_settings", Json{{"tab", "voice"}, {"platform", "given"}}));
    QCoro::waitFor(Analytics::capture("closed_settings"));
    const Json& posts = captured();
    ASSERT_EQ(posts.size(), 2u);
    const Json& first = posts[0];
    EXPECT_EQ(first["api_key"], "phc_test_key");
    EXPECT_EQ(first["event"], "opened_settings");
    const std::string anonymous = first["distinct_id"];
    EXPECT_EQ(anonymous.size(), 32u);
    EXPECT_EQ(QString::fromStdString(anonymous), preferences->getString("analytics_anonymous_id"));
    EXPECT_EQ(first["properties"]["tab"], "voice");
    EXPECT_EQ(first["properties"]["is_guest"], false);
    EXPECT_EQ(first["properties"]["platform"], "linux"); // a base property wins
    EXPECT_EQ(first["properties"]["$lib"], "belmiq-desktop");
    EXPECT_EQ(posts[1]["distinct_id"], anonymous);
}

TEST_F(AnalyticsTest, ASignedInUserIsIdentifiedOnceAndAGuestNever) {
    signIn();
    const std::string user = tokens->currentUserId()->toStdString();
    QCoro::waitFor(Analytics::capture("a"));
    QCoro::waitFor(Analytics::capture("b"));
    signInAsGuest();
    QCoro::waitFor(Analytics::capture("c"));
    const Json& posts = captured();
    ASSERT_EQ(posts.size(), 4u);
    EXPECT_EQ(posts[0]["event"], "$identify");
    EXPECT_EQ(posts[0]["distinct_id"], user);
    EXPECT_EQ(posts[0]["properties"]["$anon_distinct_id"].get<std::string>().size(), 32u);
    EXPECT_EQ(posts[1]["distinct_id"], user);
    EXPECT_EQ(posts[1]["properties"]["is_guest"], false);
    EXPECT_EQ(posts[2]["distinct_id"], user);
    EXPECT_EQ(posts[3]["event"], "c");
    EXPECT_EQ(posts[3]["distinct_id"], posts[0]["properties"]["$anon_distinct_id"]);
    EXPECT_EQ(posts[3]["properties"]["is_guest"], true);
    EXPECT_FALSE(Analytics::identifiedId());
}

TEST_F(AnalyticsTest, ExceptionsAreReportedOnceEachAndAtMost25) {
    const QString longText(1500, 'x');
    QCoro::waitFor(Analytics::captureException("StateError", longText, QString(), "platform_dispatcher"));
    QCoro::waitFor(Analytics::captureException("StateError", longText + "tail", QString(), "platform_dispatcher"));
    for (int i = 0; i < 30; ++i)
        QCoro::waitFor(Analytics::captureException("E", QString::number(i), QString(), "m"));
    const Json& posts = captured();
    ASSERT_EQ(posts.size(), 25u);
    const Json& first = posts[0]["properties"];
    EXPECT_EQ(first["$exception_message"].get<std::string>().size(), 1000u);
    EXPECT_EQ(first["$exception_list"][0]["mechanism"]["type"], "platform_dispatcher");
    EXPECT_EQ(first["$exception_list"][0]["mechanism"]["handled"], false);
}

TEST_F(AnalyticsTest, ACaughtErrorIsReportedUnderItsRuntimeType) {
    const struct {
        std::exception_ptr error;
        const char* type;
        const char* message;
    } cases[] = {
        {std::make_exception_ptr(ApiException(404, "gone")), "belmiq::ApiException", "ApiException(404: gone)"},
        {std::make_exception_ptr(std::runtime_error("boom")), "std::runtime_error", "boom"},
        {std::make_exception_ptr(7), "unknown", "unknown error"},
    };
    for (const auto& c : cases)
        QCoro::waitFor(Analytics::captureException(c.error, QString(), "platform_dispatcher"));
    const Json& posts = captured();
    ASSERT_EQ(posts.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].type);
        EXPECT_EQ(posts[i]["properties"]["$exception_type"], cases[i].type);
        EXPECT_EQ(posts[i]["properties"]["$exception_message"], cases[i].message);
    }
}

TEST_F(AnalyticsTest, NothingIsSentWhenSilent) {
    for (const QString& core : {QString("http://localhost:8080"), QString("http://127.9.9.9"), QString("http://[::1]:3000"),
                                QString("https://api.staging.belmiq.app")}) {
        useEnvironment(core, "phc_test_key");
        EXPECT_TRUE(Analytics::isSilenced()) << core.toStdString();
        QCoro::waitFor(Analytics::capture("silent"));
        QCoro::waitFor(Analytics::captureException("E", "boom", QString(), "m"));
    }
    useEnvironment("https://core.belmiq.app", ""); // no key, no analytics
    QCoro::waitFor(Analytics::capture("silent"));
    useEnvironment("https://core.belmiq.app", "phc_test_key");
    AppModeController::enterRivovur();
    QCoro::waitFor(Analytics::capture("silent"));
    AppModeController::exitToCore();
    EXPECT_TRUE(captured().empty());
}

TEST(AnalyticsProperties, FramesAreCutToFiftyAndRunOutermostFirst) {
    QStringList lines;
    for (int i = 0; i < 80; ++i)
        lines << QStringLiteral("#%1      fn%1 (app/core/x.cpp:%2:7)").arg(i).arg(i + 10);
    lines << "not a frame";
    const Json properties = Analytics::exceptionProperties("E", "m", lines.join('\n'), "m");
    const Json& frames = properties["$exception_list"][0]["stacktrace"]["frames"];
    ASSERT_EQ(frames.size(), 50u);
    EXPECT_EQ(frames[0]["function"], "fn49");
    EXPECT_EQ(frames[49]["function"], "fn0");
    EXPECT_EQ(frames[49]["lineno"], 10);
    EXPECT_EQ(frames[49]["colno"], 7);
    EXPECT_EQ(frames[49]["in_app"], true);
    EXPECT_FALSE(Analytics::exceptionProperties("E", "m", "", "m")["$exception_list"][0].contains("stacktrace"));
}

TEST(SanitizeAuthError, NamesTheReasonOfAFailedSignIn) {
    const struct {
        std::exception_ptr error;
        const char* reason;
    } cases[] = {
        {std::make_exception_ptr(ApiException(401, "bad password", "INVALID_CREDENTIALS")), "INVALID_CREDENTIALS"},
        {std::make_exception_ptr(ApiException(503, "starting")), "http_503"},
        {std::make_exception_ptr(NetworkException("offline")), "network"},
        {std::make_exception_ptr(std::runtime_error("boom")), "unknown"},
        {std::make_exception_ptr(42), "unknown"},
        {std::exception_ptr(), "unknown"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(sanitizeAuthError(c.error), c.reason);
}

TEST(CaptureHosts, LocalAndStaging) {
    for (const char* host : {"localhost", "LOCALHOST", "a.localhost", "127.0.0.1", "127.1.2.3", "::1", "[::1]", "0.0.0.0"})
        EXPECT_TRUE(isLocalHost(host)) << host;
    for (const char* host : {"localhost.com", "128.0.0.1", "core.belmiq.app"})
        EXPECT_FALSE(isLocalHost(host)) << host;
    EXPECT_TRUE(isStagingHost("Staging.Belmiq.App"));
    EXPECT_TRUE(isStagingHost("api.staging.belmiq.app"));
    EXPECT_FALSE(isStagingHost("notstaging.belmiq.app"));
}

} // namespace
