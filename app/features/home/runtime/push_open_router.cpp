/*
 * Turns the string pairs of an opened notification into a signal for the shell or a direct change
 * of the home state. applyPending() takes the payload kept by the push service and hands it to
 * apply(), which picks one branch by type; an unknown or absent type matches none and nothing
 * happens. Channel payloads go on to openChannel(), which puts the linked channel into the state
 * before it starts the server opener.
 */
#include "features/home/runtime/push_open_router.h"

#include "core/push/push_service.h"
#include "core/services/friend_store.h"
#include "core/utils/spawn.h"
#include "features/home/models/home_state.h"
#include "features/home/runtime/runtime_services.h"
#include "features/home/services/last_view_restore.h"
#include "features/home/services/last_view_store.h"

namespace belmiq {

PushOpenRouter::PushOpenRouter(HomeState& state, RuntimeServices& runtime, LastViewRestore& restore,
                               LastViewStore& lastView, ServerOpener openServer, QObject* parent)
    : QObject(parent), _state(state), _runtime(runtime), _restore(restore), _lastView(lastView),
      _openServer(std::move(openServer)) {}

void PushOpenRouter::applyPending() {
    if (const std::optional<PushPayload> payload = _runtime.push.getPendingOpenPayload())
        apply(*payload);
}

void PushOpenRouter::apply(const PushPayload& payload) {
    const QString type = payload.value(QStringLiteral("type"));
    const QString conversationId = payload.value(QStringLiteral("conversation_id"));
    if (type == u"dm_call" || type == u"dm_call_accept") {
        // Both call types share this signal: "dm_call" passes accept = false and "dm_call_accept"
        // passes true.
        emit callOpenRequested(conversationId, type == u"dm_call_accept");
    } else if (type == u"dm") {
        if (conversationId.isEmpty())
            return;
        _restore.openDmById(conversationId);
        _lastView.save();
    } else if (type == u"friend_request") {
        // The selections are cleared in the same update that shows the friends view, so no server,
        // channel or conversation stays selected beside it.
        _state.update([](HomeStateData& data) {
            data.showHome = true;
            data.showDiscover = false;
            data.showFriendsView = true;
            data.openFriendsOnPending = true;
            ++data.friendsViewSerial; // a fresh view that opens on the pending tab
            data.selectedServer.reset();
            data.selectedChannel.reset();
            data.selectedDm.reset();
        });
        spawn(_runtime.friends.refresh(true), this, QStringLiteral("refreshing friends"));
    } else if (type == u"sparks_gift") {
        // A null result means the server is not in the user's list; the payload then ends here
        // without a message.
        if (const Server* server = _state.serverById(payload.value(QStringLiteral("server_id"))))
            emit sparksWalletRequested(*server);
    } else if (type == u"marble_world_result") {
        emit roundResultsRequested(payload.value(QStringLiteral("game_id")));
    } else if (type == u"channel" || type == u"voice_waiting") {
        openChannel(payload, type == u"channel");
    }
}

void PushOpenRouter::openChannel(const PushPayload& payload, bool showVoiceChat) {
    const auto serverId = payload.constFind(QStringLiteral("server_id"));
    const auto channelId = payload.constFind(QStringLiteral("channel_id"));
    if (serverId == payload.constEnd() || channelId == payload.constEnd())
        return;
    const Server* found = _state.serverById(*serverId);
    if (!found)
        return;
    // Copied before the update, because the pointer leads into data held by the state, which the
    // update and its listeners may change.
    const Server server = *found;
    const QString channel = *channelId;
    _state.update([&](HomeStateData& data) {
        // Must be set before the opener runs, which expects the linked channel to be there
        // already.
        data.linkedChannelId = channel;
        if (showVoiceChat)
            data.voiceChatShown.insert(channel);
    });
    spawn(_openServer(server), this, QStringLiteral("opening a pushed channel"));
}

} // namespace belmiq
