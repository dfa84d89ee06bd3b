#include "tools/devserver/media_room_speakers.h"

#include <cmath>

namespace belmiq::devserver {

namespace {

// Levels at or above -35 dBov are speech; a quiet room's noise stays far below.
constexpr int kSpeechLevel = 35;

} // namespace

std::map<QString, std::vector<room::SpeakerInfo>> MediaRoomSpeakers::update(const std::vector<Heard>& heard) {
    std::map<QString, std::vector<room::SpeakerInfo>> changes;
    std::map<std::string, bool> active;
    for (const Heard& participant : heard) {
        const bool speaking = participant.loudestLevel <= kSpeechLevel;
        active[participant.participantSid] = speaking;
        const auto before = _active.find(participant.participantSid);
        if ((before == _active.end() ? false : before->second) == speaking)
            continue;
        room::SpeakerInfo info;
        info.set_sid(participant.participantSid);
        info.set_active(speaking);
        // The level as an amplitude share of full scale.
        info.set_level(speaking ? float(std::pow(10.0, -participant.loudestLevel / 20.0)) : 0.0f);
        changes[participant.room].push_back(info);
    }
    _active = std::move(active);
    return changes;
}

bool MediaRoomSpeakers::isActive(const std::string& participantSid) const {
    const auto found = _active.find(participantSid);
    return found != _active.end() && found->second;
}

} // namespace belmiq::devserver
