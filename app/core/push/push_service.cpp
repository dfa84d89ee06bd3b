/*
 * Registers this device for push: init connects the platform's signals, asks for permission and
 * then sends the messaging token to the core server, and a token refresh later repeats the
 * sending. On an unsupported platform init returns at once, but a direct registerToken call still
 * saves the call-decline base. A failed permission request or token fetch is logged and goes no
 * further. Separately, the data of an opened notification waits in a single slot until it is
 * taken.
 */
#include "core/push/push_service.h"

#include "core/api/api_client.h"
#include "core/api/api_config.h"
#include "core/api/token_manager.h"
#include "core/config/device_identity.h"
#include "core/l10n/translations.h"
#include "core/push/ios_callkit.h"
#include "core/push/push_messaging.h"
#include "core/utils/debug_print.h"
#include "core/utils/failure_text.h"
#include "core/utils/preferences.h"
#include "core/utils/prefs_put.h"
#include "core/utils/spawn.h"

namespace belmiq {

namespace {

constexpr qsizetype kLoggedTokenChars = 20;

} // namespace

PushService& PushService::instance() {
    // Declared before the service, which keeps a reference to it, and therefore destroyed after
    // it.
    static InertPushMessaging platform;
    static PushService service(ApiConfig::instance(), platform);
    return service;
}

PushService::PushService(ApiConfig& api, PushMessaging& messaging) : _api(api), _messaging(messaging) {}

PushService::~PushService() = default;

QCoro::Task<> PushService::init() {
    if (!_messaging.isSupported())
        co_return;
    debugPrint(QStringLiteral("[Push] init start"));
    // Connected before the first wait, so a token refresh or an opened notification during the
    // permission request isn't missed.
    listenToMessaging();
    co_await requestPermission();
    co_await registerToken();
    debugPrint(QStringLiteral("[Push] init done"));
}

void PushService::listenToMessaging() {
    // Sets the flag and tests its old value in one step. A second init would otherwise connect
    // again and register each refreshed token twice.
    if (std::exchange(_listening, true))
        return;
    // Messages that arrive while the app is in front are left to the sockets.
    connect(&_messaging, &PushMessaging::notificationOpened, this, &PushService::handleOpenPayload);
    connect(&_messaging, &PushMessaging::tokenRefreshed, this,
            [this] { spawn(registerToken(), this, QStringLiteral("registering the refreshed push token")); });
}

QCoro::Task<> PushService::requestPermission() {
    if (!_messaging.isSupported())
        co_return;
    // A request still running is shared; a finished one is replaced, so a later call asks the
    // platform again.
    if (!_permissionRequest || _permissionRequest->isDone())
        _permissionRequest = shareTask(requestPermissionOnce());
    // A reference of its own, since a later call may replace the member while this one waits.
    std::shared_ptr<SharedResult<Done>> request = _permissionRequest;
    co_await SharedResult<Done>::wait(std::move(request));
}

// The status is only logged and a failure is swallowed, so init goes on to register the token
// whatever the answer was.
QCoro::Task<Done> PushService::requestPermissionOnce() {
    debugPrint(QStringLiteral("[Push] requesting permission..."));
    try {
        auto asking = _messaging.requestPermission();
        const QString status = co_await asking;
        debugPrint(QStringLiteral("[Push] permission status: ") + status);
    } catch (...) {
        debugPrint(QStringLiteral("[Push] requestPermission failed: ") +
                   failureText(std::current_exception()));
    }
    co_return Done{};
}

QCoro::Task<> PushService::registerTokenIfLoggedIn() {
    co_return;
}

QCoro::Task<> PushService::unregisterToken() {
    co_return;
}

QCoro::Task<> PushService::registerToken() {
    auto starting = IosCallKit::instance().start();
    co_await starting;
    // Comes before the support check because the base is also wanted where no push platform
    // exists.
    saveCallDeclineBase();
    if (_messaging.isSupported())
        co_await sendToken();
}

QCoro::Task<> PushService::sendToken() {
    // Used only as a check that someone is signed in; the token itself isn't handed to the request
    // below.
    const std::optional<QString> access = co_await TokenManager::instance().getValidAccessToken();
    if (!access) {
        debugPrint(QStringLiteral("[Push] no auth token, skipping FCM registration"));
        co_return;
    }
    debugPrint(QStringLiteral("[Push] fetching FCM token..."));
    std::optional<QString> token;
    try {
        auto fetching = _messaging.token();
        token = co_await fetching;
    } catch (...) {
        debugPrint(QStringLiteral("[Push] getToken failed: ") + failureText(std::current_exception()));
        co_return;
    }
    // Only the start of the token is logged: the whole of it addresses this device.
    debugPrint(QStringLiteral("[Push] FCM token: ") +
               (token ? token->left(kLoggedTokenChars) + QStringLiteral("...") : QStringLiteral("null")));
    // Holding the pointer keeps this client alive until the request ends, even if the
    // configuration lets go of it meanwhile.
    const std::shared_ptr<ApiClient> core = _api.coreApi();
    if (!token || token->isEmpty() || !core)
        co_return;
    try {
        auto sending = core->put(QStringLiteral("/profiles/me/push-token"),
                                 tokenRegistrationBody(installDeviceId(), *token, l10n::currentLanguage()));
        co_await sending;
    } catch (...) {
        // The next token refresh or language change registers again.
    }
}

void PushService::saveCallDeclineBase() {
    try {
        // The core socket is made together with the clients: without it there are none yet.
        if (!_api.coreWs() || !_api.coreApi())
            return;
        QString base = _api.coreApi()->baseUrl();
        // Removes every trailing slash, so a base ending in two loses both and a path that starts
        // with a slash can follow it.
        while (base.endsWith(QLatin1Char('/')))
            base.chop(1);
        // A base with another scheme isn't stored, and a value saved earlier then stays.
        if (base.startsWith(QLatin1String("https://")))
            PrefsPut::putString(Preferences::instance(), QStringLiteral("call_decline_base"), base);
    } catch (...) {
        // The base is a convenience for notification actions; nothing depends on it here.
    }
}

// Null entries are dropped and the rest become text, so {"a": 1, "b": null} keeps only "a". A
// newer payload replaces one not yet taken, but an empty or all-null one leaves it in place.
void PushService::handleOpenPayload(const Json& data) {
    if (!data.is_object() || data.empty())
        return;
    QHash<QString, QString> payload;
    for (const auto& [key, value] : data.items())
        if (!value.is_null())
            payload.insert(QString::fromStdString(key), jsonTextForm(value));
    if (!payload.isEmpty())
        _pendingOpenPayload = std::move(payload);
}

std::optional<QHash<QString, QString>> PushService::getPendingOpenPayload() {
    // Empties the slot while reading it, so a second call gets none.
    return std::exchange(_pendingOpenPayload, std::nullopt);
}

Json PushService::tokenRegistrationBody(const QString& deviceId, const QString& token, const QString& language) {
    return Json{{"fcm_token", token}, {"device_id", deviceId}, {"language", language}};
}

} // namespace belmiq
