#include "core/push/push_service.h"

#include "core/api/api_client.h"
#include "core/api/api_config.h"
#include "core/push/ios_callkit.h"
#include "core/utils/preferences.h"
#include "core/utils/prefs_put.h"

namespace belmiq {

PushService& PushService::instance() {
    static PushService service(ApiConfig::instance());
    return service;
}

PushService::PushService(ApiConfig& api) : _api(api) {}

QCoro::Task<> PushService::init() {
    co_return;
}

QCoro::Task<> PushService::requestPermission() {
    co_return;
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
    saveCallDeclineBase();
    // Without a messaging platform there is no token to register.
}

void PushService::saveCallDeclineBase() {
    try {
        // The core socket is made together with the clients: without it there are none yet.
        if (!_api.coreWs() || !_api.coreApi())
            return;
        QString base = _api.coreApi()->baseUrl();
        while (base.endsWith(QLatin1Char('/')))
            base.chop(1);
        if (base.startsWith(QLatin1String("https://")))
            PrefsPut::putString(Preferences::instance(), QStringLiteral("call_decline_base"), base);
    } catch (...) {
        // The base is a convenience for notification actions; nothing depends on it here.
    }
}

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
    return std::exchange(_pendingOpenPayload, std::nullopt);
}

Json PushService::tokenRegistrationBody(const QString& deviceId, const QString& token, const QString& language) {
    return Json{{"fcm_token", token}, {"device_id", deviceId}, {"language", language}};
}

} // namespace belmiq
