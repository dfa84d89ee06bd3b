/*
 * Turns a channel's two stored flags, muted and mentions only, into one notification mode, and
 * turns a chosen mode back into the awaited flag changes that lead to it.
 */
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

QCoro::Task<bool> changeNotificationMode(ReadStateService& readState, QString channelId,
                                         NotificationMode chosen, bool wasMuted, bool wasMentionsOnly) {
    bool ok = true;
    switch (chosen) {
    case NotificationMode::all:
        // With neither flag set nothing is awaited here, and the result stays true.
        if (wasMuted)
            ok = co_await readState.unmuteChannel(channelId);
        if (ok && wasMentionsOnly)
            ok = co_await readState.unsetChannelMentionsOnly(channelId);
        break;
    case NotificationMode::mentionsOnly:
        if (wasMuted)
            ok = co_await readState.unmuteChannel(channelId);
        // Sent whether or not wasMentionsOnly is set: a channel with both flags is unmuted first
        // and then has mentions only set again.
        if (ok)
            ok = co_await readState.setChannelMentionsOnly(channelId);
        break;
    case NotificationMode::muted:
        if (wasMentionsOnly)
            ok = co_await readState.unsetChannelMentionsOnly(channelId);
        if (ok)
            ok = co_await readState.muteChannel(channelId);
        break;
    }
    co_return ok;
}

} // namespace belmiq
