/*
 * Turns one socket's loss and return signals into the home state's serverReachable flag while a
 * server is selected, and reports each reconnect to its own listeners.
 */
#include "features/home/runtime/community_reachability.h"

#include "core/api/ws_client.h"
#include "features/home/models/home_state.h"

#include <utility>

namespace belmiq {

CommunityReachability::CommunityReachability(HomeState& state, QObject* parent) : QObject(parent), _state(state) {}

void CommunityReachability::follow(WsClient* socket) {
    // The list is emptied as the old connections are dropped, so at most one socket is followed
    // and a former one can no longer change the flag.
    for (const QMetaObject::Connection& connection : std::exchange(_connections, {}))
        disconnect(connection);
    if (!socket)
        return;
    _connections << connect(socket, &WsClient::serverUnreachable, this,
                            &CommunityReachability::onServerUnreachable);
    _connections << connect(socket, &WsClient::reconnected, this, &CommunityReachability::onReconnected);
}

void CommunityReachability::onServerUnreachable() {
    // Only a server shown as reachable turns offline: a check under way or a removal decides for itself.
    if (_state.data().selectedServer && _state.data().serverReachable == true)
        _state.update([](HomeStateData& data) { data.serverReachable = false; });
}

void CommunityReachability::onReconnected() {
    // Only a flag that is false goes back to true, but the signal below goes out whatever the flag
    // or the selection.
    if (_state.data().selectedServer && _state.data().serverReachable == false)
        _state.update([](HomeStateData& data) { data.serverReachable = true; });
    emit backAfterLoss();
}

} // namespace belmiq
