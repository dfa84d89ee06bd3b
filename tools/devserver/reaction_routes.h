#pragma once

#include "tools/devserver/route_context.h"

namespace belmiq::devserver {

// Toggling one's reaction or hat tip on a message the user can see; the message's whole new
// list goes to the channel's viewers as "reaction_added"/"reaction_removed" and
// "tip_added"/"tip_removed".
void addReactionRoutes(const RouteContext& context);

} // namespace belmiq::devserver
