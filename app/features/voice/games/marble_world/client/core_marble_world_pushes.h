#pragma once

#include "core/utils/json.h"

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

namespace belmiq {

class WsClient;

// The world game's events on the core socket. Without a socket nothing is ever delivered.
class CoreMarbleWorldPushes {
public:
    // Without a socket, the process's core socket at the time of each subscription.
    explicit CoreMarbleWorldPushes(WsClient* socket = nullptr) : _socket(socket) {}

    // Each event whose "type" is `type`, while `context` lives.
    QMetaObject::Connection on(const QString& type, QObject* context, std::function<void(const Json&)> handler) const;
    // Each time the socket is connected again after this subscription saw it lose the
    // connection (connecting or disconnected); a connected state after no loss says nothing.
    QMetaObject::Connection reconnected(QObject* context, std::function<void()> handler) const;

private:
    WsClient* socket() const;

    QPointer<WsClient> _socket;
};

} // namespace belmiq
