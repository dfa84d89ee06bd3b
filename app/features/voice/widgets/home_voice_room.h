#pragma once

#include "core/models/channel.h"
#include "features/channels/services/channel_voice_presence.h"

#include <QHash>
#include <QPointer>
#include <QString>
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

// What the voice room of a direct-message call shows besides the session.
struct DmCallRoomSources {
    QString conversationId;
    QString title;                        // the call target's title
    QHash<QString, QString> avatarUrls;   // participant id -> non-empty avatar URL
    QHash<QString, QString> displayNames; // participant id -> display name, else user name
    std::optional<QString> currentUserId;
    std::function<void()> onStartCall; // the join face's button: start the call again
};

struct VoiceChannelInputs;
// The call room's inputs: no header, the session's flags unfiltered, no presence, hats or
// moderation; the rights from the call's permission bits.
VoiceChannelInputs dmCallRoomInputs(VoiceSession& session, const DmCallRoomSources& call);
// The voice room of the session's direct-message call, rebuilt whenever the session changes.
QWidget* makeDmCallRoom(VoiceSession& session, const DmCallRoomSources& call);

// The stream that draws a remote participant's camera as the room received it, or none.
std::shared_ptr<rtcweave::MediaStreamNative> voiceRoomCameraStream(const RoomClient* room,
                                                                   const RoomParticipant& participant);

// One member's share of the session's room on a full window, titled by `displayNames`, else
// "Bot" for a voice bot, else the member's name or identity; nothing without such a share.
void openScreenShareFullscreen(VoiceSession& session, const QString& identity, const TextMap& displayNames);

// The voice room of a community voice channel, fed from the session and the channel's presence
// and built again with fresh inputs whenever either changes. `chatToggle` may be null (narrow windows).
QWidget* makeHomeVoiceRoom(const HomeVoiceRoomSources& sources, const Channel& channel, QWidget* chatToggle);

} // namespace belmiq
