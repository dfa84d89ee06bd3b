#pragma once

#include "tools/devserver/route_context.h"

namespace belmiq::devserver {

// Polls: creating one posts its message in the channel ("new_message"); votes (one option,
// or several for a multiple-choice poll), ending (author or message manager) and editing
// (author) answer {"poll", "my_votes"} and reach the channel's viewers as "poll_updated".
// An ended poll takes no votes.
void addPollRoutes(const RouteContext& context);

} // namespace belmiq::devserver
