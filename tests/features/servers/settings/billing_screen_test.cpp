/*
 * Runs the Subscription tab inside the real settings dialog against the in-process devserver,
 * covering a hosted server's build, the payment portal, refused links and a server without
 * hosting. openSubscriptionTab builds the dialog and waits for its first load; later steps click
 * widgets by object name and poll until the page has settled. Two clocks matter: the hosting clock
 * moves the build on, and the app's clock fires the page's polls, so a test moves the first before
 * the second to let a poll find something new. Request counts on the devserver tell how many loads
 * took place, and the link launcher records addresses instead of opening a browser.
 */
#include "core/api/api_client.h"
#include "core/constants/app_colors.h"
#include "core/l10n/translations.h"
#include "core/services/core_client.h"
#include "core/services/role_service.h"
#include "core/services/server_service.h"
#include "core/theme/app_theme.h"
#include "core/theme/theme_palette.h"
#include "core/utils/navigator.h"
#include "core/utils/platform/open_link.h"
#include "core/utils/transient_notice.h"
#include "features/servers/providers/server_providers.h"
#include "features/servers/screens/billing_screen.h"
#include "features/servers/screens/hosted_provisioning_screen.h"
#include "features/servers/screens/server_settings_screen.h"
#include "features/servers/widgets/hosted_server_card.h"
#include "tests/features/auth/auth_fixture.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace belmiq;
using belmiq::testing::awaitTask;
using belmiq::testing::waitUntil;

namespace {

// The owner of a hosted server on its settings' Subscription tab, the core server being the
// fixture's devserver, where the server's build runs on the hosting clock.
class BillingScreenTest : public belmiq::testing::SignInTest {
protected:
    void SetUp() override {
        SignInTest::SetUp();
        ownerId = signIn(freshEmail("owner"));
        // Stands in for the browser: it notes each address and reports success, so the page goes
        // on as if the link had opened.
        setExternalLinkLauncher([this](QUrl url) -> QCoro::Task<bool> {
            opened << url.toString();
            co_return true;
        });
        server->advanceHostingClock(0);
        window.resize(1280, 760);
        window.show();
    }
    void TearDown() override {
        // The dialog is a child of window, which lives as long as the fixture. Deleting it here
        // stops its polls and requests before the base class tears down; the QPointer then reads
        // null, and deleting null is fine for tests that opened nothing.
        delete settings;
        // Put back because the tests share one devserver, and a portal address left behind would
        // change what the next test is offered.
        server->sparks().paymentPages = QUrl();
        SignInTest::TearDown();
    }

    // Creates a hosted server of the app's user as the add-server menu does.
    QString createHosted() {
        // Goes through the API rather than writing to the devserver's state, so the hosting record
        // and the build are started as well. The returned id is the devserver's own.
        const Json created =
            awaitTask(requireCoreApi()->post("/servers", Json{{"name", "Gnome Caves"}, {"tier", "free"}}));
        return QString::fromStdString(created["server"]["id"].get<std::string>());
    }
    // The returned page belongs to settings and dies with it. The waits use EXPECT because a
    // function with a return value cannot use ASSERT, so after a failed wait the result may be
    // null.
    BillingScreen* openSubscriptionTab(const QString& serverId) {
        Server owned = Server::fromJson(*server->state().server(serverId));
        // Changes the client's copy alone. It makes the signed-in user the owner in the dialog's
        // eyes, also for a devserver server that someone else owns.
        owned.ownerId = ownerId;
        settings = new ServerSettingsScreen(
            owned, [this] { ++serverChanges; }, &window);
        settings->show();
        settings->selectTab(ServerSettingsTabId::subscription);
        EXPECT_TRUE(waitUntil([&] { return page() != nullptr; }));
        EXPECT_TRUE(waitUntil([&] { return loaded(); }));
        return page();
    }
    // The last load has ended and its page is on screen (a widget laid out shows a turn later).
    bool loaded() const {
        // Both halves are needed: isLoading alone turns false before the new body is visible, and
        // a visible body alone may be the one from before a reload.
        return page() && !page()->isLoading() && (shown("billing_body") || shown("billing_error"));
    }
    BillingScreen* page() const { return settings ? settings->findChild<BillingScreen*>() : nullptr; }
    // Several widgets can carry one name while a page is rebuilt, so the first that is not hidden
    // within the dialog is taken. Null means that nothing by that name is shown, which tests also
    // use to prove a part absent.
    template <typename T = QWidget> T* shown(const char* name) const {
        for (T* widget : settings->findChildren<T*>(QString::fromLatin1(name)))
            if (widget->isVisibleTo(settings))
                return widget;
        return nullptr;
    }
    QString textOf(const char* name) const {
        auto* label = shown<QLabel>(name);
        return label ? label->text() : QString();
    }
    // A button laid out by a rebuild shows a turn later (once the owner joined, the open button),
    // and the user clicks it once it is there.
    void click(const char* name) {
        QAbstractButton* button = nullptr;
        // The assignment inside the condition keeps the button found by the last try. ASSERT
        // leaves just this helper, not the test that called it.
        ASSERT_TRUE(waitUntil([&] { return (button = shown<QAbstractButton>(name)) != nullptr; })) << name;
        QTest::mouseClick(button, Qt::LeftButton);
    }
    // Every load that got the subscription asks for the hosting record next.
    int subscriptionLoads(const QString& serverId) {
        // A request count that grows by one therefore stands for one load that got as far as the
        // hosting record.
        return server->api().requestCount("GET /hosting/status/" + serverId);
    }
    // The notice shown now: the settings dialog has a notice bar of its own.
    static QString noticeText() {
        // Empty both when there is no host and when nothing is showing, so a wait for a text keeps
        // polling instead of failing.
        TransientNoticeHost* host = TransientNoticeHost::instance();
        return host && host->isShowing() ? host->text() : QString();
    }
    // Moves the build by exactly one step of the devserver's hosting clock; the app learns of it
    // at its next poll.
    void step() { server->advanceHostingClock(devserver::HostingState::kStepSeconds); }

    belmiq::devserver::DevServer* server = &coreServer();
    QString ownerId;
    QWidget window;
    QPointer<ServerSettingsScreen> settings;
    QStringList opened;
    int serverChanges = 0;
};

TEST_F(BillingScreenTest, TheCardFollowsTheBuildAndItsProvisioningScreenEndsWithTheServerRunning) {
    const QString id = createHosted();
    BillingScreen* billing = openSubscriptionTab(id);
    ASSERT_TRUE(billing->hosting().has_value());
    EXPECT_EQ(textOf("hosted_state_chip"), l10n::tr("hosted_state_setting_up"));
    // Creating a server on the free tier makes no subscription, so the card has a size but no plan
    // details to add.
    EXPECT_EQ(textOf("hosted_card_plan"), hostingSizeLabel("small")) << "no subscription: the size alone";
    EXPECT_EQ(textOf("hosted_card_address"), server->communityUrl().toString());
    EXPECT_EQ(textOf("hosted_lifecycle_text"), l10n::tr("hosted_life_running"));
    EXPECT_FALSE(shown<QPushButton>("hosted_download_data")->isEnabled()) << "nothing to export while set up";
    EXPECT_EQ(shown("hosted_over_recommendation"), nullptr);
    EXPECT_EQ(shown("billing_not_hosted"), nullptr);
    EXPECT_EQ(serverChanges, 0) << "no subscription before, none now";

    click("hosted_watch_setup");
    HostedProvisioningScreen* provisioning = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (provisioning = settings->findChild<HostedProvisioningScreen*>()); }));
    ASSERT_TRUE(waitUntil([&] { return provisioning->status().has_value(); }));
    // Step 2 being current means one step is complete, which is why the first pass below expects
    // 2.
    EXPECT_TRUE(waitUntil([&] { return shown("provisioning_step_2_current") != nullptr; }));
    // Each poll, 3 s apart, finds the next step of the build.
    for (const int done : {2, 3, 3, 4}) {
        // The build moves before the clock fires the poll; the other way round the poll would read
        // the old step and the count would lag by one.
        step();
        clock.advance(HostedProvisioningScreen::kPollMs);
        ASSERT_TRUE(waitUntil([&] { return completedSteps(*provisioning->status()) == done; })) << done;
    }
    ASSERT_TRUE(waitUntil([&] { return provisioning->isJoined(); })) << "the owner is a member once it runs";
    // A finished build must end the loop, or the screen would go on asking for as long as it stays
    // open.
    EXPECT_FALSE(provisioning->isPolling());
    EXPECT_TRUE(provisioning->status()->isRunning() && provisioning->status()->reachable);
    EXPECT_EQ(server->state().server(id)->value("online", false), true);

    // The screen is removed by this click, so the provisioning pointer must not be used from here
    // on.
    click("hosted_open_server");
    ASSERT_TRUE(waitUntil([&] { return settings->findChild<HostedProvisioningScreen*>() == nullptr; }))
        << "the screen went over the billing page, and pops back to it";
    // The billing page still shows what it loaded before the build ran, so it has to load again to
    // see the running state.
    click("billing_refresh");
    ASSERT_TRUE(waitUntil([&] { return loaded(); }));
    EXPECT_EQ(textOf("hosted_state_chip"), l10n::tr("hosted_state_running"));
    EXPECT_EQ(shown("hosted_progress_panel"), nullptr);
    EXPECT_TRUE(shown<QPushButton>("hosted_download_data")->isEnabled());
}

TEST_F(BillingScreenTest, APaidCheckoutShowsOnTheCardWithinThePollAfterThePortal) {
    // The page opens https addresses only, so the devserver is told to name one. Nothing has to
    // answer there, because the launcher merely records it.
    server->sparks().paymentPages = QUrl(QStringLiteral("https://127.0.0.1:9/"));
    const QString id = createHosted();
    BillingScreen* billing = openSubscriptionTab(id);
    ASSERT_FALSE(billing->subscription().has_value());

    click("billing_manage_subscription");
    ASSERT_TRUE(waitUntil([&] { return opened.size() == 1; }));
    EXPECT_EQ(opened[0], "https://127.0.0.1:9/_billing/portal");
    // Opening the portal starts the loop of reloads that looks for a payment made outside the app.
    EXPECT_TRUE(billing->isAwaitingExternal());

    // The owner pays in the browser: the provider's page is stood in for by the devserver's route.
    awaitTask(requireCoreApi()->createCheckout("yearly", id, "hosting_small"));
    awaitTask(requireCoreApi()->post("/_test/billing/pay", Json::object()));
    // The count is read before the clock moves, so the one load that the next poll makes can be
    // told from earlier ones.
    const int loads = subscriptionLoads(id);
    clock.advance(BillingScreen::kExternalPollMs);
    ASSERT_TRUE(waitUntil([&] { return subscriptionLoads(id) == loads + 1 && loaded(); }));
    ASSERT_TRUE(page()->subscription().has_value());
    EXPECT_EQ(page()->subscription()->tier, "hosting_small");
    // With a subscription the plan line is the size label, a separating dot and further details;
    // without one it was the size label alone.
    EXPECT_TRUE(textOf("hosted_card_plan").startsWith(hostingSizeLabel("small") + QStringLiteral(" · ")))
        << textOf("hosted_card_plan").toStdString();
    // The tier went from none to hosting_small. A change of tier calls the callback, not each
    // load.
    EXPECT_EQ(serverChanges, 1) << "a new subscription tier reloads the server list";

    // The portal opened again starts a fresh loop; the one before ends instead of running beside it.
    click("billing_manage_subscription");
    ASSERT_TRUE(waitUntil([&] { return opened.size() == 2; }));
    const int before = subscriptionLoads(id);
    for (int pass = 1; pass <= 3; ++pass) {
        clock.advance(BillingScreen::kExternalPollMs);
        // The comparison allows for more loads than passes so that a wait never hangs on a
        // surplus; the exact number is checked after the loop.
        ASSERT_TRUE(waitUntil([&] { return subscriptionLoads(id) >= before + pass && loaded(); }));
    }
    // Gives a stray load 200 ms to arrive before the exact count is compared.
    waitUntil([] { return false; }, 200);
    EXPECT_EQ(subscriptionLoads(id), before + 3) << "one load per pass, not one per opening";
    EXPECT_EQ(serverChanges, 1) << "the same tier changes nothing";

    // Coming back to the app loads at once and ends the loop.
    clock.advance(1001); // past the window in which the same read shares the last answer
    const int returning = subscriptionLoads(id);
    // Emits Qt's own signal to imitate the user returning from the browser, without any real
    // change of focus.
    emit qGuiApp->applicationStateChanged(Qt::ApplicationActive);
    ASSERT_TRUE(waitUntil([&] { return subscriptionLoads(id) == returning + 1 && loaded(); }));
    EXPECT_FALSE(page()->isAwaitingExternal());
    // Two full intervals pass, so a loop that was still alive would have had to load at least once
    // more.
    clock.advance(BillingScreen::kExternalPollMs * 2);
    waitUntil([] { return false; }, 200);
    EXPECT_EQ(subscriptionLoads(id), returning + 1) << "the loop ended at its next pass";
}

TEST_F(BillingScreenTest, APortalOrCheckoutOutsideHttpsIsNotOpened) {
    // The devserver names its own http stand-in pages.
    const QString id = createHosted();
    BillingScreen* billing = openSubscriptionTab(id);
    // No https address is set in this test, so the portal address the devserver hands out is
    // refused and the user gets a notice instead.
    click("billing_manage_subscription");
    ASSERT_TRUE(waitUntil([&] { return noticeText() == l10n::tr("billing_portal_failed"); }))
        << noticeText().toStdString();
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_FALSE(billing->isAwaitingExternal());
    const int loads = subscriptionLoads(id);
    // A refused portal must not start the loop: over two intervals the number of loads stays where
    // it was.
    clock.advance(BillingScreen::kExternalPollMs * 2);
    waitUntil([] { return false; }, 200);
    EXPECT_EQ(subscriptionLoads(id), loads) << "nothing to wait for";

    // A suspended server's way back asks for a checkout, which stays closed as well.
    server->account().hosting.servers[id.toStdString()] = {
        {"owner_id", ownerId.toStdString()},
        {"status", {{"status", "suspended"}, {"size", "small"}, {"done", true}}}};
    // The record was changed behind the page's back, so the button to bring the server back
    // appears after a reload.
    click("billing_refresh");
    ASSERT_TRUE(waitUntil([&] { return loaded(); }));
    click("hosted_bring_it_back");
    ASSERT_TRUE(waitUntil([&] { return noticeText() == l10n::tr("hosted_checkout_failed"); }))
        << noticeText().toStdString();
    EXPECT_TRUE(opened.isEmpty());
}

TEST_F(BillingScreenTest, AServerWithoutHostingSaysItHasNoSubscriptionToManage) {
    // The devserver's first server has no hosting record, unlike those made by createHosted.
    const QString id = QString::fromStdString(server->state().servers[0]["id"].get<std::string>());
    BillingScreen* billing = openSubscriptionTab(id);
    EXPECT_FALSE(billing->hosting().has_value());
    EXPECT_EQ(shown("hosted_server_card"), nullptr);
    EXPECT_EQ(textOf("billing_not_hosted"), l10n::tr("billing_not_hosted"));
    EXPECT_TRUE(shown<QAbstractButton>("billing_refresh")->isEnabled());
    // Having no hosting is a valid answer, not a failed load, so there is a refresh button but
    // none to retry.
    EXPECT_EQ(shown("billing_retry"), nullptr);
}

// With BELMIQ_SHOTS_DIR set, pictures of the Subscription tab and its provisioning screen at
// two window widths in both themes.
TEST_F(BillingScreenTest, PicturesOfTheSubscriptionTab) {
    const QString folder = qEnvironmentVariable("BELMIQ_SHOTS_DIR");
    if (folder.isEmpty())
        GTEST_SKIP() << "BELMIQ_SHOTS_DIR is not set";
    const QString id = createHosted();
    // Written straight into the devserver's record so that the card in the picture has a member
    // count to show.
    server->state().server(id)->operator[]("member_count") = 64;
    // Palette and theme are global to the process; they are saved here and restored after the loop
    // so that later tests see the look they started with.
    const ThemePalette previous = AppColors::palette();
    for (const bool light : {false, true})
        for (const int width : {900, 1280}) {
            // The palette is set first because the theme is built from it, and both precede the
            // dialog so that its widgets are created in the new colours.
            AppColors::setPalette(paletteFor(AppThemeType::blue, light));
            applyAppTheme(buildAppTheme(AppColors::palette()));
            window.resize(width, 760);
            openSubscriptionTab(id);
            // A real wait, since the manual clock does not drive layout and painting.
            QTest::qWait(300);
            const QString name =
                QStringLiteral("/billing_%1_%2.png").arg(light ? "light" : "dark").arg(width);
            EXPECT_TRUE(settings->grab().save(folder + name));
            click("hosted_watch_setup");
            QTest::qWait(500);
            // Replacing changes a string in place, so a copy is used and name stays whole for the
            // third picture: billing_dark_900.png becomes provisioning_dark_900.png, then
            // billing_not_hosted_dark_900.png.
            EXPECT_TRUE(settings->grab().save(folder + QString(name).replace("billing", "provisioning")));
            // Each dialog goes before the next one opens, otherwise two would lie over each other
            // in the same window and the first would keep polling.
            delete settings;
            openSubscriptionTab(QString::fromStdString(server->state().servers[0]["id"].get<std::string>()));
            QTest::qWait(300);
            EXPECT_TRUE(
                settings->grab().save(folder + QString(name).replace("billing", "billing_not_hosted")));
            delete settings;
        }
    AppColors::setPalette(previous);
    applyAppTheme(buildAppTheme(previous));
}

TEST(HostedServerCardTexts, BytesStopAtMegabytes) {
    EXPECT_EQ(HostedServerCard::formatBytes(1023), "1023 B");
    // Kilobytes are rounded to whole numbers: 1536 / 1024 = 1.5, shown as 2. Megabytes keep one
    // decimal, so 1572864 / 1048576 gives 1.5.
    EXPECT_EQ(HostedServerCard::formatBytes(1536), "2 KB");
    EXPECT_EQ(HostedServerCard::formatBytes(1572864), "1.5 MB");
    // There is no larger unit than the megabyte, so 3 * 1024 MB is written out as 3072.0. The LL
    // suffix matters: 3221225472 does not fit a 32-bit int.
    EXPECT_EQ(HostedServerCard::formatBytes(3LL * 1024 * 1024 * 1024), "3072.0 MB");
}

} // namespace
