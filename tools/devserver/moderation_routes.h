#pragma once

#include "tools/devserver/route_context.h"

namespace belmiq::devserver {

// Moderation of the community, each with its right and never against its owner: kicks and
// nicknames (manage members), time-outs (time out members; the member cannot send until it
// ends), bans (manage members; the member leaves and, when asked, their messages of the last
// hour or all of them go), the invite list and its deletions (manage server), and server mute,
// deafen (mute and deafen members), disconnect and move in voice (manage members). Changes go
// to all as "member_removed" (reason "kick" or "ban" with the "ban_reason"), "member_unbanned",
// "member_timed_out", "member_timeout_cleared", "member_updated", "messages_purged" and the
// voice channels' "voice_presence_update"; the user acted on in voice also gets "voice_move",
// "voice_kick", "voice_server_mute" or "voice_server_deafen".
void addModerationRoutes(const RouteContext& context);

// Stops the member from sending for `seconds` and tells everyone; the end as ISO 8601.
QString timeOutMember(const RouteContext& context, const QString& userId, qint64 seconds,
                      const QString& reason);

} // namespace belmiq::devserver
