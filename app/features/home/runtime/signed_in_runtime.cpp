/*
 * Owns the parts that work while a user is signed in and wires them to each other and to the home
 * state. start() subscribes the sockets, connects the outside signals and starts the first loads;
 * stop() undoes this and also runs from the destructor. Socket switches, mode switches and hiding
 * or showing the app come in as signals between the two and lead to new subscriptions, paused
 * timers or a catch-up. The first finished server load opens the way for presence polling and a
 * waiting notification.
 */
#include "features/home/runtime/signed_in_runtime.h"

#include "core/api/api_config.h"
#include "core/config/app_mode_controller.h"
#include "core/services/activity/activity_service.h"
#include "core/services/core_health.h"
#include "core/utils/platform/taskbar_badge.h"
#include "core/utils/preferences.h"
#include "core/utils/spawn.h"
#include "features/home/models/home_state.h"
#include "features/home/runtime/community_reachability.h"
#include "features/home/runtime/cross_server_presence.h"
#include "features/home/runtime/message_sounds.h"
#include "features/home/runtime/own_identity.h"
#include "features/home/runtime/push_open_router.h"
#include "features/home/runtime/resume_refresh.h"
#include "features/home/runtime/selected_server_members.h"
#include "features/home/runtime/shell_event_listeners.h"
#include "features/home/runtime/status_heartbeat.h"
#include "features/home/runtime/unread_badge.h"
#include "features/home/runtime/unread_poller.h"
#include "features/home/runtime/user_activity_filter.h"
#include "features/home/services/community_connection.h"
#include "features/home/services/home_lifecycle.h"
#include "features/home/services/home_services.h"
#include "features/home/services/server_list_controller.h"
#include "features/servers/providers/server_providers.h"

namespace belmiq {

SignedInRuntime::SignedInRuntime(HomeState& state, HomeServices& services, ServerListController& serverList,
                                 CommunityConnection& connection, LastViewRestore& restore, LastViewStore& lastView,
                                 HomeLifecycle& lifecycle, RuntimeServices runtime, QObject* parent)
    : QObject(parent), _state(state), _services(services), _serverList(serverList), _lifecycle(lifecycle),
      _runtime(std::move(runtime)) {
    _sounds = std::make_unique<MessageSounds>(_state, _services, _runtime);
    _listeners = std::make_unique<ShellEventListeners>(_state, _services);
    _presence = std::make_unique<CrossServerPresence>(_state, _services, _runtime);
    _unread = std::make_unique<UnreadPoller>(_state, _services, _runtime);
    _heartbeat = std::make_unique<StatusHeartbeat>(_state, _runtime);
    _badge = std::make_unique<UnreadBadge>(_state, _services, _runtime);
    // Holds references to the badge and the unread poller, so both must be made before it.
    _resume = std::make_unique<ResumeRefresh>(_state, _runtime, *_badge, *_unread);
    _push = std::make_unique<PushOpenRouter>(_state, _runtime, restore, lastView, [&connection](Server server) {
        // The false keeps a notification from joining voice when it opens a server.
        return connection.openServer(std::move(server), false);
    });
    _identity = std::make_unique<OwnIdentity>(_state, _services, _runtime);
    _members = std::make_unique<SelectedServerMembers>(_state, _services, _runtime);
    _reachability = std::make_unique<CommunityReachability>(_state);

    // The status has two sources, the heartbeat and the restore at start; both lead to the same
    // recheck of the sound mute. chooseStatus() makes that call itself.
    connect(_heartbeat.get(), &StatusHeartbeat::currentStatusChanged, _sounds.get(), &MessageSounds::updateSoundMute);
    connect(_identity.get(), &OwnIdentity::currentStatusChanged, _sounds.get(), &MessageSounds::updateSoundMute);
    connect(_sounds.get(), &MessageSounds::dmUnreadChanged, _badge.get(), &UnreadBadge::scheduleUpdate);
    // Events sent while the community socket was away never come: catch up as after a resume.
    connect(_reachability.get(), &CommunityReachability::backAfterLoss, this, &SignedInRuntime::refreshAfterResume);
    connect(_listeners.get(), &ShellEventListeners::serverListReloadDue, this,
            [this] { spawn(loadServers(), this, QStringLiteral("loading servers")); });
}

SignedInRuntime::~SignedInRuntime() {
    // Does nothing if the runtime was never started or is already stopped.
    stop();
}

void SignedInRuntime::start(std::optional<QString> openServerId) {
    // A second start without a stop in between would double the connections and the loads, so it
    // ends here.
    if (std::exchange(_started, true))
        return;
    // Taken from the state first, so the first change signal is compared with the real visibility
    // and not mistaken for a switch.
    _wasHidden = _state.data().appHidden;
    _sounds->subscribe();
    _listeners->subscribeCore();
    subscribeCommunity();
    _identity->start();
    _heartbeat->start();
    _unread->startTimer();
    // The filter keeps a plain pointer to the heartbeat; stop() destroys the filter while the
    // heartbeat still exists.
    _activity = std::make_unique<UserActivityFilter>([heartbeat = _heartbeat.get()] { heartbeat->onUserActivity(); });
    // Connections to objects that this runtime does not own are collected, so stop() can cut them.
    // Those made in the constructor stay for the runtime's whole life.
    _connections << connect(&_services.endpoints, &ApiConfig::communityServerSwitched, this, [this] {
        // The switch changes the community socket, so the listeners on the former one must be
        // replaced.
        subscribeCommunity();
        spawn(_identity->loadUsername(true), this, QStringLiteral("loading the user name"));
    });
    // Qt calls the slots of one signal in the order they were connected: visibility first, then
    // the selected server is given to ServerProviders, and last the members are followed, which
    // uses those providers.
    _connections << connect(&_state, &HomeState::changed, this, &SignedInRuntime::onStateChanged);
    _connections << connect(&_state, &HomeState::changed, this,
                            [this] { ServerProviders::instance().setSelectedServer(_state.data().selectedServer); });
    _connections << connect(&_state, &HomeState::changed, _members.get(), &SelectedServerMembers::followSelectedServer);
    _connections << connect(&_lifecycle, &HomeLifecycle::refreshDue, this, &SignedInRuntime::refreshAfterResume);
    _connections << connect(&AppModeController::instance(), &AppModeController::notifiedModeChanged, this,
                            &SignedInRuntime::onAppModeSwitched);
    // A start with a stored session has not been through the sign-in screen's probe: a core
    // that is down must show its pane, not an empty home.
    spawn(CoreHealth::instance().probe(), this, QStringLiteral("probing the core server"));
    spawn(_identity->ensureProfile(), this, QStringLiteral("ensuring the profile"));
    spawn(_identity->loadCurrentStatus(), this, QStringLiteral("loading the status"));
    spawn(_identity->loadUsername(), this, QStringLiteral("loading the user name"));
    spawn(_badge->fetchDmUnreadCount(), this, QStringLiteral("counting unread direct messages"));
    spawn(loadServers(std::move(openServerId)), this, QStringLiteral("loading servers"));
    if (_runtime.activity)
        spawn(_runtime.activity->start(), this, QStringLiteral("starting game activity"));
}

void SignedInRuntime::stop() {
    if (!std::exchange(_started, false))
        return;
    // Cut before the parts are stopped, so that a state change during the teardown cannot start a
    // timer or a subscription again.
    for (const QMetaObject::Connection& connection : std::exchange(_connections, {}))
        disconnect(connection);
    _reachability->follow(nullptr);
    _members->unfollow();
    _activity.reset();
    _sounds->unsubscribe();
    // Drops the core and the community listeners together.
    _listeners->unsubscribe();
    _presence->unsubscribe();
    _unread->stopTimer();
    _heartbeat->stop();
    // Outlives the runtime: a published game is cleared after the home screen went.
    if (_runtime.activity)
        spawn(_runtime.activity->stop(), nullptr, QStringLiteral("stopping game activity"));
    resetTaskbarBadge();
}

QCoro::Task<> SignedInRuntime::loadServers(std::optional<QString> openServerId) {
    StillShown shown(this);
    co_await _serverList.loadServers(std::move(openServerId));
    // Both checks are needed: the object may be gone after the wait, or still exist but have been
    // stopped meanwhile.
    if (shown && _started)
        onServersLoaded();
}

void SignedInRuntime::chooseStatus(const QString& status) {
    // Stored under the key OwnIdentity names for the chosen status, so the choice can be restored
    // at a later start.
    _services.preferences.setString(QString::fromLatin1(OwnIdentity::kManualStatusKey), status);
    _state.update([&](HomeStateData& data) {
        data.chosenStatus = status;
        data.currentStatus = status;
        // A choice by hand ends the automatic away state, and the shown status becomes the chosen
        // one at once.
        data.autoAway = false;
    });
    _sounds->updateSoundMute();
    // Invisible is sent as well: others must see the user go offline.
    spawn(_runtime.sendOwnStatus(status), this, QStringLiteral("sending the status"));
}

// Shared by the start, a community switch and a mode switch, so the four followers move to the
// current community socket together.
void SignedInRuntime::subscribeCommunity() {
    _sounds->subscribeSelectedCommunity();
    _listeners->subscribeMemberEvents();
    _presence->subscribeSelected();
    _reachability->follow(_services.endpoints.communityWs());
}

void SignedInRuntime::refreshAfterResume() {
    spawn(_resume->onAppResumed(), this, QStringLiteral("refreshing after a resume"));
}

void SignedInRuntime::onServersLoaded() {
    // Done once, after the first load: a notification's server is looked up in the loaded list,
    // and applied earlier it would not be found and would be dropped. Later loads go straight to
    // the counts below.
    if (!std::exchange(_firstLoadDone, true)) {
        _presence->startPoll();
        _push->applyPending();
    }
    spawn(_unread->prefetchAll(), this, QStringLiteral("refreshing unread counts"));
    spawn(_identity->maybeShowGuestUpgradeBanner(), this, QStringLiteral("offering the account upgrade"));
    _badge->scheduleUpdate();
}

void SignedInRuntime::onStateChanged() {
    const bool hidden = _state.data().appHidden;
    // The state signal comes for every kind of change, but only a flip of visibility passes. With
    // false stored and true read, the work below runs and true is stored; the next change while
    // hidden compares true with true and returns. Storing before the work also ends a nested call
    // caused by it.
    if (hidden == std::exchange(_wasHidden, hidden))
        return;
    if (hidden) {
        // Polling and the unread timer rest while hidden; the heartbeat is not stopped here.
        _presence->stopPoll();
        _unread->stopTimer();
        return;
    }
    _heartbeat->start();
    _unread->startTimer();
    // Before the first load there is no list to poll or to look up; onServersLoaded() then takes
    // these two steps. Afterwards, a notification opened while the app was hidden is applied here.
    if (_firstLoadDone) {
        _presence->startPoll();
        _push->applyPending();
    }
}

void SignedInRuntime::onAppModeSwitched() {
    _state.update([](HomeStateData& data) {
        // Voice presence is kept by server, and entries of the former mode's servers would
        // otherwise remain.
        data.voicePresenceByServer.clear();
        data.voiceChannelNamesByServer.clear();
        data.voicePresence.reset();
    });
    // Core listeners are remade as well as the community's, unlike on a community switch, which
    // leaves the core ones in place.
    _sounds->subscribe();
    _listeners->subscribeCore();
    subscribeCommunity();
    // The profile, name and direct-message total are asked for again as at the start; the chosen
    // status is kept and not restored anew.
    spawn(_identity->ensureProfile(), this, QStringLiteral("ensuring the profile"));
    spawn(_identity->loadUsername(true), this, QStringLiteral("loading the user name"));
    spawn(_badge->fetchDmUnreadCount(), this, QStringLiteral("counting unread direct messages"));
}

} // namespace belmiq
