#include "features/channels/widgets/channel_notification_mode.h"

#include "core/services/read_state_service.h"

namespace belmiq {

NotificationMode notificationModeOf(const ReadStateService& readState, const QString& channelId) {
    if (readState.isChannelMuted(channelId))
        return NotificationMode::muted;
    if (readState.isChannelMentionsOnly(channelId))
        return NotificationMode::mentionsOnly;
    return NotificationMode::all;
}

QCoro::Task<> changeNotificationMode(ReadStateService& readState, QString channelId, NotificationMode chosen,
                                     bool wasMuted, bool wasMentionsOnly) {
    switch (chosen) {
    case NotificationMode::all:
        if (wasMuted)
            co_await readState.unmuteChannel(channelId);
        if (wasMentionsOnly)
            co_await readState.unsetChannelMentionsOnly(channelId);
        break;
    case NotificationMode::mentionsOnly:
        if (wasMuted)
            co_await readState.unmuteChannel(channelId);
        co_await readState.setChannelMentionsOnly(channelId);
        break;
    case NotificationMode::muted:
        if (wasMentionsOnly)
            co_await readState.unsetChannelMentionsOnly(channelId);
        co_await readState.muteChannel(channelId);
        break;
    }
}

} // namespace belmiq
