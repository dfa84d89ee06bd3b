#include "core/analytics/analytics.h"
#include "core/analytics/capture_hosts.h"
#include "core/config/app_mode_controller.h"
#include "core/config/env.h"
#include "core/utils/preferences.h"
#include "tests/support/dev_server_process.h"
#include "tests/support/wait.h"

#include <gtest/gtest.h>

#include <QCoro/QCoroTask>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTemporaryDir>

using namespace belmiq;
using belmiq::testing::DevServerProcess;
using belmiq::testing::waitUntil;

namespace {

class AnalyticsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.start()) << server.output().toStdString();
        Preferences::setInstance(&preferences);
        useEnvironment("https://core.belmiq.app", "phc_test_key");
        Analytics::resetForTests();
        Analytics::setSessionReader([this] { return session; });
    }
    void TearDown() override {
        Analytics::setSessionReader(nullptr);
        Analytics::resetForTests();
        Env::instance().clear();
        Preferences::setInstance(nullptr);
    }

    void useEnvironment(const QString& coreUrl, const QString& key) {
        Env::instance().loadFromText("CORE_SERVER_URL=" + coreUrl + "\nPOSTHOG_API_KEY=" + key +
                                     "\nPOSTHOG_HOST=" + server.url().toString() + "\n");
    }

    Json captured() {
        QNetworkAccessManager network;
        std::unique_ptr<QNetworkReply> reply(network.get(QNetworkRequest(server.url().resolved(QUrl("/_test/captured")))));
        waitUntil([&] { return reply->isFinished(); });
        return parseJson(reply->readAll())["captures"];
    }

    DevServerProcess server;
    QTemporaryDir dir;
    Preferences preferences{dir.filePath("preferences.json")};
    AnalyticsSession session;
};

TEST_F(AnalyticsTest, AnonymousEventsCarryTheBasePropertiesAndAStableId) {
    QCoro::waitFor(Analytics::capture("opened_settings", Json{{"tab", "voice"}, {"platform", "given"}}));
    QCoro::waitFor(Analytics::capture("closed_settings"));
    const Json posts = captured();
    ASSERT_EQ(posts.size(), 2u);
    const Json& first = posts[0];
    EXPECT_EQ(first["api_key"], "phc_test_key");
    EXPECT_EQ(first["event"], "opened_settings");
    const std::string anonymous = first["distinct_id"];
    EXPECT_EQ(anonymous.size(), 32u);
    EXPECT_EQ(QString::fromStdString(anonymous), preferences.getString("analytics_anonymous_id"));
    EXPECT_EQ(first["properties"]["tab"], "voice");
    EXPECT_EQ(first["properties"]["is_guest"], false);
    EXPECT_EQ(first["properties"]["platform"], "linux"); // a base property wins
    EXPECT_EQ(first["properties"]["$lib"], "belmiq-desktop");
    EXPECT_EQ(posts[1]["distinct_id"], anonymous);
}

TEST_F(AnalyticsTest, ASignedInUserIsIdentifiedOnceAndAGuestNever) {
    session = {"u42", false};
    QCoro::waitFor(Analytics::capture("a"));
    QCoro::waitFor(Analytics::capture("b"));
    session = {"g7", true};
    QCoro::waitFor(Analytics::capture("c"));
    const Json posts = captured();
    ASSERT_EQ(posts.size(), 4u);
    EXPECT_EQ(posts[0]["event"], "$identify");
    EXPECT_EQ(posts[0]["distinct_id"], "u42");
    EXPECT_EQ(posts[0]["properties"]["$anon_distinct_id"].get<std::string>().size(), 32u);
    EXPECT_EQ(posts[1]["distinct_id"], "u42");
    EXPECT_EQ(posts[2]["distinct_id"], "u42");
    EXPECT_EQ(posts[3]["event"], "c");
    EXPECT_NE(posts[3]["distinct_id"], "u42");
    EXPECT_EQ(posts[3]["properties"]["is_guest"], true);
    EXPECT_FALSE(Analytics::identifiedId());
}

TEST_F(AnalyticsTest, ExceptionsAreReportedOnceEachAndAtMost25) {
    const QString longText(1500, 'x');
    QCoro::waitFor(Analytics::captureException("StateError", longText, QString(), "platform_dispatcher"));
    QCoro::waitFor(Analytics::captureException("StateError", longText + "tail", QString(), "platform_dispatcher"));
    for (int i = 0; i < 30; ++i)
        QCoro::waitFor(Analytics::captureException("E", QString::number(i), QString(), "m"));
    const Json posts = captured();
    ASSERT_EQ(posts.size(), 25u);
    const Json& first = posts[0]["properties"];
    EXPECT_EQ(first["$exception_message"].get<std::string>().size(), 1000u);
    EXPECT_EQ(first["$exception_list"][0]["mechanism"]["type"], "platform_dispatcher");
    EXPECT_EQ(first["$exception_list"][0]["mechanism"]["handled"], false);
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
