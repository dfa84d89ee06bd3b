#include "core/api/api_config.h"
#include "core/api/token_manager.h"
#include "core/api/ws_client.h"
#include "core/utils/pending_network_work.h"
#include "runner/app_library.h"
#include "tests/support/built_files.h"
#include "tests/support/saved_session.h"
#include "tests/support/sealed_environment.h"
#include "tests/support/wait.h"
#include "tools/devserver/dev_server.h"

#include <gtest/gtest.h>

using namespace belmiq;
using belmiq::testing::waitUntil;

TEST(AppLibrary, TheLoadedAppBootsIntoTheSavedSessionAndConnects) {
    devserver::DevServer server;
    ASSERT_TRUE(server.listen());
    belmiq::testing::SealedEnvironment::pointTheAppAt(server.url());
    const QString userId = belmiq::testing::saveSignedInSession(server);

    runner::AppLibrary library(belmiq::testing::builtFile());
    ASSERT_TRUE(library.load()) << library.errorString().toStdString();
    engine::AppHost host;
    ASSERT_TRUE(library.start({QStringLiteral("--autostart")}, &host));
    // The boot waits for secure storage before the root view.
    ASSERT_TRUE(waitUntil([&] { return host.rootView() != nullptr; }));
    EXPECT_EQ(host.rootView()->parentWidget(), &host);
    EXPECT_EQ(TokenManager::instance().currentUserId(), userId);
    ASSERT_TRUE(waitUntil([&] { return server.events().authenticatedCount() >= 1; }))
        << "the restored session's socket passed its auth frame";
    // Connected, or again so after a reconnect: a starved event loop misses the keep-alive ping.
    EXPECT_TRUE(waitUntil([] { return ApiConfig::instance().coreWs()->state() == WsConnectionState::connected; }));
    // The boot's own requests (the e-mail check among them) end while the server still answers:
    // one still out when the test ends never finishes.
    EXPECT_TRUE(waitUntil([] { return PendingNetworkWork::count() == 0; }));
}

TEST(AppLibrary, MissingLibraryReportsAnErrorInsteadOfStarting) {
    runner::AppLibrary library(QStringLiteral("/nonexistent-folder"));
    EXPECT_FALSE(library.load());
    EXPECT_FALSE(library.errorString().isEmpty());
    engine::AppHost host;
    EXPECT_FALSE(library.start({}, &host));
}
