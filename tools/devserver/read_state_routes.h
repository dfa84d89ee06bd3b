#pragma once

#include "tools/devserver/route_context.h"

namespace belmiq::devserver {

// The signed-in user's unread and mention counts per channel, marking channels and the whole
// server read (by request or with the "mark_read" frame) and a channel unread, and the
// notification levels. A read position that moves is announced to the user's other sockets
// as "channel_read_update". Registered before the channel routes: "/channels/unread" is no
// channel id.
void addReadStateRoutes(const RouteContext& context);

} // namespace belmiq::devserver
