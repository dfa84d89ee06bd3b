#pragma once

#include "tools/devserver/route_context.h"

namespace belmiq::devserver {

// Channels, categories and threads. Reading needs sight of the channel; changing the
// structure needs the manage-channels bit (a thread's creator may close it). Every change is
// announced to the sockets of those who can see it: "channel_created", "channel_updated",
// "channel_deleted", "category_created", "category_updated", "category_deleted",
// "thread_created", "thread_closed", "thread_pinned" and "thread_unpinned".
void addChannelRoutes(const RouteContext& context);

// Sends the event to the sockets of the users who may see the channel, but those of
// `exceptUserId` when given.
int pushToChannelViewers(const RouteContext& context, const QString& channelId, const Json& event,
                         const QString& exceptUserId = QString());

} // namespace belmiq::devserver
