#pragma once

#include "core/models/conversation.h"
#include "core/services/recent_destinations.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

namespace belmiq {

// A candidate of the share sheet's recent section: a conversation, or a server's channel.
struct RankedShareTarget {
    std::optional<Conversation> conversation;
    QString serverId;
    QString channelId;
    QDateTime at;
};

// Channel recents and conversations (notes to self aside) by their time, newest first. A
// conversation goes by the last share to it, else by its last message, else by its own update;
// one without any time is left out.
QList<RankedShareTarget> rankShareDestinations(const QList<Conversation>& conversations,
                                               const QList<RecentDestination>& recents);

// The conversations (notes to self aside) by the same time, newest first; those without a time
// last.
QList<Conversation> sortShareDms(const QList<Conversation>& conversations,
                                 const QList<RecentDestination>& recents);

} // namespace belmiq
