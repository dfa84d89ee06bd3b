/*
 * Boots the whole app inside the test process and checks what a user and the boot log would see.
 * The fixture starts a devserver, points the app at it and puts fresh preferences in place; a test
 * then prepares its session, mode or channel handler and calls boot(), which runs appMain and
 * waits for the root view. What is prepared has to come before boot(), since the boot reads it.
 * Most later checks wait with waitUntil, as views, sockets and replies arrive through the event
 * loop.
 */
#include "boot/app_boot.h"
#include "boot/boot_log.h"
#include "boot/boot_trace.h"
#include "boot/my_app.h"
#include "core/api/api_config.h"
#include "core/api/token_manager.h"
#include "core/api/ws_client.h"
#include "core/config/app_mode_controller.h"
#include "core/l10n/translations.h"
#include "core/testing/semantic_ids.h"
#include "core/theme/app_theme.h"
#include "core/theme/theme_palette.h"
#include "core/utils/navigator.h"
#include "core/utils/pending_network_work.h"
#include "core/utils/platform/deep_link_handler.h"
#include "core/utils/preferences.h"
#include "core/utils/secure_storage.h"
#include "core/utils/transient_notice.h"
#include "engine/plugin_registrar.h"
#include "features/auth/screens/auth_gate.h"
#include "features/auth/screens/login_screen.h"
#include "features/rivovur/screens/rivovur_gate.h"
#include "features/servers/screens/join_preview_screen.h"
#include "tests/support/saved_session.h"
#include "tests/support/sealed_environment.h"
#include "tests/support/wait.h"
#include "tools/devserver/dev_server.h"

#include <QApplication>
#include <QFile>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace belmiq;
using belmiq::testing::SealedEnvironment;
using belmiq::testing::waitUntil;

namespace {

// The style changes each object of the app receives, from its construction on.
class StyleChanges : public QObject {
public:
    // A filter on the application sees events before their receivers do. It needs qApp to exist,
    // and counts nothing that was sent before it was installed.
    StyleChanges() { qApp->installEventFilter(this); }
    ~StyleChanges() override { qApp->removeEventFilter(this); }
    // Gives 0 for an object that had no style change.
    int of(const QObject* object) const { return _counts.value(object); }

protected:
    // Returns false so that each event still reaches its receiver; counting must not alter the
    // styling it measures.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::StyleChange)
            ++_counts[watched];
        return false;
    }

private:
    QHash<const QObject*, int> _counts;
};

// Neither the widget nor any it lies in has a sheet of its own, which restyles it on its own terms.
bool takesOnlyTheAppSheet(const QWidget* widget) {
    // Starts at the widget itself and climbs to its window, since a sheet set on a parent also
    // applies to its children.
    for (const QWidget* at = widget; at; at = at->parentWidget())
        if (!at->styleSheet().isEmpty())
            return false;
    return true;
}

// Each boot runs in a process of its own (ctest), against a devserver the environment file's
// addresses are pointed at.
class AppBootTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The server listens first because the next line hands its address to the app.
        ASSERT_TRUE(server.listen());
        SealedEnvironment::pointTheAppAt(server.url());
        // The file lies in a temporary folder, so a test starts without stored preferences unless
        // it sets some itself.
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
        // The preferences object is destroyed with the fixture after this, so the global pointer
        // has to be cleared first.
        Preferences::setInstance(nullptr);
    }

    MyApp* boot(const QStringList& arguments) {
        appMain(arguments, &host);
        // Waits until the root view is a MyApp, for up to 5 seconds. If none arrives the cast
        // gives null, which is why the tests check the result before using it.
        waitUntil([&] { return qobject_cast<MyApp*>(host.rootView()) != nullptr; }, 5000);
        return qobject_cast<MyApp*>(host.rootView());
    }

    QStringList logTexts() const {
        // Without a log path the open fails and the list comes back empty, so a test that looks
        // for a line fails on that line.
        QFile file(bootLogPath().value_or(QString()));
        file.open(QIODevice::ReadOnly);
        QStringList texts;
        for (const QByteArray& line : file.readAll().split('\n'))
            if (!line.isEmpty())
                texts << QString::fromUtf8(line.mid(22).chopped(1)); // after time and 10 spaces, before CR
        return texts;
    }

    // Picks the timed lines, which end in "ms)", and strips them to the step's name: "[boot]
    // window ready to show (+12 ms)" loses its first word and then everything from " (+", leaving
    // "window ready to show". Names may contain spaces.
    static QStringList stepNames(const QStringList& texts) {
        QStringList names;
        for (const QString& text : texts)
            if (text.endsWith("ms)"))
                names << text.section(' ', 1).section(" (+", 0, 0);
        return names;
    }

    // Members are destroyed in reverse order, so the host and its views go first and the server
    // last.
    devserver::DevServer server;
    QTemporaryDir dir;
    std::unique_ptr<Preferences> preferences;
    engine::AppHost host;
};

TEST_F(AppBootTest, CoreBootRunsItsStepsInOrderAndShowsTheSignInGate) {
    MyApp* app = boot({"--autostart", "--after-update"});
    ASSERT_NE(app, nullptr);
    EXPECT_NE(qobject_cast<AuthGate*>(app->gate()->current()), nullptr);
    EXPECT_TRUE(BootTrace::instance().hasFirstFrame());
    EXPECT_TRUE(launchedFromAutostart());
    EXPECT_TRUE(host.windowState() & Qt::WindowMaximized);
    EXPECT_FALSE(qApp->styleSheet().isEmpty()) << "the theme's sheet goes in with the first view";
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
    // Each search starts after the last step found, so further steps may lie between the listed
    // ones. A missing step gives -1 and fails its check, but std::max keeps the position, so the
    // steps after it are still checked from the right place.
    qsizetype at = -1;
    for (const QString& step : order) {
        const qsizetype next = steps.indexOf(step, at + 1);
        EXPECT_GT(next, at) << step.toStdString() << " out of order in " << steps.join(", ").toStdString();
        at = std::max(at, next);
    }
}

TEST_F(AppBootTest, ASavedSessionIsRestoredAndTheSocketsConnect) {
    const QString userId = belmiq::testing::saveSignedInSession(server);
    ASSERT_FALSE(userId.isEmpty());
    ASSERT_NE(boot({}), nullptr);
    EXPECT_TRUE(TokenManager::instance().hasAccessToken());
    EXPECT_EQ(TokenManager::instance().currentUserId(), userId);
    WsClient* core = ApiConfig::instance().coreWs();
    ASSERT_NE(core, nullptr);
    // The client's state alone does not prove that the token was accepted, so the server's own
    // count of authenticated sockets is awaited next.
    ASSERT_TRUE(waitUntil([&] { return core->state() == WsConnectionState::connected; }));
    ASSERT_TRUE(waitUntil([&] { return server.events().authenticatedCount() >= 1; }))
        << "the socket passed its auth frame with the restored token";
}

// Taking the theme's sheet is the costliest part of putting up the first view, whose widgets are
// many: each takes it once, as it goes in, not again as the view is placed in its window.
TEST_F(AppBootTest, EveryWidgetOfTheFirstViewTakesTheThemesSheetOnce) {
    ASSERT_FALSE(belmiq::testing::saveSignedInSession(server).isEmpty());
    // Has to exist before boot(), or the changes during the construction of the widgets would be
    // missed.
    StyleChanges changes;
    // Read on the turn of the event loop after the boot hands the view over, before what the
    // server sends reshapes it.
    QStringList restyled;
    // Counts the widgets compared. It also shows that the queued check has run: without it, an
    // empty `restyled` could mean that nothing was looked at.
    int read = 0;
    QObject::connect(
        &host, &engine::AppHost::rootViewChanged, &host,
        [&] {
            QMetaObject::invokeMethod(
                &host,
                [&] {
                    QList<QWidget*> widgets = host.rootView()->findChildren<QWidget*>();
                    // findChildren leaves out the object it is called on, so the root view is
                    // added by hand.
                    widgets.prepend(host.rootView());
                    for (const QWidget* widget : widgets) {
                        if (!takesOnlyTheAppSheet(widget))
                            continue;
                        ++read;
                        // Exactly one is expected: 0 means the widget never took the sheet, 2 or
                        // more that it was styled again.
                        if (changes.of(widget) != 1)
                            restyled << QStringLiteral("%1 \"%2\" %3 times")
                                            .arg(widget->metaObject()->className(), widget->objectName())
                                            .arg(changes.of(widget));
                    }
                },
                Qt::QueuedConnection);
        },
        Qt::SingleShotConnection);
    ASSERT_NE(boot({}), nullptr);
    // The queued check writes to locals of this test, so the test has to stay here until it has
    // run.
    ASSERT_TRUE(waitUntil([&] { return read > 0; }));
    EXPECT_TRUE(restyled.isEmpty()) << restyled.size() << " of " << read << ": "
                                    << restyled.mid(0, 10).join(", ").toStdString();
}

TEST_F(AppBootTest, ASessionTheServerEndsLeavesTheSignInWithOneMessageAndTheAddressKept) {
    ASSERT_TRUE(server.openDemoCommunity());
    const QString userId = belmiq::testing::saveSignedInSession(server, QStringLiteral("ada@example.com"));
    // The unconfirmed address brings up the banner awaited below. Seeing it first gives meaning to
    // the check at the end that it is gone.
    server.state().profiles[userId.toStdString()].update(
        {{"email", "ada@example.com"}, {"email_verified", false}});
    // As the runner does: the window shows with the app's first view.
    QObject::connect(
        &host, &engine::AppHost::rootViewChanged, &host, [this] { host.show(); }, Qt::SingleShotConnection);
    host.resize(1280, 800);
    MyApp* app = boot({});
    ASSERT_NE(app, nullptr);
    // Looks the widget up by name on each call, since it may not exist yet or may have been
    // replaced. isVisible() also needs the window to be shown, hence the host.show() above.
    const auto shown = [app](const QString& name) {
        const QWidget* widget = app->findChild<QWidget*>(name);
        return widget && widget->isVisible();
    };
    ASSERT_TRUE(waitUntil([&] { return shown(QStringLiteral("verify_email_banner")); }));
    QWidget* tile = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        tile = app->findChild<QWidget*>(SemanticIds::serverTile(QStringLiteral("s1")));
        return tile && tile->isVisible();
    }));
    // Lets the boot's requests finish while the session is still good, so that the click below,
    // and not a late boot request, meets the expired session.
    ASSERT_TRUE(waitUntil([] { return PendingNetworkWork::count() == 0; }));

    // The session runs out while the app is open, and the server refuses to renew it: the next
    // request the user causes finds out.
    server.auth().refreshControls().refuse = true;
    // Puts the server's clock 24 * 3600 seconds ahead, so the session runs out without the test
    // having to wait.
    server.auth().setTimeSource([] { return QDateTime::currentSecsSinceEpoch() + 24 * 3600; });
    QTest::mouseClick(tile, Qt::LeftButton, {}, tile->rect().center());

    LoginScreen* login = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        login = app->findChild<LoginScreen*>();
        return login && login->isVisible();
    }));
    const auto* why = login->findChild<QLabel*>(QStringLiteral("login_message_line"));
    // The reason belongs in the message line alone: the checks below want the expiry text there,
    // the error line hidden and the address already filled in.
    EXPECT_TRUE(waitUntil([&] { return why->isVisible(); }));
    EXPECT_EQ(why->text().toStdString(), l10n::tr(QStringLiteral("session_expired")).toStdString());
    EXPECT_FALSE(shown(QStringLiteral("login_error_line")));
    EXPECT_EQ(login->findChild<QLineEdit*>(QStringLiteral("login_email"))->text().toStdString(), "ada@example.com");
    // A read of the user record still out when the session ended has answered by now.
    ASSERT_TRUE(waitUntil([] { return PendingNetworkWork::count() == 0; }));
    EXPECT_FALSE(shown(QStringLiteral("verify_email_banner")))
        << "the signed-out user has no address to confirm";
}

TEST_F(AppBootTest, AJoinLinkThatArrivesWhileSignedInRestartsThePagesAtItsPreview) {
    ASSERT_FALSE(belmiq::testing::saveSignedInSession(server).isEmpty());
    // Filled when the app subscribes to the link channel. The handler must be set before boot(),
    // and the wait below makes sure there is a sink to send through.
    std::optional<engine::EventSink> links;
    engine::PluginRegistrar::instance().setStreamHandler(
        DeepLinkHandler::kDeepLinkChannel, {[&](const QVariant&, engine::EventSink sink) { links = sink; }, {}});
    MyApp* app = boot({});
    ASSERT_NE(app, nullptr);
    ASSERT_TRUE(waitUntil([&] { return links.has_value(); }));
    EXPECT_EQ(&app->pages(), Navigator::root());

    // Plays the platform's part, delivering a link to the app while it runs.
    links->success(QString("belmiq://join/cave"));
    EXPECT_TRUE(waitUntil([&] { return app->findChild<JoinPreviewScreen*>() != nullptr; }));
    // A depth of 1 shows that the pages were restarted with the preview, not that it was pushed on
    // top of the earlier ones.
    EXPECT_EQ(app->pages().depth(), 1);
    // The handler refers to the local `links`, so it is removed before that goes out of scope.
    engine::PluginRegistrar::instance().removeChannel(DeepLinkHandler::kDeepLinkChannel);
}

TEST_F(AppBootTest, WithoutArgumentsTheLogLineHasTwoSpacesBeforeTheArrow) {
    boot({});
    // With no arguments the text between the spaces around it is empty, so both spaces remain side
    // by side.
    EXPECT_TRUE(logTexts().contains("[boot] args  -> starting with the window shown"));
    EXPECT_FALSE(launchedFromAutostart());
}

TEST_F(AppBootTest, SelfHostedModeSkipsTheCrashReporterAndShowsItsGate) {
    // Stored before boot(), which picks the mode, and with it the gate and the steps, from the
    // preferences.
    preferences->setString("app_mode", "rivovur");
    MyApp* app = boot({});
    ASSERT_NE(app, nullptr);
    EXPECT_NE(qobject_cast<RivovurGate*>(app->gate()->current()), nullptr);
    EXPECT_FALSE(stepNames(logTexts()).contains("sentry"));
}

TEST_F(AppBootTest, HoldingScreenShowsOnceAndNotAfterTheFirstFrame) {
    // A stall while the theme's sheet waits for the first view: the holding screen takes it.
    holdAppStyleSheet();
    // Applied after the hold, so the sheet is still pending when the holding screen goes up; the
    // check after that shows that it went in.
    applyAppTheme(buildAppTheme(paletteFor(AppThemeType::black)));
    showBootHoldingScreen(&host, "window manager");
    EXPECT_FALSE(qApp->styleSheet().isEmpty());
    QWidget* shown = host.rootView();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->findChild<QLabel*>("boot_holding_step")->text(), "waiting on: window manager");
    showBootHoldingScreen(&host, "autostart");
    // Comparing the pointers shows that the second call, with another step, left the first screen
    // in place.
    EXPECT_EQ(host.rootView(), shown);
}

} // namespace
