#pragma once

#include "core/utils/json.h"
#include "core/utils/stream_subscription.h"

#include <QList>
#include <QObject>
#include <QString>

namespace belmiq {

class HomeState;
class WsClient;
struct HomeServices;

// The pushes about the user's account and the selected community that change what the shell
// shows: the server list changed or the core socket came back, Sparks arrived, a world-game
// round ended, and members of the selected community were removed, unbanned or changed,
// among them the user's own kick or ban.
class ShellEventListeners : public QObject {
    Q_OBJECT
public:
    ShellEventListeners(HomeState& state, HomeServices& services, QObject* parent = nullptr);

    // The core socket's listeners, made again.
    void subscribeCore();
    // The selected community's member listeners; again after every switch of its socket.
    void subscribeMemberEvents();
    void unsubscribe();

    // The selected server's member rows must reload (roles or a member changed).
    void reloadMemberRows();

signals:
    void serverListReloadDue();
    // "sparks_received" as it came; the Sparks area reads the gift.
    void sparksGiftReceived(const belmiq::Json& event);
    void roundResultReceived(const belmiq::Json& event);
    // The member lists of the selected server are stale; with `bansToo` also its ban list,
    // which only members who may manage members see.
    void memberStateStale(bool bansToo);
    // The user was removed from the selected server: the shell shows the kicked or banned
    // dialog. `reason` is "ban" for a ban.
    void removedFromSelectedServer(const QString& reason, const QString& banReason);

private:
    void followDmCalls(WsClient& core);
    void onMemberRemoved(const Json& event, const QString& myId);
    void reloadMemberState();

    HomeState& _state;
    HomeServices& _services;
    QList<StreamSubscription> _coreSubs;
    QList<StreamSubscription> _memberSubs;
};

} // namespace belmiq
