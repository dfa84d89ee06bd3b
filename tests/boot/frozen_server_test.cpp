#include "boot/app_boot.h"
#include "boot/boot_trace.h"
#include "core/api/api_config.h"
#include "core/api/ws_client.h"
#include "core/config/app_mode_controller.h"
#include "core/utils/clock.h"
#include "core/utils/pending_network_work.h"
#include "core/utils/preferences.h"
#include "engine/app_host.h"
#include "features/chat/widgets/chat_view.h"
#include "features/home/screens/home_screen.h"
#include "features/home/widgets/centre/centre_pane.h"
#include "features/home/widgets/centre/centre_switcher.h"
#include "tests/support/dev_server_process.h"
#include "tests/support/saved_session.h"
#include "tests/support/sealed_environment.h"
#include "tests/support/wait.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <algorithm>
#include <gtest/gtest.h>

using namespace belmiq;
using belmiq::testing::waitUntil;

namespace {

// The signed-in app booted against a devserver of its own process, which the case can stop
// where it stands: its sockets stay open and nothing answers. The app's clock is the test's, so
// the pings' times are exact.
class FrozenServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        Clock::setInstance(&clock);
        ASSERT_TRUE(server.start()) << server.output().toStdString();
        belmiq::testing::SealedEnvironment::pointTheAppAt(server.url());
        preferences = std::make_unique<Preferences>(dir.filePath("preferences.json"));
        Preferences::setInstance(preferences.get());
        BootTrace::instance().reset();
    }
    void TearDown() override {
        server.thaw();
        waitUntil([] { return PendingNetworkWork::count() == 0; });
        AppModeController::exitToCore();
        AppModeController::notifySwitched();
        Preferences::setInstance(nullptr);
        Clock::setInstance(nullptr);
    }

    // Booted as the runner boots it: the window shows with the app's first view.
    void boot() {
        QObject::connect(
            &host, &engine::AppHost::rootViewChanged, &host, [this] { host.show(); },
            Qt::SingleShotConnection);
        host.resize(1280, 800);
        appMain({}, &host);
    }
    ChatView* shownChat() const {
        const auto* centre = host.rootView() ? host.rootView()->findChild<CentrePane*>() : nullptr;
        ChatView* chat = centre ? centre->chatView() : nullptr;
        return chat && chat->isVisible() ? chat : nullptr;
    }
    bool offlinePaneShown() const {
        const auto panes = host.rootView()->findChildren<QWidget*>(QStringLiteral("server_offline_pane"));
        return std::any_of(panes.begin(), panes.end(), [](QWidget* pane) { return pane->isVisible(); });
    }
    // The selected server's socket replaces the boot's one, so it is looked up every time.
    static bool communityConnected() {
        const WsClient* community = ApiConfig::instance().communityWs();
        return community && community->state() == WsConnectionState::connected;
    }

    ManualClock clock{QDateTime::currentDateTimeUtc()}; // the devserver stamps tokens with real time
    belmiq::testing::DevServerProcess server{{QStringLiteral("--demo-community")}};
    QTemporaryDir dir;
    std::unique_ptr<Preferences> preferences;
    engine::AppHost host;
};

} // namespace

TEST_F(FrozenServerTest, AServerThatStopsAnsweringShowsOfflineUntilItAnswersAgain) {
    ASSERT_FALSE(belmiq::testing::saveSignedInSession(server.url()).isEmpty());
    // The demo community was open when the app last closed.
    preferences->setString(QStringLiteral("selectedServerId"), QStringLiteral("s1"));
    boot();
    ASSERT_TRUE(waitUntil(communityConnected));
    ASSERT_TRUE(waitUntil([&] { return shownChat() != nullptr; })) << "the demo community's channel";
    ASSERT_TRUE(waitUntil([&] { return PendingNetworkWork::count() == 0; }));
    EXPECT_FALSE(offlinePaneShown());

    // A ping goes out 10 s after the connection opened and gets 5 s to be answered, counted
    // from when the event loop could send it.
    server.freeze();
    clock.advance(10000);
    QCoreApplication::processEvents();
    clock.advance(4999);
    EXPECT_FALSE(offlinePaneShown()) << "a ping is still within its answer time";
    clock.advance(1);
    EXPECT_TRUE(waitUntil([&] { return offlinePaneShown(); }))
        << "shown once the ping went unanswered, not only after a reconnect's handshake gave up";
    EXPECT_EQ(shownChat(), nullptr);

    server.thaw();
    clock.advance(1000); // the first reconnect
    EXPECT_TRUE(waitUntil(communityConnected));
    EXPECT_TRUE(waitUntil([&] { return shownChat() != nullptr; })) << "the channel again";
    // The offline pane fades out on the app's clock, whose animation frames stop at the last one due.
    clock.advance(2 * CentreSwitcher::kTransitionMs);
    EXPECT_TRUE(waitUntil([&] { return !offlinePaneShown(); }));
}
