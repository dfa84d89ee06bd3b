#pragma once

#include "tools/devserver/route_context.h"

namespace belmiq::devserver {

// Voice presence: the "voice_join", "voice_leave", "voice_state_update" and "voice_ping"
// frames of signed-in sockets for voice channels they can see, "GET /voice/presence", and a
// "voice_presence_update" with the channel's whole list to the channel's viewers after every
// change. A closed socket leaves its channel, and so does a seat without a "voice_ping" for 40 s.
// "POST /voice/leave-beacon" {"token"} leaves the seat of the token's user -> {"left"}.
void addVoiceRoutes(const RouteContext& context);
// Sends the channel's whole list to its viewers as "voice_presence_update".
void announceVoiceChannel(const RouteContext& context, const QString& channelId);

} // namespace belmiq::devserver
