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
// Whether `userId` may have a token for the media room `room`: 0 when it may, 404 for a voice
// channel's room ("channel_" and the id) that the user cannot see, 403 without Connect there.
// Rooms that name no channel of the community are the media double's own and stay open.
int voiceRoomRefusal(const DemoState& demo, const CommunityState& community, const QString& userId,
                     const QString& room);

} // namespace belmiq::devserver
