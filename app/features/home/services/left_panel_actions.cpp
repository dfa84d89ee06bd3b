/*
 * Turns the left panel's choices into updates of the home state. A choice changes the state in one
 * update, then saves the last view, then emits its signal, so a slot already finds the new
 * selection in place. selectChannel() is the one that can suspend, because leaving a voice room
 * needs the user's answer. directMessagesRead() only clears a counter and saves nothing.
 */
#include "features/home/services/left_panel_actions.h"

#include "core/l10n/translations.h"
#include "core/models/conversation.h"
#include "core/models/user.h"
#include "core/services/read_state_service.h"
#include "features/home/models/home_state.h"
#include "features/home/services/home_services.h"
#include "features/home/services/home_voice.h"
#include "features/home/services/last_view_store.h"

#include <QPointer>

namespace belmiq {

LeftPanelActions::LeftPanelActions(HomeState& state, HomeServices& services, LastViewStore& lastView,
                                   ReadStateService& readState, ConfirmVoiceSwitch confirmSwitch, QObject* parent)
    : QObject(parent), _state(state), _services(services), _lastView(lastView), _readState(readState),
      _confirmSwitch(std::move(confirmSwitch)) {}

// A channel marked in voiceChatShown opens its chat on a plain pick only while linkedChannelId
// still names it. After selectChannel(v, true) the mark is set but the link is cleared, so a
// following selectChannel(v) gets false here and goes to the call view.
bool LeftPanelActions::opensVoiceChat(const Channel& channel, bool openChat) const {
    if (!channel.isVoice())
        return false;
    // A push payload that opens a voice channel's chat survives the channel list's own
    // selection of the linked channel.
    const HomeStateData& data = _state.data();
    return openChat || (data.voiceChatShown.contains(channel.id) && data.linkedChannelId == channel.id);
}

// Takes the channel by value, since the coroutine uses it again after waiting for the user's
// answer.
QCoro::Task<> LeftPanelActions::selectChannel(Channel channel, bool openChat) {
    if (opensVoiceChat(channel, openChat)) {
        _state.update([&](HomeStateData& data) {
            data.voiceChatShown.insert(channel.id);
            data.selectedChannel = channel;
            data.jumpToMessageId.reset();
            data.linkedChannelId.reset();
        });
        _lastView.save();
        emit selectionRevealed();
        co_return;
    }
    // The call view is wanted from here on, so a mark left by an earlier chat view has to go.
    if (channel.isVoice() && _state.data().voiceChatShown.contains(channel.id))
        _state.update([&](HomeStateData& data) { data.voiceChatShown.remove(channel.id); });

    HomeVoice& voice = _services.voice;
    const std::optional<Json> connected = voice.connectedChannel();
    // Only a switch to another room is asked about. Picking the room already joined passes
    // straight through, and the connected check at the end keeps it from being joined twice.
    if (channel.isVoice() && voice.isConnected() && connected && jsonToQString((*connected)["id"]) != channel.id) {
        QPointer<QObject> alive(this);
        QString current = jsonToQString((*connected)["name"]);
        if (current.isEmpty())
            current = l10n::tr(QStringLiteral("unknown"));
        QCoro::Task<bool> asking = _confirmSwitch(current, channel.name);
        const bool confirmed = co_await std::move(asking);
        // This object may be destroyed while the question is open, so no member is touched before
        // the pointer is checked. A refusal leaves the selection and the call as they were.
        if (!alive || !confirmed)
            co_return;
        // The old room is left first, because the join at the end starts only when voice reports
        // neither connected nor joining.
        voice.disconnectVoice();
    }

    _state.update([&](HomeStateData& data) {
        data.selectedChannel = channel;
        data.jumpToMessageId.reset();
        data.linkedChannelId.reset();
    });
    _lastView.save();
    emit selectionRevealed();
    if (channel.isText())
        _readState.markRead(channel.id, true);
    else if (channel.isVoice() && !voice.isConnected() && !voice.isJoining())
        voice.connectVoice(channel.toJson());
}

// Unlike selectChannel(), this neither marks the channel read nor touches the voice connection.
void LeftPanelActions::openChannelAt(const Channel& channel, const QString& messageId) {
    _state.update([&](HomeStateData& data) {
        data.selectedChannel = channel;
        data.jumpToMessageId = messageId;
        data.linkedChannelId.reset();
    });
    _lastView.save();
    emit selectionRevealed();
}

void LeftPanelActions::goHome() {
    _state.update([](HomeStateData& data) {
        data.showHome = true;
        data.showDiscover = false;
        data.showFriendsView = true;
        data.selectedServer.reset();
        data.selectedChannel.reset();
        data.selectedDm.reset();
        // Zeroed in the same update, so whoever answers unreadBadgeDue() reads the new total.
        data.dmUnreadTotal = 0;
    });
    _lastView.save();
    // A narrow window keeps its drawer open: it now shows the direct-message list.
    emit unreadBadgeDue();
}

void LeftPanelActions::openDiscover() {
    _state.update([](HomeStateData& data) {
        data.showDiscover = true;
        data.showHome = true;
        data.showFriendsView = false;
        data.discoverTabIndex = 0;
        data.selectedServer.reset();
        data.selectedChannel.reset();
        data.selectedDm.reset();
    });
    _lastView.save();
    emit selectionRevealed();
}

// Leaves showHome and the selected server as they are, unlike goHome().
void LeftPanelActions::openFriends() {
    _state.update([](HomeStateData& data) {
        data.showFriendsView = true;
        data.showDiscover = false;
        data.selectedDm.reset();
    });
    _lastView.save();
    emit selectionRevealed();
}

void LeftPanelActions::chooseConversation(const Json& conversation) {
    _state.update([&](HomeStateData& data) {
        data.selectedDm = Conversation::fromJson(conversation);
        // A missing, null or non-integer count is taken as 0; reading it as a number unchecked
        // would throw for null or text.
        const Json unread = conversation.value("unread_count", Json());
        data.dmUnreadCount = unread.is_number_integer() ? unread.get<qint64>() : 0;
        data.showFriendsView = false;
        data.showDiscover = false;
        const Json partner = conversation.value("partner", Json());
        // Without a partner object the field is emptied, so the previous conversation's partner
        // does not stay beside the new one.
        data.dmPartner = partner.is_object() ? std::optional<User>(User::fromJson(partner)) : std::nullopt;
    });
    _lastView.save();
    emit selectionRevealed();
}

void LeftPanelActions::directMessagesRead() {
    // A total already at zero changes nothing, so repeated calls emit no further signal: 3 becomes
    // 0 with one signal, and the next call ends here.
    if (_state.data().dmUnreadTotal <= 0)
        return;
    _state.update([](HomeStateData& data) { data.dmUnreadTotal = 0; });
    emit unreadBadgeDue();
}

} // namespace belmiq
