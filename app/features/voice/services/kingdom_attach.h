#pragma once

// The voice session's one call into the kingdom game: a room has connected.

namespace belmiq {

class RoomClient;

// Makes the kingdom session of this room the app's active one; it ends with the room.
void attachKingdomSession(RoomClient* room);

} // namespace belmiq
