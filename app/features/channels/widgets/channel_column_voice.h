#pragma once

#include "core/utils/json.h"

#include <QHash>
#include <QString>
#include <optional>

namespace belmiq {

// The voice session's side of the channel column: the room the user is in and their own flags.
struct ChannelColumnVoice {
    std::optional<Json> connectedVoiceChannel; // the connected voice channel's map; none when not in voice
    bool micEnabled = true;
    bool deafened = false;
    bool pushToTalk = false;
    bool pttActive = false; // the push-to-talk key is held and the microphone transmits
    bool pttMuted = false;  // muted while in push-to-talk mode
    bool cameraEnabled = false;
    std::optional<QString> avatarUrl;
    QHash<QString, double> userVolumes; // the playback volume set for a user id; 1.0 when absent
};

} // namespace belmiq
