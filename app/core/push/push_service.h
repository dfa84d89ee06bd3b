#pragma once

#include "core/api/shared_result.h"
#include "core/utils/json.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QObject>
#include <QString>
#include <memory>
#include <optional>

namespace belmiq {

class ApiConfig;
class PushMessaging;

// Push registration over the push-messaging platform: the permission, the device's messaging
// token sent to the core server, and the data of a notification that opened the app, kept
// until the home shell takes it. On the desktop the platform delivers nothing (live updates
// come over the sockets), so only the call-decline base and the open-payload slot do anything.
class PushService : public QObject {
public:
    // Over the process's endpoints and this platform's messaging.
    static PushService& instance();

    PushService(ApiConfig& api, PushMessaging& messaging);
    ~PushService() override;

    QCoro::Task<> init();
    // One request at a time: callers during one share it.
    QCoro::Task<> requestPermission();
    QCoro::Task<> registerTokenIfLoggedIn();
    QCoro::Task<> unregisterToken();
    // Also called when the interface language changes and when the messaging token changes.
    QCoro::Task<> registerToken();

    // Keeps the text entries of a notification's data until the home shell takes them.
    void handleOpenPayload(const Json& data);
    // Returns the pending payload once.
    std::optional<QHash<QString, QString>> getPendingOpenPayload();

    static Json tokenRegistrationBody(const QString& deviceId, const QString& token, const QString& language);

private:
    void saveCallDeclineBase();
    void listenToMessaging();
    QCoro::Task<Done> requestPermissionOnce();
    QCoro::Task<> sendToken();

    ApiConfig& _api;
    PushMessaging& _messaging;
    std::optional<QHash<QString, QString>> _pendingOpenPayload;
    std::shared_ptr<SharedResult<Done>> _permissionRequest;
    bool _listening = false;
};

} // namespace belmiq
