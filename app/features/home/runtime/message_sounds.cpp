/*
 * Listens to new messages from three sources: the core socket, the selected community's socket and
 * the pool of other community sockets. Community messages share one handler, whose selected flag
 * picks the matching counters and sound hold; direct messages have their own. Both drop the user's
 * own messages and those without an author, then update the counts, and only then decide on a
 * sound. Counting therefore does not depend on whether a sound is muted or held back.
 */
#include "features/home/runtime/message_sounds.h"

#include "core/api/api_config.h"
#include "core/api/token_manager.h"
#include "core/api/ws_client.h"
#include "core/services/community_ws_pool.h"
#include "core/services/dm_service.h"
#include "core/services/mention_patterns_service.h"
#include "core/services/read_state_service.h"
#include "core/sound/sound_notification_service.h"
#include "core/utils/clock.h"
#include "core/utils/spawn.h"
#include "features/home/models/home_state.h"
#include "features/home/runtime/channel_list_visibility.h"
#include "features/home/runtime/event_fields.h"
#include "features/home/runtime/runtime_services.h"
#include "features/home/utils/home_frame_rules.h"
#include "features/home/services/home_services.h"

namespace belmiq {

MessageSounds::MessageSounds(HomeState& state, HomeServices& services, RuntimeServices& runtime, QObject* parent)
    : QObject(parent), _state(state), _services(services), _runtime(runtime) {}

void MessageSounds::subscribe() {
    unsubscribe();
    // The listeners keep this copy of the id, so a change of user reaches them only when they are
    // made again. Without a user it is the empty text, which equals no real author id.
    const QString myId = _services.tokens.currentUserId().value_or(QString());
    if (WsClient* core = _services.endpoints.coreWs())
        _dmSub = listen(core->on(QStringLiteral("new_message")), &WsEventChannel::event, this,
                        [this, myId](const Json& event) { onDirectMessage(event, myId); });
    subscribeSelectedCommunity();
    _poolSub = listen(&_services.pool, &CommunityWsPool::onNewMessage, this,
                      [this, myId](const PooledNewMessageEvent& pooled) {
                          onCommunityMessage(pooled.serverUrl, pooled.event, myId, false);
                      });
}

void MessageSounds::subscribeSelectedCommunity() {
    _channelSub.cancel();
    const QString myId = _services.tokens.currentUserId().value_or(QString());
    if (WsClient* community = _services.endpoints.communityWs())
        _channelSub = listen(community->on(QStringLiteral("new_message")), &WsEventChannel::event, this,
                             [this, myId](const Json& event) {
                                 // The address is read when the message arrives, not when the
                                 // listener is made; pooled messages bring their own.
                                 onCommunityMessage(_services.endpoints.currentCommunityBaseUrl(), event, myId, true);
                             });
}

void MessageSounds::unsubscribe() {
    _dmSub.cancel();
    _channelSub.cancel();
    _poolSub.cancel();
}

void MessageSounds::updateSoundMute() {
    // The mute is set from the status at the time of the call, so this must run after each change
    // of currentStatus. The serial below rises even when the status is the same as before.
    _runtime.sounds.setBusyMuted(_state.data().currentStatus == u"busy");
    _state.update([](HomeStateData& data) { ++data.membersRefreshSerial; });
}

namespace {

// A selected voice channel shows its chat only if it is listed in voiceChatShown; being selected
// is not enough. The view check comes first because selectedChannel is read right after it, so it
// must hold only when a channel is selected.
bool chatShown(const HomeStateData& data, const QString& channelId) {
    return showsChannelView(data) && data.selectedChannel->id == channelId &&
           (!data.selectedChannel->isVoice() || data.voiceChatShown.contains(channelId));
}

} // namespace

void MessageSounds::onCommunityMessage(const QString& baseUrl, const Json& event, const QString& myId, bool selected) {
    // The channel list of the selected server handles that server's messages while it shows.
    if (selected && channelListOnScreen(_state.data()))
        return;
    // An event of another shape becomes a null message, for which the field lookups give none, and
    // it is dropped below.
    const Json message = event.is_object() ? event.value("message", Json()) : Json();
    const std::optional<QString> authorId = eventField(message, "author_id");
    if (!message.is_object() || !authorId || *authorId == myId)
        return;
    const std::optional<QString> channelId = eventField(message, "channel_id");
    // The chat on show (a narrow window with the drawer closed) has the message in view.
    const bool inView = selected && channelId && chatShown(_state.data(), *channelId);
    ReadStateService& reads = _runtime.readState;
    // Without a channel id there is nothing to count against and no sound, but an "@" in the text
    // still leads to a mention refresh below.
    if (channelId && !inView) {
        if (selected)
            reads.incrementUnread(*channelId);
        else
            reads.incrementUnreadForServer(baseUrl, *channelId);
    }
    const QString content = eventText(message, "content").toLower();
    // Any "@" asks for a refresh, even in the chat on show; whether the user is really meant is
    // decided separately, on the lowercased text.
    if (content.contains(u'@')) {
        if (selected)
            reads.scheduleMentionRefresh();
        else
            reads.scheduleMentionRefreshForServer(baseUrl);
    }
    const bool mentioned = _runtime.mentions.isMentioned(baseUrl, content);
    if (channelId && !inView && reads.shouldNotify(baseUrl, *channelId, mentioned))
        playUnlessHeld(selected ? _channelHold : _poolHold, *authorId, message);
}

void MessageSounds::onDirectMessage(const Json& event, const QString& myId) {
    const Json message = event.is_object() ? event.value("message", Json()) : Json();
    const std::optional<QString> senderId = eventField(message, "sender_id");
    if (!message.is_object() || !senderId || *senderId == myId)
        return;
    const HomeStateData& data = _state.data();
    // A message for the conversation open in the home view is neither counted nor sounded. The
    // same conversation counts again once the home view is left, even if it stays selected.
    if (data.showHome && data.selectedDm && data.selectedDm->id == eventText(message, "conversation_id"))
        return;
    _state.update([](HomeStateData& changed) { ++changed.dmUnreadTotal; });
    // Sent after the state update, so listeners already read the raised total.
    emit dmUnreadChanged();
    // A muted conversation counts but stays quiet.
    if (DMService::instance().isConversationMuted(eventText(message, "conversation_id")))
        return;
    playUnlessHeld(_dmHold, *senderId, message);
}

void MessageSounds::playUnlessHeld(NewMessageSoundHold& hold, const QString& authorId, const Json& message) {
    const bool hasAttachment = !eventText(message, "attachment_url").isEmpty();
    // The hold decides from the author, the attachment and a monotonic time, which changes to the
    // system clock do not disturb. A refused message stays silent but has already been counted.
    if (hold.admit(authorId, hasAttachment, _runtime.clock.monotonicMs()))
        spawn(_runtime.sounds.play(SoundType::newMessage), this, QStringLiteral("playing the new-message sound"));
}

} // namespace belmiq
