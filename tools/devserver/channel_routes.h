#pragma once

#include "tools/devserver/route_context.h"

namespace belmiq::devserver {

// Channels, categories and threads. Reading needs sight of the channel; changing the
// structure needs the manage-channels bit (a thread's creator may close it). A new or deleted
// channel is announced to those who can see it, a changed channel or category to all, as
// "channel_access_updated"; a thread's changes go to its viewers as "thread_created",
// "thread_closed", "thread_pinned" and "thread_unpinned".
void addChannelRoutes(const RouteContext& context);

// Tells all that the channels they may see changed (`channelId` empty for a category).
void announceChannelAccess(const RouteContext& context, const QString& channelId = QString());

// Sends the event to the sockets of the users who may see the channel, but those of
// `exceptUserId` when given.
int pushToChannelViewers(const RouteContext& context, const QString& channelId, const Json& event,
                         const QString& exceptUserId = QString());

} // namespace belmiq::devserver
