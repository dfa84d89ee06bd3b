#include "core/services/pending_join.h"
#include "core/utils/platform/deep_link_handler.h"
#include "engine/app_host.h"
#include "features/home/models/home_state.h"
#include "features/home/screens/home_screen.h"
#include "features/servers/screens/join_preview_screen.h"
#include "runner/app_library.h"
#include "runner/link_forwarder.h"
#include "runner/single_instance.h"
#include "tests/support/saved_session.h"
#include "tests/support/sealed_environment.h"
#include "tests/support/wait.h"
#include "tools/devserver/dev_server.h"

#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace belmiq;
using belmiq::testing::waitUntil;

namespace {

// This process is the running app (the loaded app library behind the runner's single-instance
// lock and link forwarding); a second, real runner is launched with a join link.
TEST(JoinLinkHandoverTest, e2eALinkOpenedByASecondInstanceIsShownAndJoinedByTheFirst) {
    devserver::DevServer server;
    ASSERT_TRUE(server.listen());
    server.state().servers.push_back({{"id", "cave-1"},
                                      {"name", "The Cave"},
                                      {"slug", "cave"},
                                      {"api_url", server.url().toString().toStdString()},
                                      {"is_public", true},
                                      {"member_count", 4}});
    belmiq::testing::SealedEnvironment::pointTheAppAt(server.url());
    const QString userId = belmiq::testing::saveSignedInSession(server);

    QTemporaryDir runtime;
    QTemporaryDir appData;
    runner::SingleInstance first(runtime.path());
    ASSERT_TRUE(first.claim());
    ASSERT_TRUE(first.listen());
    runner::LinkForwarder links(QString::fromLatin1(DeepLinkHandler::kDeepLinkChannel));
    QObject::connect(&first, &runner::SingleInstance::activationRequested,
                     [&links](const QStringList& handedOver) { links.forward(handedOver); });

    runner::AppLibrary library(QStringLiteral(BELMIQ_BIN_DIR));
    ASSERT_TRUE(library.load()) << library.errorString().toStdString();
    engine::AppHost host;
    host.resize(1280, 720);
    host.show();
    ASSERT_TRUE(library.start({QStringLiteral("--autostart")}, &host));
    ASSERT_TRUE(waitUntil([&] { return host.findChild<HomeScreen*>() != nullptr; }, 15000));

    QProcess later;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    environment.insert(QStringLiteral("LOCALAPPDATA"), appData.path());
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    later.setProcessEnvironment(environment);
    later.start(QStringLiteral(BELMIQ_BIN_DIR "/belmiq"), {QStringLiteral("belmiq://j/cave")});
    ASSERT_TRUE(later.waitForStarted(5000));
    ASSERT_TRUE(waitUntil([&] { return later.state() == QProcess::NotRunning; }, 20000));
    EXPECT_EQ(later.exitCode(), 0) << "the later launch handed the link over and ended";

    JoinPreviewScreen* preview = nullptr;
    ASSERT_TRUE(waitUntil(
        [&] {
            preview = host.findChild<JoinPreviewScreen*>();
            return preview && !preview->isLoading();
        },
        15000));
    EXPECT_EQ(preview->slug(), "cave");
    auto* join = preview->findChild<QPushButton*>(QStringLiteral("join_main_button"));
    ASSERT_TRUE(join && join->isEnabled());
    QTest::mouseClick(join, Qt::LeftButton);

    ASSERT_TRUE(waitUntil(
        [&] {
            for (HomeScreen* home : host.findChildren<HomeScreen*>())
                if (home->state().selectedServerId() == QStringLiteral("cave-1"))
                    return true;
            return false;
        },
        15000))
        << "the fresh home opened the joined server";
    bool listed = false;
    for (const Json& entry : server.state().serverLists[userId.toStdString()])
        listed = listed || entry.value("server_id", "") == "cave-1";
    EXPECT_TRUE(listed);
    EXPECT_FALSE(PendingJoin::slug());
    waitUntil([] { return false; }, 300);
}

} // namespace
