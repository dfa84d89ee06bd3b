#include "boot/error_hooks.h"
#include "boot/visible_error_widget.h"
#include "core/analytics/analytics.h"
#include "core/analytics/crash_reporter.h"
#include "core/analytics/error_description.h"
#include "core/api/api_exception.h"
#include "core/config/app_mode_controller.h"
#include "core/config/env.h"
#include "core/utils/debug_print.h"
#include "core/utils/preferences.h"
#include "core/utils/spawn.h"
#include "tests/support/wait.h"
#include "tools/devserver/dev_server.h"

#include <gtest/gtest.h>

#include <QCoro/QCoroTask>
#include <QTemporaryDir>

#include <memory>
#include <stdexcept>

using namespace belmiq;
using belmiq::testing::waitUntil;

namespace {

QCoro::Task<> failingLoad() {
    throw NetworkException("socket gone");
    co_return;
}

QWidget* failingBuild() {
    throw std::runtime_error("layout broke");
}

// Reports go to the devserver's capture route. Each test starts from handlers of its own
// that record what reaches them.
class ErrorHooksTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.listen());
        Preferences::setInstance(&preferences);
        Env::instance().loadFromText("CORE_SERVER_URL=https://core.belmiq.app\nPOSTHOG_API_KEY=phc_test_key\n"
                                     "POSTHOG_HOST=" + server.url().toString() + "\n");
        Analytics::resetForTests();
        setViewErrorHandler([this](std::exception_ptr error) { earlierViewErrors << ErrorDescription::of(error).message; });
        setUncaughtErrorHandler([this](std::exception_ptr error) {
            earlierUncaught << ErrorDescription::of(error).message;
            return earlierAnswer;
        });
    }
    void TearDown() override {
        // No report may still be on its way when the server goes.
        AppModeController::exitToCore();
        sendLastReport();
        setViewErrorHandler(presentViewError);
        setUncaughtErrorHandler(nullptr);
        Analytics::resetForTests();
        Env::instance().clear();
        Preferences::setInstance(nullptr);
    }

    // Sends a report and waits for the server's answer to it.
    static void sendLastReport() {
        QCoro::waitFor(Analytics::captureException("Marker", "sent last", "", "marker"));
    }

    void raiseBoth() {
        std::unique_ptr<QWidget> box(buildViewOrError(failingBuild));
        ASSERT_NE(qobject_cast<VisibleErrorWidget*>(box.get()), nullptr);
        spawn(failingLoad(), nullptr, QStringLiteral("loading the list"));
    }
    // The mechanism and message of each reported exception, in order.
    QStringList reports() {
        QStringList found;
        for (const Json& capture : server.state().analyticsCaptures) {
            const Json& exception = capture["properties"]["$exception_list"][0];
            found << jsonToQString(exception["mechanism"]["type"]) + ": " + jsonToQString(exception["value"]);
        }
        return found;
    }

    devserver::DevServer server;
    QTemporaryDir dir;
    Preferences preferences{dir.filePath("preferences.json")};
    QStringList earlierViewErrors;
    QStringList earlierUncaught;
    bool earlierAnswer = true;
};

TEST_F(ErrorHooksTest, InCoreModeBothKindsAreReportedAndHandedToTheEarlierHandlers) {
    installErrorHooks();
    installErrorHooks(); // once is enough: no second report
    DebugPrintCapture debug;
    raiseBoth();
    ASSERT_TRUE(waitUntil([&] { return reports().size() == 2; }));
    EXPECT_EQ(reports(), (QStringList{"view_build: layout broke", "platform_dispatcher: NetworkException(socket gone)"}));
    EXPECT_EQ(earlierViewErrors, QStringList{"layout broke"});
    EXPECT_EQ(earlierUncaught, QStringList{"NetworkException(socket gone)"});
    EXPECT_TRUE(debug.contains("Error building a view: layout broke"));
    EXPECT_FALSE(debug.contains("Error loading the list")) << "the earlier handler said it dealt with the error";
}

// Reports go to the devserver's ingest route as well; the client is left without a DSN after.
TEST_F(ErrorHooksTest, BothKindsReachTheCrashReporterAsUnhandled) {
    QUrl dsn = server.url();
    dsn.setUserName("0123456789abcdef0123456789abcdef");
    dsn.setPath("/7");
    std::function<QCoro::Task<>()> noApp = []() -> QCoro::Task<> { co_return; };
    QCoro::waitFor(CrashReporter::init(CrashReportOptions{dsn.toString()}, noApp));
    installErrorHooks();
    raiseBoth();
    const bool reported = waitUntil([&] { return server.state().crashEnvelopes.size() == 2; });
    QCoro::waitFor(CrashReporter::init(CrashReportOptions{}, noApp));
    ASSERT_TRUE(reported);
    QStringList mechanisms;
    for (const Json& envelope : server.state().crashEnvelopes) {
        const QList<QByteArray> lines = QByteArray::fromStdString(envelope["envelope"]).split('\n');
        ASSERT_GE(lines.size(), 3);
        const Json entry = parseJson(lines[2])["exception"]["values"][0];
        EXPECT_EQ(entry["mechanism"]["handled"], false);
        mechanisms << jsonToQString(entry["mechanism"]["type"]) + ": " + jsonToQString(entry["value"]);
    }
    mechanisms.sort();
    EXPECT_EQ(mechanisms, (QStringList{"platform_dispatcher: NetworkException(socket gone)", "view_build: layout broke"}));
}

TEST_F(ErrorHooksTest, TheEarlierHandlersAnswerStandsAndWithoutOneTheErrorIsLogged) {
    earlierAnswer = false;
    installErrorHooks();
    DebugPrintCapture debug;
    spawn(failingLoad(), nullptr, QStringLiteral("loading the list"));
    EXPECT_TRUE(debug.contains("Error loading the list: NetworkException(socket gone)"));

    setUncaughtErrorHandler(nullptr);
    installErrorHooks();
    debug.clear();
    spawn(failingLoad(), nullptr, QStringLiteral("loading the page"));
    EXPECT_TRUE(debug.contains("Error loading the page: NetworkException(socket gone)"));
    EXPECT_EQ(earlierUncaught.size(), 1);
}

TEST_F(ErrorHooksTest, InSelfHostedModeNothingIsHooked) {
    AppModeController::enterRivovur();
    installErrorHooks();
    AppModeController::exitToCore(); // analytics would report now, were the hooks installed
    DebugPrintCapture debug;
    raiseBoth();
    QCoreApplication::processEvents();
    EXPECT_EQ(earlierViewErrors, QStringList{"layout broke"});
    EXPECT_EQ(earlierUncaught, QStringList{"NetworkException(socket gone)"});
    EXPECT_FALSE(debug.contains("Error building a view"));
    // The devserver answers in order: once a report sent after the errors is answered, theirs
    // would be in.
    sendLastReport();
    EXPECT_EQ(reports(), QStringList{"marker: sent last"});
}

} // namespace
