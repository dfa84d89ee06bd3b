#pragma once

#include "core/livekit/room_participant.h"
#include "core/livekit/shown_video_sizes.h"
#include "core/utils/json.h"

#include <QHash>
#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace rtcweave {
class MediaStreamNative;
}

namespace belmiq {

using VoiceFlagMap = QHash<QString, bool>;

// Everything the voice room shows, handed in whole by its opener each time something changes:
// the session's flags and participants, the channel's presence and the user's rights. Every
// action is a callback; an absent one does nothing.
struct VoiceChannelInputs {
    Json channel = Json::object(); // reads "id" and "name"
    bool showHeader = true;
    bool isConnecting = false;
    bool isConnected = false;
    bool isReconnecting = false;
    bool audioPlaybackBlocked = false;
    int connectAttempt = 0;
    int maxConnectAttempts = 3;
    // Local participant first.
    QList<RoomParticipant> participants;
    QString localIdentity;
    std::optional<QHash<QString, RoomConnectionQuality>> connectionQualities;
    std::optional<QList<Json>> presence;
    bool micEnabled = true;
    bool deafened = false;
    bool cameraEnabled = false;
    bool screenSharing = false;
    bool pttEnabled = false;
    bool pttActive = false;
    bool pttMuted = false;
    QHash<QString, double> userVolumes;
    std::optional<QHash<QString, QString>> identityToUserId;
    QHash<QString, QString> avatarUrls;
    std::optional<QHash<QString, QString>> hats;
    QHash<QString, QString> displayNames;
    std::optional<QString> currentUserId;
    std::optional<VoiceFlagMap> presenceDeafened, presenceMicEnabled, presencePttActive, presenceServerMuted,
        presenceServerDeafened;
    bool canDisconnectMembers = false;
    bool canMuteMembers = false;
    bool canDeafenMembers = false;
    bool serverMuted = false;
    bool serverDeafened = false;
    bool canSpeak = true;
    bool canUseCamera = true;
    bool canStream = true;

    std::function<void()> onResumeAudio, onJoin, onLeave, onToggleMic, onToggleDeafen, onToggleCamera,
        onToggleScreenShare;
    // Moves the running camera to a device; an empty id is the default camera.
    std::function<void(const QString& deviceId)> onSelectCamera;
    // While the user shares: another source in the picker, the quality dialog.
    std::function<void()> onChangeScreenShareSource, onChangeScreenShareQuality;
    std::function<void(const QString& userId, double volume, const RoomParticipant& participant)>
        onUserVolumeChanged;
    std::function<void(const QString& userId)> onDisconnectMember;
    // Opens a participant's screen share in the full-screen viewer; absent until that viewer exists.
    std::function<void(const RoomParticipant& participant)> onOpenStream;
    // The stream that shows a participant's camera, or none: the room's received track for a
    // member, the captured camera for the user once the session publishes one.
    std::function<std::shared_ptr<rtcweave::MediaStreamNative>(const RoomParticipant& participant)>
        cameraStream;
    std::function<void(const QString&userId, bool on)> onServerMuteMember, onServerDeafenMember;

    // The picture of a participant's share publication; null while its track has not arrived.
    std::function<std::shared_ptr<rtcweave::MediaStreamNative>(const QString& identity,
                                                               const QString& trackSid)>
        shareStream;
    // Where a share's views tell the size they show a received share at.
    std::function<VideoShownReport(const QString& identity, const QString& trackSid)> shareShownReport;
    // A share tile asks to watch the share full screen, or for its volume.
    std::function<void(const QString&identity)> onOpenShare, onShareVolume;

    QString channelName() const;
    bool isLocal(const RoomParticipant& participant) const { return participant.identity == localIdentity; }
};

// The five presence flags by user id, from the entries' booleans ("mic_enabled" only where it holds one).
struct VoicePresenceFlags {
    VoiceFlagMap deafened, micEnabled, pttActive, serverMuted, serverDeafened;
};
VoicePresenceFlags voicePresenceFlags(const QList<Json>& presence);

} // namespace belmiq
