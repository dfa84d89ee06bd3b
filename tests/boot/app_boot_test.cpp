#include "boot/app_boot.h"
#include "boot/boot_log.h"
#include "boot/boot_trace.h"
#include "boot/my_app.h"
#include "core/api/api_config.h"
#include "core/api/token_manager.h"
#include "core/api/ws_client.h"
#include "core/config/app_mode_controller.h"
#include "core/utils/navigator.h"
#include "core/utils/pending_network_work.h"
#include "core/utils/platform/deep_link_handler.h"
#include "core/utils/preferences.h"
#include "core/utils/secure_storage.h"
#include "core/utils/transient_notice.h"
#include "features/auth/screens/auth_gate.h"
#include "engine/plugin_registrar.h"
#include "features/rivovur/screens/rivovur_gate.h"
#include "features/servers/screens/join_preview_screen.h"
#include "tests/support/saved_session.h"
#include "tests/support/sealed_environment.h"
#include "tests/support/wait.h"
#include "tools/devserver/dev_server.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QTemporaryDir>

#include <utility>

using namespace belmiq;
using belmiq::testing::SealedEnvironment;
using belmiq::testing::waitUntil;

namespace {

// Each boot runs in a process of its own, against a devserver the environment file's addresses
// are pointed at.
class AppBootTest : public ::testing::Test {
protected:
    // The app boots once per process: its clients and the services made over them are made once.
    // The first case of a process boots in it; any later one (the executable run whole) runs
    // again in a process of its own and takes that process's outcome. True when it ran there.
    static bool ranInAProcessOfItsOwn() {
        static bool booted = false;
        if (!std::exchange(booted, true))
            return false;
        const ::testing::TestInfo* current = ::testing::UnitTest::GetInstance()->current_test_info();
        QProcess own;
        own.setProcessChannelMode(QProcess::MergedChannels);
        own.start(QCoreApplication::applicationFilePath(),
                  {QStringLiteral("--gtest_filter=%1.%2").arg(current->test_suite_name(), current->name())});
        const bool finished = own.waitForFinished(kOwnProcessMs);
        const QString output = QString::fromLocal8Bit(own.readAll());
        EXPECT_TRUE(finished && own.exitStatus() == QProcess::NormalExit && own.exitCode() == 0)
            << "the case failed in a process of its own:\n" << output.toStdString();
        return true;
    }
    static constexpr int kOwnProcessMs = 110000; // inside the two minutes a case has

    void SetUp() override {
        ASSERT_TRUE(server.listen());
        SealedEnvironment::pointTheAppAt(server.url());
        preferences = std::make_unique<Preferences>(dir.filePath("preferences.json"));
        Preferences::setInstance(preferences.get());
        BootTrace::instance().reset();
    }
    void TearDown() override {
        // The boot's own requests (the e-mail check among them) end while the server still
        // answers: one still out when the server goes never finishes.
        waitUntil([] { return PendingNetworkWork::count() == 0; });
        AppModeController::exitToCore();
        AppModeController::notifySwitched();
        Preferences::setInstance(nullptr);
    }

    MyApp* boot(const QStringList& arguments) {
        appMain(arguments, &host);
        waitUntil([&] { return qobject_cast<MyApp*>(host.rootView()) != nullptr; }, 5000);
        return qobject_cast<MyApp*>(host.rootView());
    }

    QStringList logTexts() const {
        QFile file(bootLogPath().value_or(QString()));
        file.open(QIODevice::ReadOnly);
        QStringList texts;
        for (const QByteArray& line : file.readAll().split('\n'))
            if (!line.isEmpty())
                texts << QString::fromUtf8(line.mid(22).chopped(1)); // after time and 10 spaces, before CR
        return texts;
    }

    static QStringList stepNames(const QStringList& texts) {
        QStringList names;
        for (const QString& text : texts)
            if (text.endsWith("ms)"))
                names << text.section(' ', 1).section(" (+", 0, 0);
        return names;
    }

    devserver::DevServer server;
    QTemporaryDir dir;
    std::unique_ptr<Preferences> preferences;
    engine::AppHost host;
};

TEST_F(AppBootTest, CoreBootRunsItsStepsInOrderAndShowsTheSignInGate) {
    if (ranInAProcessOfItsOwn())
        return;
    MyApp* app = boot({"--autostart", "--after-update"});
    ASSERT_NE(app, nullptr);
    EXPECT_NE(qobject_cast<AuthGate*>(app->gate()->current()), nullptr);
    EXPECT_TRUE(BootTrace::instance().hasFirstFrame());
    EXPECT_TRUE(launchedFromAutostart());
    EXPECT_TRUE(host.windowState() & Qt::WindowMaximized);
    // The screens' short notices have somewhere to show.
    ASSERT_TRUE(showTransientNotice("Link copied"));
    EXPECT_EQ(TransientNoticeHost::instance()->window(), app->window());
    EXPECT_TRUE(TransientNoticeHost::instance()->isVisibleTo(app)) << "shown once the window is";

    const QStringList texts = logTexts();
    EXPECT_TRUE(texts.contains("[boot] args --autostart --after-update -> starting hidden in the tray"));
    const QStringList steps = stepNames(texts);
    ASSERT_FALSE(steps.isEmpty());
    EXPECT_EQ(steps.first(), "preferences");
    EXPECT_EQ(steps.last(), "first frame");
    const QStringList order = {"preferences", "app mode", "sentry", "env", "date formats", "language and theme",
                               "api clients", "deep link", "share intake", "window manager",
                               "window ready to show", "autostart", "first frame"};
    qsizetype at = -1;
    for (const QString& step : order) {
        const qsizetype next = steps.indexOf(step, at + 1);
        EXPECT_GT(next, at) << step.toStdString() << " out of order in " << steps.join(", ").toStdString();
        at = std::max(at, next);
    }
}

TEST_F(AppBootTest, ASavedSessionIsRestoredAndTheSocketsConnect) {
    if (ranInAProcessOfItsOwn())
        return;
    const QString userId = belmiq::testing::saveSignedInSession(server);
    ASSERT_FALSE(userId.isEmpty());
    ASSERT_NE(boot({}), nullptr);
    EXPECT_TRUE(TokenManager::instance().hasAccessToken());
    EXPECT_EQ(TokenManager::instance().currentUserId(), userId);
    WsClient* core = ApiConfig::instance().coreWs();
    ASSERT_NE(core, nullptr);
    ASSERT_TRUE(waitUntil([&] { return core->state() == WsConnectionState::connected; }));
    ASSERT_TRUE(waitUntil([&] { return server.events().authenticatedCount() >= 1; }))
        << "the socket passed its auth frame with the restored token";
}

TEST_F(AppBootTest, AJoinLinkThatArrivesWhileSignedInRestartsThePagesAtItsPreview) {
    if (ranInAProcessOfItsOwn())
        return;
    ASSERT_FALSE(belmiq::testing::saveSignedInSession(server).isEmpty());
    std::optional<engine::EventSink> links;
    engine::PluginRegistrar::instance().setStreamHandler(
        DeepLinkHandler::kDeepLinkChannel, {[&](const QVariant&, engine::EventSink sink) { links = sink; }, {}});
    MyApp* app = boot({});
    ASSERT_NE(app, nullptr);
    ASSERT_TRUE(waitUntil([&] { return links.has_value(); }));
    EXPECT_EQ(&app->pages(), Navigator::root());

    links->success(QString("belmiq://join/cave"));
    EXPECT_TRUE(waitUntil([&] { return app->findChild<JoinPreviewScreen*>() != nullptr; }));
    EXPECT_EQ(app->pages().depth(), 1);
    engine::PluginRegistrar::instance().removeChannel(DeepLinkHandler::kDeepLinkChannel);
}

TEST_F(AppBootTest, WithoutArgumentsTheLogLineHasTwoSpacesBeforeTheArrow) {
    if (ranInAProcessOfItsOwn())
        return;
    boot({});
    EXPECT_TRUE(logTexts().contains("[boot] args  -> starting with the window shown"));
    EXPECT_FALSE(launchedFromAutostart());
}

TEST_F(AppBootTest, SelfHostedModeSkipsTheCrashReporterAndShowsItsGate) {
    if (ranInAProcessOfItsOwn())
        return;
    preferences->setString("app_mode", "rivovur");
    MyApp* app = boot({});
    ASSERT_NE(app, nullptr);
    EXPECT_NE(qobject_cast<RivovurGate*>(app->gate()->current()), nullptr);
    EXPECT_FALSE(stepNames(logTexts()).contains("sentry"));
}

TEST_F(AppBootTest, HoldingScreenShowsOnceAndNotAfterTheFirstFrame) {
    if (ranInAProcessOfItsOwn())
        return;
    showBootHoldingScreen(&host, "window manager");
    QWidget* shown = host.rootView();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->findChild<QLabel*>("boot_holding_step")->text(), "waiting on: window manager");
    showBootHoldingScreen(&host, "autostart");
    EXPECT_EQ(host.rootView(), shown);
}

} // namespace
