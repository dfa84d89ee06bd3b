#pragma once

#include "tools/devserver/account_routes.h"

namespace belmiq::devserver {

class MediaRoomDouble;

// Calls of direct-message conversations, for the conversation's participants only:
//   POST /dm/conversations/<id>/call {}       -> {"call", "token", "url"} (starts or joins it)
//   POST /dm/conversations/<id>/call/leave {} -> {} (the last one in the room ends it: "ended_at")
// A call is {"id", "conversation_id", "started_by", "started_at", "ended_at", "members":
// [{"user_id", "state", "in_room"}]}; each change reaches both participants as "call_state" {"call"}.
void addDmCallRoutes(const AccountRouteContext& context, const MediaRoomDouble& media);

} // namespace belmiq::devserver
