/*
 * Restarts a single-shot timer on every event, so a burst ends in one reload: events at 0, 100 and
 * 250 ms give a single call at 550 ms.
 */
#include "features/chat/services/command_refresh.h"

#include "core/api/ws_client.h"
#include "core/utils/clock.h"

namespace belmiq {

CommandRefresh::CommandRefresh(std::function<void()> reload, QObject* parent)
    : QObject(parent)
    , _reload(std::move(reload)) {}

void CommandRefresh::follow(WsClient* socket) {
    cancel();
    _socket = socket;
    if (!socket)
        return;
    _subscription = listen(socket->on(QStringLiteral("bot_commands_updated")), &WsEventChannel::event, this,
                           [this](const Json&) {
                               cancelPending();
                               _pending = Clock::instance().singleShot(kQuietMs, this, [this] {
                                   // The shot has fired, so its handle is cleared first; a
                                   // cancelPending() from within the reload then has no spent
                                   // timer to cancel.
                                   _pending = 0;
                                   _reload();
                               });
                           });
}

void CommandRefresh::cancel() {
    _subscription.cancel();
    cancelPending();
}

void CommandRefresh::cancelPending() {
    if (_pending)
        Clock::instance().cancel(_pending);
    _pending = 0;
}

} // namespace belmiq
