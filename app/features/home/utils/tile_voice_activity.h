#pragma once

#include "features/channels/services/channel_voice_presence.h"

#include <QString>

#include <optional>

namespace belmiq {

// Who is in the voice channels of one server, as its tile's chip shows it.
struct TileVoiceActivity {
    VoicePresenceMap presenceByChannel;
    TextMap channelNames;
    int userCount = 0; // distinct non-empty user ids

    bool operator==(const TileVoiceActivity&) const = default;
};

// The chip of a server's tile, or none when nobody is there. The user's own entries are left
// out unless the user is connected to voice on this very server (`connectedHere`), so a stale
// entry elsewhere never shows a chip.
std::optional<TileVoiceActivity> tileVoiceActivity(const std::optional<VoicePresenceMap>& presence,
                                                   const TextMap& channelNames,
                                                   const std::optional<QString>& currentUserId, bool connectedHere);

} // namespace belmiq
