#pragma once

#include "tools/devserver/route_context.h"

namespace belmiq::devserver {

// The core server's side of membership: the user's server list (read, reorder, add, remove),
// invite lookups and short-link previews. A change of the list goes to the user's sockets as
// "servers_changed".
void addServerListRoutes(const RouteContext& context);
// Tells the user's sockets that their server list changed.
void announceServerListChange(const RouteContext& context, const QString& userId);

} // namespace belmiq::devserver
