#pragma once

#include "core/utils/json.h"

#include <QHash>
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

namespace belmiq {

// Push registration. The desktop has no push-messaging platform: live updates come over the
// sockets, so only the call-decline base and the open-payload slot do anything here.
class PushService {
public:
    static PushService& instance();

    // The API clients install this: the core server's base URL, none before they exist.
    static void setCoreBaseUrlReader(std::function<std::optional<QString>()> reader);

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
    PushService() = default;
    void saveCallDeclineBase();

    std::optional<QHash<QString, QString>> _pendingOpenPayload;
};

} // namespace belmiq
