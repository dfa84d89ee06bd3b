#pragma once

#include "tools/devserver/account_routes.h"

namespace belmiq::devserver {

struct KeyDirectoryState;

// Direct conversations on the core server, for their participants only:
//   GET /dm/conversations -> {"conversations"};  POST /dm/conversations {"participant_ids": [id]}
//     (the one-to-one conversation with that user, or notes-to-self with one's own id);
//   GET  /dm/conversations/<id>/messages?limit&cursor -> {"messages" (oldest first), "has_more", "reactions"};
//   POST /dm/conversations/<id>/messages {"content" | "content_enc", "enc_v", "client_msg_id",
//     "attachment_key", "forwarded", "reply_to_id"} -> the stored message ("new_message");
//   PATCH, DELETE /dm/conversations/<id>/messages/<mid> ("dm_message_updated", "message_deleted");
//   PUT /dm/conversations/<id>/messages/<mid>/reactions {"emoji"} -> {"reactions"}
//     ("reaction_added" / "reaction_removed"); PUT /dm/conversations/<id>/read ("read_update");
//   PUT, DELETE /conversations/<id>/mute (the "mute_conv_<id>" setting);
//   the core socket frame "typing" {"conversation_id"} reaches the other participants.
// Events go only to the core sockets of the conversation's participants. Once a sealed body
// arrived, the conversation is encrypted ("e2ee_since") and a plain body answers 409 "e2ee_required".
void addDmConversationRoutes(const AccountRouteContext& c, KeyDirectoryState& keys, Json& settings);

} // namespace belmiq::devserver
