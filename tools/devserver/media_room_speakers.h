#pragma once

#include "core/livekit/protocol/room_signal.pb.h"

#include <QString>
#include <map>
#include <string>
#include <vector>

namespace belmiq::devserver {

// Who speaks, as a media server tells it from the sound level its participants' packets carry:
// a participant whose loudest level over the last moment reached the speech level is active, and
// only a change of who is active is announced to the room.
class MediaRoomSpeakers {
public:
    // A participant's loudest level since the last update, in -dBov (0 loudest .. 127 silent).
    struct Heard {
        QString room;
        std::string participantSid;
        int loudestLevel = 127;
    };

    // The speakers whose activity changed, by room; a participant not heard of is forgotten.
    std::map<QString, std::vector<room::SpeakerInfo>> update(const std::vector<Heard>& heard);
    bool isActive(const std::string& participantSid) const;

private:
    std::map<std::string, bool> _active; // by participant sid
};

} // namespace belmiq::devserver
