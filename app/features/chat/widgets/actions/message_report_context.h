#pragma once

#include "core/utils/json.h"

#include <QString>
#include <QStringList>

namespace belmiq {

// What a report of a message says about it.
struct MessageReportSource {
    QString channelId;
    QString authorId;
    QString content;
    QString attachmentUrl;   // the message's own, empty for none
    QStringList groupedUrls; // of the media-only messages drawn with it
};

// The facts a reviewer gets with a reported message: its conversation or channel, community and
// server name (channels only), author, the first 200 UTF-16 units of its text and, for a channel
// message, its attachment addresses without repeats.
Json buildMessageReportContext(const MessageReportSource& message, bool isDm, const QString& communityId,
                               const QString& serverName);

} // namespace belmiq
