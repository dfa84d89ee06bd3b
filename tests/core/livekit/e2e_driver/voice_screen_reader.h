#pragma once

#include "core/utils/json.h"

class QWidget;

namespace belmiq::testing {

class PlayedSound;
class PlayedVideo;

// What the home screen shows of voice in `window`, and what the client plays:
// {"members": {channel id: [{"user": id, "texts": [what its row under the channel reads]}]},
//  "panel": null outside a room, else the column's voice panel: {"channel": the room's name as
//   painted, "mic": the microphone button's name ("Mute", "Unmute", "Push to talk"), "mic_dot":
//   the colour of its push-to-talk dot ("" for none), "camera": the camera mark shows},
//  "room": [the identities the shown voice room has a member row, tile or bubble for],
//  "status": what the room's status chip reads ("Connected"; "" without a room),
//  "cameras": {identity: {"playing": frames keep coming to the camera picture the room shows of
//   that member, "varied": what it draws is more than a flat colour}},
//  "shares": {identity: the name of the tile or chip that opens that member's share},
//  "share_pictures": {identity: {"shown": {"width", "height"} of the box the room's tile draws
//   the share in, "picture": {"playing", "width", "height"} of the frames it is given, or null}},
//  "share_viewer": null, or the full-screen viewer: {"title", "no_longer_sharing", "picture"},
//  "hears": a tone plays, "heard_hz": its pitch, "first_heard_ms", "loud_since_ms" (see PlayedSound)}.
Json readVoiceScreen(QWidget& window, const PlayedSound& played, const PlayedVideo& video);

} // namespace belmiq::testing
