#include "boot/app_boot.h"

#include "boot/boot_holding_screen.h"
#include "boot/boot_log.h"
#include "boot/boot_step.h"
#include "boot/boot_trace.h"
#include "boot/boot_watchdog.h"
#include "boot/error_hooks.h"
#include "boot/my_app.h"
#include "boot/visible_error_widget.h"
#include "core/analytics/crash_reporter.h"
#include "core/api/api_config.h"
#include "core/api/certificate_pinning.h"
#include "core/api/token_manager.h"
#include "core/api/trust_store.h"
#include "core/api/ws_client.h"
#include "core/config/app_mode_controller.h"
#include "core/config/env.h"
#include "core/crypto/e2ee_service.h"
#include "core/l10n/date_format.h"
#include "core/l10n/translations.h"
#include "core/livekit/screen_share_log.h"
#include "core/push/push_service.h"
#include "core/services/activity/activity_service.h"
#include "core/services/autostart_service.h"
#include "core/services/device_settings_store.h"
#include "core/services/rivovur_server_store.h"
#include "core/services/session_record_context.h"
#include "core/services/url_protocol_service.h"
#include "core/theme/app_theme.h"
#include "core/theme/theme_provider.h"
#include "core/utils/after_next_frame.h"
#include "core/utils/debug_print.h"
#include "core/utils/platform/app_exit.h"
#include "core/utils/platform/before_unload.h"
#include "core/utils/platform/deep_link_handler.h"
#include "core/utils/platform/desktop_window_listener.h"
#include "core/utils/platform/freed_memory_return.h"
#include "core/utils/platform/media_source_folder.h"
#include "core/utils/platform/open_source_notices.h"
#include "core/utils/platform/share_intake.h"
#include "core/utils/platform/system_tray.h"
#include "core/utils/spawn.h"
#include "core/utils/ui_stall_log.h"
#include "features/auth/services/email_verification.h"
#include "features/servers/screens/hosted_provisioning_screen.h"
#include "features/sparks/services/price_catalog.h"
#include "shared/utils/cosmetic_caches.h"
#include "shared/widgets/plain_text_display.h"

#include <QCoreApplication>
#include <QPixmapCache>
#include <QPointer>
#include <QScopeGuard>

namespace belmiq {

namespace {

bool autostartFlag = false;
bool holdingScreenShown = false;

constexpr int kImageCacheBytes = 157286400; // 150 MiB of decoded images

QCoro::Task<HostedProvisioningScreen::PriceLookup> loadHostingPrices() {
    const PriceCatalog catalog = co_await PriceCatalogService::load();
    co_return [catalog](const QString& productKey, const QString& interval) {
        return catalog.amountOnly(productKey, interval);
    };
}

QString argumentsLine(const QStringList& arguments) {
    return QStringLiteral("[boot] args ") + argumentsForLog(arguments).join(QLatin1Char(' ')) + QStringLiteral(" -> ") +
           (autostartFlag ? QStringLiteral("starting hidden in the tray") : QStringLiteral("starting with the window shown"));
}

// Not waited for: the sockets reconnect by themselves.
void startSocketConnections() {
    ApiConfig& api = ApiConfig::instance();
    for (WsClient* socket : {api.coreWs(), api.communityWs()})
        if (socket)
            spawn(socket->connect(), socket, QStringLiteral("socket connect"));
}

// A failure is dropped in self-hosted mode and goes to the crash-report client in core mode
// (which only runs there).
QCoro::Task<> initPushReportingFailures() {
    std::exception_ptr failure;
    try {
        co_await PushService::instance().init();
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        co_await CrashReporter::captureException(failure);
}

// Close hides to the tray; one listener per window however often the boot runs.
void installDesktopWindowListener(engine::AppHost* window) {
    if (window->findChild<DesktopWindowListener*>(QString(), Qt::FindDirectChildrenOnly))
        return;
    std::function<void(const QString&)> hideForAutostart;
    if (autostartFlag)
        hideForAutostart = bootLog;
    QuitActions quit{[] { return ActivityService::instance().stop(); }, exitApp};
    new DesktopWindowListener(window, std::make_unique<SystemTray>(), std::move(quit), hideForAutostart);
}

// Work the first frame does not need runs once it is painted: the end-to-end keys' keyring reads,
// the socket's TLS set-up, the tray icon's image decoding and the date data of every language
// take the interface thread tens of milliseconds. Without a shown window there is no frame to wait for.
void afterFirstFrame(engine::AppHost* window, std::function<void()> work) {
    if (window && window->isVisible())
        afterNextFrame(window, std::move(work));
    else
        work();
}

} // namespace

void showBootHoldingScreen(engine::AppHost* host, const QString& step) {
    if (holdingScreenShown || BootTrace::instance().hasFirstFrame() || !host)
        return;
    holdingScreenShown = true;
    releaseAppStyleSheet();
    host->setRootView(new BootHoldingScreen(step));
}

bool launchedFromAutostart() {
    return autostartFlag;
}

QCoro::Task<> appMain(QStringList arguments, engine::AppHost* host) {
    QPointer<engine::AppHost> window(host);
    OpenSourceNotices::add(QStringLiteral("Call ringtones (Android Open Source Project)"),
                           QStringLiteral("sounds/ringtones/NOTICE.txt"));
    OpenSourceNotices::add(QStringLiteral("BIP-39 English word list (python-mnemonic)"),
                           QStringLiteral("crypto/NOTICE.txt"));
    watchBoot(host, [window](const QString& step, const QString& stallLine) {
        bootPrint(stallLine);
        showBootHoldingScreen(window, step);
    });
    if (screenShareLogEnabled()) {
        static UiStallLog stallLog(screenShareLog);
        stallLog.start();
    }

    markBootStep(QStringLiteral("preferences"));
    DeviceSettingsStore::instance().moveLargeValuesOut();

    autostartFlag = AutostartService::launchedFromAutostart(arguments);
    bootLog(argumentsLine(arguments));

    // No decrypted media outlives a restart: the app's own folder is emptied now, the ones earlier
    // processes left once the first frame is painted.
    MediaSourceFolder::instance().purge();

    markBootStep(QStringLiteral("app mode"));
    AppModeController::restore();

    if (AppModeController::isRivovur()) {
        co_await runBootSteps(arguments, window);
        co_return;
    }
    // The crash-report client starts without a view-error handler; the error hooks print
    // view errors again.
    setViewErrorHandler(nullptr);
    markBootStep(QStringLiteral("sentry"));
    // Named, not written into the co_await: g++ 12 destroys by-copy lambda captures in a
    // co_await expression twice.
    const CrashReportOptions options{CrashReporter::buildDsn()};
    std::function<QCoro::Task<>()> boot = [arguments, window] { return runBootSteps(arguments, window); };
    co_await CrashReporter::init(options, boot);
}

QCoro::Task<> runBootSteps(QStringList arguments, engine::AppHost* host) {
    QPointer<engine::AppHost> window(host);
    const bool core = !AppModeController::isRivovur();
    installErrorHooks();
    PlainTextDisplay::install();

    QPixmapCache::setCacheLimit(kImageCacheBytes / 1024);

    markBootStep(QStringLiteral("trust store"));
    // The keyring answers over the session bus while the next steps read their files; the pins
    // are in place before the API clients make their first request.
    QCoro::Task<> trustStoreLoading = TrustStore::instance().load();

    markBootStep(QStringLiteral("env"));
    Env::instance().load(Env::assetFilePath());

    markBootStep(QStringLiteral("media playback (QtMultimedia)"));

    // The date data of the languages is made after the first frame (afterFirstFrame below);
    // formatting makes a language's own on first use until then.
    markBootStep(QStringLiteral("date formats"));

    markBootStep(QStringLiteral("language and theme"));
    // The first view is built and placed in its window before the theme's style sheet goes in
    // (see holdAppStyleSheet).
    holdAppStyleSheet();
    // A boot step that throws before the first view still leaves the sheet in for what shows next.
    const auto releaseOnFailure = qScopeGuard(releaseAppStyleSheet);
    co_await l10n::loadLanguagePreference();
    co_await loadThemePreference();
    co_await std::move(trustStoreLoading);
    installCertificatePinning();

    markBootStep(QStringLiteral("api clients"));
    // In self-hosted mode the server to select is the bookmark used last, else the first one.
    ApiConfig::instance().setLastServerLookup([]() -> QCoro::Task<std::optional<QString>> {
        co_return RivovurServerStore::instance().lastSelectedUrl();
    });
    try {
        co_await initApiClients();
    } catch (const std::exception& error) {
        debugPrint(QStringLiteral("[Boot] initApiClients failed, continuing degraded: ") + errorText(error));
        spawn(CrashReporter::captureException(std::current_exception()), nullptr, QStringLiteral("reporting a boot error"));
    }
    SessionRecordContext::install();
    CosmeticCaches::install(TokenManager::instance());
    // The provisioning screen names the price of the plan it waits to be paid for.
    HostedProvisioningScreen::setPriceLoader(&loadHostingPrices);

    markBootStep(QStringLiteral("deep link"));
    std::function<QCoro::Task<>()> captureLaunchLink = [arguments] { return DeepLinkHandler::captureColdStart(arguments); };
    co_await bootStep(QStringLiteral("deep link"), captureLaunchLink);

    markBootStep(QStringLiteral("share intake"));
    co_await bootStep(QStringLiteral("share intake"), [] { return ShareIntake::captureColdStart(); });

    initBeforeUnloadListener();

    // The window exists as soon as the runner hands it over, so both waits end at once.
    markBootStep(QStringLiteral("window manager"));
    co_await bootStep(QStringLiteral("window manager"), []() -> QCoro::Task<> { co_return; });
    markBootStep(QStringLiteral("window ready to show"));
    co_await bootStep(QStringLiteral("window ready to show"), []() -> QCoro::Task<> { co_return; });
    if (arguments.contains(QStringLiteral("--after-update")) && window)
        window->setWindowState(window->windowState() | Qt::WindowMaximized);

    markBootStep(QStringLiteral("autostart"));
    co_await bootStep(QStringLiteral("autostart"), [] { return AutostartService::init(); });
    co_await bootStep(QStringLiteral("url-protocol"), [] { return UrlProtocolService::ensureRegistered(); });

    if (core)
        EmailVerification::instance().start();

    markBootStep(QStringLiteral("first frame"));
    MyApp* firstView = window ? new MyApp : nullptr;
    if (window) {
        window->setRootView(firstView);
        // A launch from autostart hides the window before anything is painted.
        if (autostartFlag)
            installDesktopWindowListener(window);
    }
    // Before the first paint, which comes on a later turn of the event loop.
    releaseAppStyleSheet();
    afterFirstFrame(window, [window] {
        spawn(E2eeService::instance().bootstrap(), nullptr, QStringLiteral("e2ee bootstrap"));
        startSocketConnections();
        if (window)
            installDesktopWindowListener(window);
        l10n::initializeDateFormatting();
        purgeEarlierMediaSources();
        new FreedMemoryReturn(&FreedMemoryReturn::giveBackAllocatorsFreedMemory,
                              QCoreApplication::instance());
    });
    BootTrace::instance().firstFrame();
    spawn(initPushReportingFailures(), nullptr, QStringLiteral("push init"));
    DeepLinkHandler::listen();
}

} // namespace belmiq
