#pragma once

#include "core/utils/json.h"

#include <QHash>
#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

namespace belmiq {

class ApiConfig;

// Push registration. The desktop has no push-messaging platform: live updates come over the
// sockets, so only the call-decline base and the open-payload slot do anything here.
class PushService {
public:
    // Over the process's endpoints.
    static PushService& instance();

    explicit PushService(ApiConfig& api);

    QCoro::Task<> init();
    QCoro::Task<> requestPermission();
    QCoro::Task<> registerTokenIfLoggedIn();
    QCoro::Task<> unregisterToken();
    // Also called when the interface language changes.
    QCoro::Task<> registerToken();

    // Keeps the text entries of a notification's data until the home shell takes them.
    void handleOpenPayload(const Json& data);
    // Returns the pending payload once.
    std::optional<QHash<QString, QString>> getPendingOpenPayload();

    static Json tokenRegistrationBody(const QString& deviceId, const QString& token, const QString& language);

private:
    void saveCallDeclineBase();

    ApiConfig& _api;
    std::optional<QHash<QString, QString>> _pendingOpenPayload;
};

} // namespace belmiq
