/*
 * Translates socket events into state changes and signals for the shell. Two lists hold the
 * subscriptions, one for the core socket and one for the selected community's, so each can be
 * remade without touching the other. Member events go through two reload paths: reloadMemberRows()
 * for changed roles or members, reloadMemberState() for changed membership. onMemberRemoved()
 * parts the user's own removal from that of others.
 */
#include "features/home/runtime/shell_event_listeners.h"

#include "core/api/api_config.h"
#include "core/api/token_manager.h"
#include "core/api/ws_client.h"
#include "core/config/app_mode_controller.h"
#include "core/models/permissions.h"
#include "core/services/dm_call_service.h"
#include "core/services/profile_service.h"
#include "core/utils/spawn.h"
#include "features/home/models/home_state.h"
#include "features/home/runtime/event_fields.h"
#include "features/home/services/home_services.h"
#include "features/rewards/providers/reward_provider.h"
#include "features/servers/providers/server_providers.h"
#include "features/sparks/services/sparks_celebrations.h"

namespace belmiq {

namespace {

// The list is emptied before the first cancel, so a second call finds nothing left to cancel.
void cancelAll(QList<StreamSubscription>& subscriptions) {
    for (StreamSubscription subscription : std::exchange(subscriptions, {}))
        subscription.cancel();
}

} // namespace

ShellEventListeners::ShellEventListeners(HomeState& state, HomeServices& services, QObject* parent)
    : QObject(parent), _state(state), _services(services) {}

void ShellEventListeners::subscribeCore() {
    // Comes before the null check, so the old listeners go even when there is no new socket;
    // without it, each repeat would deliver events twice.
    cancelAll(_coreSubs);
    WsClient* core = _services.endpoints.coreWs();
    if (!core)
        return;
    const auto on = [&](const char* type, auto handler) {
        _coreSubs << listen(core->on(QString::fromLatin1(type)), &WsEventChannel::event, this, std::move(handler));
    };
    on("servers_changed", [this](const Json&) { emit serverListReloadDue(); });
    on("sparks_received", [this](const Json& event) { emit sparksGiftReceived(event); });
    _coreSubs << listenForSparksCredits(*core, this) << listenForSparksGrants(*core, this);
    _coreSubs << RewardsState::listenForRewardEvents(*core, this);
    on("marble_world_result", [this](const Json& event) { emit roundResultReceived(event); });
    _coreSubs << listen(core, &WsClient::connectionStateChanged, this, [this](WsConnectionState connection) {
        const bool connected = connection == WsConnectionState::connected;
        // Anything other than connected counts as lost, a socket still connecting included.
        _state.update([connected](HomeStateData& data) { data.coreSocketLost = !connected; });
        // A list change pushed while the socket was down was not received, so the list is asked
        // for again on each connect.
        if (connected)
            emit serverListReloadDue();
    });
    followDmCalls(*core);
}

// The direct-message calls follow the core socket of core mode; self-hosted servers have none.
void ShellEventListeners::followDmCalls(WsClient& core) {
    if (AppModeController::isRivovur())
        return;
    DmCallService::instance().follow(&core);
    spawn(DmCallService::instance().refresh(), this, QStringLiteral("loading direct-message calls"));
}

void ShellEventListeners::subscribeMemberEvents() {
    cancelAll(_memberSubs);
    WsClient* community = _services.endpoints.communityWs();
    if (!community)
        return;
    // The id is fixed into the handler here, so a change of user needs a new subscription.
    const QString myId = _services.tokens.currentUserId().value_or(QString());
    const auto on = [&](const char* type, auto handler) {
        _memberSubs << listen(community->on(QString::fromLatin1(type)), &WsEventChannel::event, this,
                              std::move(handler));
    };
    on("member_removed", [this, myId](const Json& event) { onMemberRemoved(event, myId); });
    on("member_unbanned", [this](const Json&) { reloadMemberState(); });
    on("roles_updated", [this](const Json&) { reloadMemberRows(); });
    on("member_updated", [this](const Json& event) {
        // The member's profile may have changed with it (the hat or weapon they wear): the rows
        // ask for it again rather than showing the cached one.
        const auto member = event.find("member");
        if (member != event.end() && member->is_object())
            if (const QString userId = eventText(*member, "user_id"); !userId.isEmpty())
                ProfileService::instance().invalidateCache(userId);
        reloadMemberRows();
    });
}

void ShellEventListeners::unsubscribe() {
    cancelAll(_coreSubs);
    cancelAll(_memberSubs);
}

void ShellEventListeners::reloadMemberRows() {
    if (const std::optional<Server>& selected = _state.data().selectedServer) {
        ServerProviders::instance().memberRowsChanged(selected->id);
        emit memberStateStale(false);
    }
    // Raised with no server selected as well, for views that watch the serial rather than the
    // signal.
    _state.update([](HomeStateData& data) { ++data.membersRefreshSerial; });
}

void ShellEventListeners::reloadMemberState() {
    if (!_state.data().selectedServer)
        return;
    ServerProviders::instance().membershipChanged(_state.data().selectedServer->id);
    // Either of the two permission bits is enough to have the ban list reloaded.
    emit memberStateStale(
        (_state.data().myPermissions & (permission::administrator | permission::manageMembers)) != 0);
}

void ShellEventListeners::onMemberRemoved(const Json& event, const QString& myId) {
    const QString userId = eventText(event, "user_id");
    // An event without a reason counts as a kick.
    const QString reason = eventField(event, "reason").value_or(QStringLiteral("kick"));
    const QString banReason = eventText(event, "ban_reason");
    // Someone else was removed: the lists reload and the user's own access stays as it is.
    if (userId != myId) {
        _state.update([](HomeStateData& data) { ++data.membersRefreshSerial; });
        reloadMemberState();
        return;
    }
    std::optional<QString> serverId = eventField(event, "server_id");
    // An event that names no server is taken to mean the selected one; with none selected either,
    // it is dropped.
    if (!serverId || serverId->isEmpty())
        serverId = _state.selectedServerId();
    if (!serverId)
        return;
    // Read before the update, since listeners of the state may change the selection during it.
    const bool selected = _state.isSelected(*serverId);
    _state.update([&](HomeStateData& data) {
        // This entry also makes SelectedServerMembers stop following the server's member list. The
        // server itself stays selected and only its channel is cleared.
        data.kickedBanned.insert(*serverId, {{QStringLiteral("reason"), reason}, {QStringLiteral("ban_reason"), banReason}});
        if (selected)
            data.selectedChannel.reset();
    });
    // Emitted after the update, so a receiver finds the removal already in the state. Removal from
    // a server in the background is recorded there without this signal.
    if (selected)
        emit removedFromSelectedServer(reason, banReason);
}

} // namespace belmiq
