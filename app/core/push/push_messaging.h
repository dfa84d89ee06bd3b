#pragma once

#include "core/utils/json.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <optional>

namespace belmiq {

// The push-messaging platform as push registration uses it: the permission to notify, the
// device's messaging token and the notifications that open the app. The desktop has no such
// platform (InertPushMessaging); tests script one.
class PushMessaging : public QObject {
    Q_OBJECT
public:
    virtual bool isSupported() const = 0;
    // The permission status after asking; throws when the platform fails to answer.
    virtual QCoro::Task<QString> requestPermission() = 0;
    // The messaging token, none when the platform has none yet; throws when it fails.
    virtual QCoro::Task<std::optional<QString>> token() = 0;

signals:
    void tokenRefreshed();
    // The data of a notification tapped while the app runs, or of the one that started it.
    void notificationOpened(const belmiq::Json& data);
};

// This platform's: it delivers nothing, and push registration stops before asking it.
class InertPushMessaging : public PushMessaging {
public:
    bool isSupported() const override { return false; }
    QCoro::Task<QString> requestPermission() override { co_return QString(); }
    QCoro::Task<std::optional<QString>> token() override { co_return std::nullopt; }
};

} // namespace belmiq
