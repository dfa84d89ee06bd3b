/*
 * Settles which channel is shown once a server has been selected. applyChannelForCurrentServer
 * loads the channel list and, after that wait, writes to HomeState only if this object, the server
 * and the channel selection are still the ones it started with. takeLinkedChannel goes before
 * choose, and joinIfVoice comes last, once the choice is stored and saved.
 */
#include "features/home/services/channel_chooser.h"

#include "core/services/channel_service.h"
#include "core/utils/spawn.h"
#include "features/home/models/home_state.h"
#include "features/home/services/home_services.h"
#include "features/home/services/home_voice.h"
#include "features/home/services/last_view_store.h"

#include <QPointer>
#include <QTimer>

namespace belmiq {

ChannelChooser::ChannelChooser(HomeState& state, HomeServices& services, LastViewStore& lastView, QObject* parent)
    : QObject(parent), _state(state), _services(services), _lastView(lastView) {}

// The ids form the outer loop, so their order beats the list order: channels a, b with ids b, a
// give b. An empty id is skipped, which is how a server without a remembered channel reaches the
// text channel rule.
std::optional<Channel> ChannelChooser::choose(const QList<Channel>& channels,
                                              const QList<std::optional<QString>>& preferredIds) {
    for (const std::optional<QString>& id : preferredIds) {
        if (!id)
            continue;
        for (const Channel& channel : channels)
            if (channel.id == *id)
                return channel;
    }
    for (const Channel& channel : channels)
        if (channel.isText())
            return channel;
    if (channels.isEmpty())
        return std::nullopt;
    return channels.first();
}

std::optional<Channel> ChannelChooser::takeLinkedChannel(const QList<Channel>& channels) {
    const std::optional<QString> linked = _state.data().linkedChannelId;
    if (!linked)
        return std::nullopt;
    // Cleared before the search, so a link that matches nothing here cannot be applied to a server
    // opened later.
    _state.update([](HomeStateData& data) { data.linkedChannelId.reset(); });
    for (const Channel& channel : channels)
        if (channel.id == *linked)
            return channel;
    return std::nullopt;
}

QCoro::Task<> ChannelChooser::applyChannelForCurrentServer(bool joinLinkedVoice) {
    StillShown shown(this);
    const std::optional<QString> serverId = _state.selectedServerId();
    if (!serverId)
        co_return;
    const std::optional<QString> lastChannel = _lastView.lastChannelOf(*serverId);
    // Read before the wait, because the check after it compares against this value.
    const std::optional<QString> channelBefore = _state.selectedChannelId();
    const ChannelLoadResult loaded = co_await _services.channels.loadChannelsResult();
    // A late answer for a server the user has left changes nothing.
    if (!shown || !_state.isSelected(*serverId))
        co_return;
    // The channel column loads its own list and may be clicked before this answer comes: the
    // channel the user picked meanwhile stays, instead of the choice for the opening taking them
    // back to another channel under their typing.
    if (_state.selectedChannelId() != channelBefore) {
        _state.update([](HomeStateData& data) {
            data.channelsLoading = false;
            data.channelsLoadFailed = false;
        });
        co_return;
    }
    // An empty list leaves the linked id in place; loaded.failed tells a failed load from a server
    // without channels.
    if (loaded.channels.isEmpty()) {
        _state.update([&](HomeStateData& data) {
            data.channelsLoading = false;
            data.channelsLoadFailed = loaded.failed;
        });
        co_return;
    }
    const std::optional<Channel> linked = takeLinkedChannel(loaded.channels);
    const std::optional<Channel> chosen =
        linked ? linked : choose(loaded.channels, {lastChannel});
    _state.update([&](HomeStateData& data) {
        data.selectedChannel = chosen;
        data.channelsLoading = false;
        data.channelsLoadFailed = false;
    });
    _lastView.save();
    // Takes linked, not chosen: a voice channel that was merely remembered or first in the list is
    // not joined.
    if (joinLinkedVoice)
        joinIfVoice(linked);
}

void ChannelChooser::joinIfVoice(const std::optional<Channel>& channel) {
    if (!channel || !channel->isVoice() || _services.voice.isConnected() || _services.voice.isJoining())
        return;
    // The JSON is captured by value because the channel reference may be gone when the timer
    // fires; with this as context, the call is dropped if the chooser is destroyed first.
    QTimer::singleShot(0, this, [this, json = channel->toJson()] { _services.voice.connectVoice(json); });
}

} // namespace belmiq
