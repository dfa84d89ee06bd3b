#pragma once

#include "core/utils/json.h"

#include <QColor>
#include <QList>
#include <QString>
#include <optional>

namespace belmiq {

struct RoomParticipant;

// The surfaces of the voice room's own controls.
enum class VoiceFill { danger, warning, accent, neutral, disabled };
QColor voiceFillColour(VoiceFill fill);
// The blue that marks a share: its tile's outline and its screen-share icons.
QColor shareBlue();

enum class VoiceGlyph {
    mic,
    micOff,
    headset,
    headsetOff,
    camera,
    cameraOff,
    share,
    stopShare,
    callEnd,
    volumeLow,
    volumeOff,
    cross,
    fullscreen,
    // The video menu's other screen, its quality and the other camera.
    desktop,
    tune,
    cameraSwitch,
};

// How one control of the action row looks and whether it acts.
struct VoiceControlLook {
    VoiceFill fill = VoiceFill::neutral;
    VoiceGlyph glyph = VoiceGlyph::mic;
    QString tooltipKey;
    bool enabled = true;
    // The icon is white on a moderator's warning, grey without the right, else the fill's own.
    bool whiteIcon = false;
    bool greyIcon = false;
    // The push-to-talk dot: none, or green while the key is held and red otherwise.
    std::optional<bool> transmitting;
    // The combined video button's face: a second glyph after a thin divider, then the expand mark.
    std::optional<VoiceGlyph> secondGlyph;
    bool expands = false;

    bool operator==(const VoiceControlLook&) const = default;
};

// The user's own state in the room, as the action row reads it.
struct VoiceControlFacts {
    bool micEnabled = true;
    bool deafened = false;
    bool cameraEnabled = false;
    bool screenSharing = false;
    bool pttEnabled = false;
    bool pttActive = false;
    bool pttMuted = false;
    bool serverMuted = false;
    bool serverDeafened = false;
    bool canSpeak = true;
    bool canUseCamera = true;
    bool canStream = true;
};

VoiceControlLook microphoneLook(const VoiceControlFacts& facts);
VoiceControlLook deafenLook(const VoiceControlFacts& facts);
VoiceControlLook cameraLook(const VoiceControlFacts& facts);
VoiceControlLook screenShareLook(const VoiceControlFacts& facts);
// The one video button of a narrow window where both the camera and sharing are allowed.
VoiceControlLook videoMenuLook(const VoiceControlFacts& facts);

// "connecting" on the first attempt, "connecting_attempt" with the attempt and total after it.
QString voiceConnectingLabel(int attempt, int maxAttempts);
// Up to five names of who is in the room, or "voice_channel_empty".
QString voicePresenceSubtitle(const std::optional<QList<Json>>& presence);
// The account is listed in the room's presence (joined from elsewhere).
bool voiceUserInPresence(const std::optional<QList<Json>>& presence, const std::optional<QString>& userId);

// Columns of the tile grid for n participants, and of the share area for k sharers.
int voiceTileColumns(int participants);
int voiceShareColumns(int sharers);

// Speaking now: the local participant with its own voice activity, the room's flag, or a level above 0.01.
bool rawSpeaking(const RoomParticipant& participant, bool isLocal, bool localVadActive);
// 0 while silent; otherwise three times the level within 0.35..1.
double speechLevel(const RoomParticipant& participant, bool isLocal, bool forced = false,
                   bool localVadActive = false);

} // namespace belmiq
