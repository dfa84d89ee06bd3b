/*
 * Connects handlers to the core server's socket events and tells a caller when a lost connection
 * is back. The socket is looked up once per subscription, so existing connections stay with the
 * socket they were made on. Each handler is tied to its context object, and Qt drops the
 * connection when that object is destroyed.
 */
#include "features/voice/games/marble_world/client/core_marble_world_pushes.h"

#include "core/api/api_config.h"
#include "core/api/ws_client.h"

#include <memory>

namespace belmiq {

WsClient* CoreMarbleWorldPushes::socket() const {
    return _socket ? _socket.data() : ApiConfig::instance().coreWs();
}

QMetaObject::Connection CoreMarbleWorldPushes::on(const QString& type, QObject* context,
                                                  std::function<void(const Json&)> handler) const {
    WsClient* ws = socket();
    // Without a socket the caller gets an empty connection, which tests false.
    if (!ws)
        return {};
    return QObject::connect(ws->on(type), &WsEventChannel::event, context, std::move(handler));
}

QMetaObject::Connection CoreMarbleWorldPushes::reconnected(QObject* context, std::function<void()> handler) const {
    WsClient* ws = socket();
    if (!ws)
        return {};
    // Any state but connected counts as a loss. The flag is shared because the lambda is not
    // mutable and could not change a plain captured bool.
    auto lossSeen = std::make_shared<bool>(false);
    return QObject::connect(ws, &WsClient::connectionStateChanged, context,
                            [lossSeen, handler = std::move(handler)](WsConnectionState state) {
                                if (state != WsConnectionState::connected) {
                                    *lossSeen = true;
                                    return;
                                }
                                // A connected state with no loss before it is ignored, and
                                // clearing the flag first gives one call per loss.
                                if (*lossSeen) {
                                    *lossSeen = false;
                                    handler();
                                }
                            });
}

} // namespace belmiq
