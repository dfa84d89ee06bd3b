#pragma once

#include "shared/widgets/notification_mode_selector.h"

#include <QString>
#include <qcoro/qcorotask.h>

namespace belmiq {

class ReadStateService;

// Muted wins over mentions only when both flags are set.
NotificationMode notificationModeOf(const ReadStateService& readState, const QString& channelId);

// Moves a channel or thread to `chosen`, undoing the other flag first, one call after another;
// `wasMuted` and `wasMentionsOnly` are the flags the menu showed. False when the server refused
// a step (the service has put that flag back); the steps after it are not sent.
QCoro::Task<bool> changeNotificationMode(ReadStateService& readState, QString channelId,
                                         NotificationMode chosen, bool wasMuted, bool wasMentionsOnly);

} // namespace belmiq
