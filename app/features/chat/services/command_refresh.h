#pragma once

#include "core/utils/stream_subscription.h"

#include <QObject>
#include <QPointer>
#include <functional>

namespace belmiq {

class WsClient;

// Follows "bot_commands_updated" on a community socket and asks for one reload of the channel's
// commands once a burst of them has passed: `reload` runs 300 ms after the last event.
class CommandRefresh : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kQuietMs = 300;

    CommandRefresh(std::function<void()> reload, QObject* parent = nullptr);

    // Listens on `socket` from now on (none: on no socket), dropping the earlier socket and a
    // reload still waiting.
    void follow(WsClient* socket);
    WsClient* socket() const { return _socket; }
    // Stops listening; a reload still waiting does not come.
    void cancel();

private:
    void cancelPending();

    std::function<void()> _reload;
    QPointer<WsClient> _socket;
    StreamSubscription _subscription;
    int _pending = 0;
};

} // namespace belmiq
