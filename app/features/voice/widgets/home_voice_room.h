#pragma once

#include "core/models/channel.h"
#include "features/channels/services/channel_voice_presence.h"

#include <QPointer>
#include <functional>
#include <memory>
#include <optional>

class QWidget;
namespace rtcweave {
class MediaStreamNative;
}

namespace belmiq {

class RoomClient;
struct RoomParticipant;
class VoiceSession;

// Where the home screen's voice room takes what it shows besides the session.
struct HomeVoiceRoomSources {
    VoiceSession& session;
    // The selected server's voice presence; may be null, or go with a server change.
    QPointer<ChannelVoicePresence> presence;
    std::function<TextMap()> displayNames; // "bot:" identities -> names
    std::optional<QString> currentUserId;
};

// The stream that draws a remote participant's camera as the room received it, or none.
std::shared_ptr<rtcweave::MediaStreamNative> voiceRoomCameraStream(const RoomClient* room,
                                                                   const RoomParticipant& participant);

// The voice room of a community voice channel, fed from the session and the channel's presence
// and built again with fresh inputs whenever either changes. `chatToggle` may be null (narrow windows).
QWidget* makeHomeVoiceRoom(const HomeVoiceRoomSources& sources, const Channel& channel, QWidget* chatToggle);

} // namespace belmiq
