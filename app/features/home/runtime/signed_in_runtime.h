#pragma once

#include "features/home/runtime/runtime_services.h"

#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace belmiq {

class CommunityConnection;
class CommunityReachability;
class CrossServerPresence;
class HomeLifecycle;
class HomeState;
class LastViewRestore;
class LastViewStore;
class MessageSounds;
class OwnIdentity;
class PushOpenRouter;
class ResumeRefresh;
class SelectedServerMembers;
class ServerListController;
class ShellEventListeners;
class StatusHeartbeat;
class UnreadBadge;
class UnreadPoller;
class UserActivityFilter;
struct HomeServices;

// The app-wide work of the signed-in state, owned by the home screen: new-message sounds and
// account listeners, voice presence and unread counts of every server, the status heartbeat
// with the automatic away, the taskbar badge, the refresh after a resume or a reconnect of the
// community socket, push open payloads and the user's own identity. start() runs the first server load; stop() ends everything.
class SignedInRuntime : public QObject {
    Q_OBJECT
public:
    SignedInRuntime(HomeState& state, HomeServices& services, ServerListController& serverList,
                    CommunityConnection& connection, LastViewRestore& restore, LastViewStore& lastView,
                    HomeLifecycle& lifecycle, RuntimeServices runtime, QObject* parent = nullptr);
    ~SignedInRuntime() override;

    // `openServerId`: the server the first load opens (a join or a provisioning just before).
    void start(std::optional<QString> openServerId = std::nullopt);
    void stop();
    // The shell's server load: after it the unread counts, the badge and the guest banner follow,
    // and after the first one the presence poll starts and a pending push payload is applied.
    QCoro::Task<> loadServers(std::optional<QString> openServerId = std::nullopt);
    // The user picked a status in the account corner.
    void chooseStatus(const QString& status);

    MessageSounds& sounds() { return *_sounds; }
    ShellEventListeners& listeners() { return *_listeners; }
    CrossServerPresence& presence() { return *_presence; }
    UnreadPoller& unread() { return *_unread; }
    StatusHeartbeat& heartbeat() { return *_heartbeat; }
    UnreadBadge& badge() { return *_badge; }
    ResumeRefresh& resume() { return *_resume; }
    PushOpenRouter& push() { return *_push; }
    OwnIdentity& identity() { return *_identity; }
    SelectedServerMembers& members() { return *_members; }

private:
    void subscribeCommunity();
    void refreshAfterResume();
    void onServersLoaded();
    void onStateChanged();
    void onAppModeSwitched();

    HomeState& _state;
    HomeServices& _services;
    ServerListController& _serverList;
    HomeLifecycle& _lifecycle;
    RuntimeServices _runtime;
    std::unique_ptr<MessageSounds> _sounds;
    std::unique_ptr<ShellEventListeners> _listeners;
    std::unique_ptr<CrossServerPresence> _presence;
    std::unique_ptr<UnreadPoller> _unread;
    std::unique_ptr<StatusHeartbeat> _heartbeat;
    std::unique_ptr<UserActivityFilter> _activity;
    std::unique_ptr<UnreadBadge> _badge;
    std::unique_ptr<ResumeRefresh> _resume;
    std::unique_ptr<PushOpenRouter> _push;
    std::unique_ptr<OwnIdentity> _identity;
    std::unique_ptr<SelectedServerMembers> _members;
    std::unique_ptr<CommunityReachability> _reachability;
    bool _started = false;
    bool _firstLoadDone = false;
    bool _wasHidden = false;
    QList<QMetaObject::Connection> _connections;
};

} // namespace belmiq
