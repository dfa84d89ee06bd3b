#pragma once

#include <QList>
#include <QVariant>

namespace belmiq {

class RoomClient;

// What the voice views show of a room, flattened: the room's state, metadata and recording flag,
// then each participant (local first) with its identity, name, metadata, microphone mute,
// quality, rights, attributes and tracks. Speaking and audio levels are left out, so a change of
// only those compares equal.
QList<QVariant> voiceRoomSnapshot(const RoomClient& room);

} // namespace belmiq
