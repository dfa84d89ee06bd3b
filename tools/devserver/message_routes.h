#pragma once

#include "tools/devserver/route_context.h"

namespace belmiq::devserver {

// Messages of the channels a member can see: sending (refused while the sender is timed out),
// cursor pages with reactions, tips and reply targets, single messages, edits by the author,
// deletes by the author or a message manager, pins for everyone (message managers) and for
// oneself, search, and the "typing" frame. Changes reach the channel's viewers as
// "new_message", "message_updated", "message_deleted", "message_pinned" and "message_unpinned";
// typing reaches the other users.
void addMessageRoutes(const RouteContext& context);

} // namespace belmiq::devserver
