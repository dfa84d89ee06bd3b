/*
 * Turns voice room state into what its controls, captions and grids show. The look functions take
 * a VoiceControlFacts and return a new VoiceControlLook that names its surface by role and its
 * icon by glyph; voiceFillColour later maps the role to a theme colour. Where several states hold
 * at once, the order of the conditions decides which one is seen. The remaining functions word the
 * connecting and presence captions, choose column counts, and derive a speech level from a
 * participant. Nothing here keeps state of its own, so the functions can be called in whatever
 * order suits the caller.
 */
#include "features/voice/widgets/voice_room_looks.h"

#include "core/constants/app_colors.h"
#include "core/l10n/translations.h"
#include "core/livekit/room_participant.h"

#include <algorithm>

namespace belmiq {

QColor voiceFillColour(VoiceFill fill) {
    switch (fill) {
    case VoiceFill::danger:
        return AppColors::dangerFill();
    case VoiceFill::warning:
        return AppColors::warnFill();
    case VoiceFill::accent:
        return AppColors::primary();
    case VoiceFill::neutral:
        return AppColors::cardBackground();
    case VoiceFill::disabled:
        return AppColors::slab();
    }
    // Reached only by a value outside the enumerators. The switch has no default, so a compiler
    // can warn when a new fill is added without a colour.
    return AppColors::cardBackground();
}

QColor shareBlue() {
    return {0x58, 0x65, 0xF2};
}

VoiceControlLook microphoneLook(const VoiceControlFacts& f) {
    // A server deafen counts towards the warning look below but not here, so on its own it leaves
    // the button enabled.
    const bool maySpeak = f.canSpeak && !f.serverMuted;
    const bool forcedMute = f.serverMuted || f.serverDeafened;
    VoiceControlLook look;
    look.whiteIcon = forcedMute;
    // Excluding the forced case keeps the two icon flags from being set together: a moderator's
    // white wins over the grey of a missing right.
    look.greyIcon = !forcedMute && !maySpeak;
    look.enabled = maySpeak;
    if (f.pttEnabled) {
        // The first match wins: moderator, then permission, then the user's own mute, then the
        // key. With pttMuted and pttActive both set the fill is danger, not accent.
        look.fill = forcedMute    ? VoiceFill::warning
                    : !maySpeak   ? VoiceFill::disabled
                    : f.pttMuted  ? VoiceFill::danger
                    : f.pttActive ? VoiceFill::accent
                                  : VoiceFill::neutral;
        look.glyph = f.pttMuted ? VoiceGlyph::micOff : VoiceGlyph::mic;
        look.tooltipKey = f.pttMuted ? QStringLiteral("unmute") : QStringLiteral("push_to_talk");
        // While muted the value stays unset, which means no dot at all; false would mean a dot for
        // a released key.
        if (!f.pttMuted)
            look.transmitting = f.pttActive;
        return look;
    }
    look.fill = forcedMute     ? VoiceFill::warning
                : !maySpeak    ? VoiceFill::disabled
                : f.micEnabled ? VoiceFill::neutral
                               : VoiceFill::danger;
    // The glyph follows the user's own switch even under a forced mute, so a plain microphone can
    // sit on the warning fill.
    look.glyph = f.micEnabled ? VoiceGlyph::mic : VoiceGlyph::micOff;
    look.tooltipKey = forcedMute ? QStringLiteral("voice_server_muted_tooltip")
                      : maySpeak ? (f.micEnabled ? QStringLiteral("mute") : QStringLiteral("unmute"))
                                 : QStringLiteral("no_speak_permission");
    return look;
}

// A server deafen outranks the user's own in fill and tooltip, but the glyph shows just the user's
// own choice. With serverDeafened set and deafened clear, the result is a plain headset on the
// warning fill, disabled.
VoiceControlLook deafenLook(const VoiceControlFacts& f) {
    VoiceControlLook look;
    look.fill = f.serverDeafened ? VoiceFill::warning : f.deafened ? VoiceFill::danger : VoiceFill::neutral;
    look.glyph = f.deafened ? VoiceGlyph::headsetOff : VoiceGlyph::headset;
    look.whiteIcon = f.serverDeafened;
    look.tooltipKey = f.serverDeafened ? QStringLiteral("voice_server_deafened_tooltip")
                      : f.deafened     ? QStringLiteral("unmute_all_sound")
                                       : QStringLiteral("mute_all_sound");
    look.enabled = !f.serverDeafened;
    return look;
}

namespace {

// Shared rule of the camera and share buttons. A missing right outranks the on state in fill and
// tooltip, while the glyph still follows the on state. The keys are read as Latin-1, so they must
// stay plain ASCII or Latin-1 text.
VoiceControlLook videoLook(bool allowed, bool on, VoiceGlyph onGlyph, VoiceGlyph offGlyph, const char* offKey,
                           const char* onKey, const char* deniedKey) {
    VoiceControlLook look;
    look.fill = !allowed ? VoiceFill::disabled : on ? VoiceFill::accent : VoiceFill::neutral;
    look.glyph = on ? onGlyph : offGlyph;
    look.greyIcon = !allowed;
    look.enabled = allowed;
    look.tooltipKey = QString::fromLatin1(!allowed ? deniedKey : on ? onKey : offKey);
    return look;
}

} // namespace

VoiceControlLook cameraLook(const VoiceControlFacts& f) {
    return videoLook(f.canUseCamera, f.cameraEnabled, VoiceGlyph::camera, VoiceGlyph::cameraOff,
                     "voice_camera_turn_on", "voice_camera_turn_off", "no_camera_permission");
}

// The glyph while sharing shows what a click does (stop), whereas the camera button's glyph shows
// the present state. Both tooltips name the action.
VoiceControlLook screenShareLook(const VoiceControlFacts& f) {
    return videoLook(f.canStream, f.screenSharing, VoiceGlyph::stopShare, VoiceGlyph::share,
                     "voice_share_screen", "screen_share_stop", "no_stream_permission");
}

// Permissions are not read here and enabled keeps its default of true, so the caller has to decide
// when this button applies. The camera takes the first glyph: with both on it is camera then
// share, with sharing alone it is share and no second glyph.
VoiceControlLook videoMenuLook(const VoiceControlFacts& f) {
    VoiceControlLook look;
    look.fill = f.cameraEnabled || f.screenSharing ? VoiceFill::accent : VoiceFill::neutral;
    look.glyph = f.cameraEnabled ? VoiceGlyph::camera : f.screenSharing ? VoiceGlyph::share : VoiceGlyph::cameraOff;
    if (f.cameraEnabled && f.screenSharing)
        look.secondGlyph = VoiceGlyph::share;
    look.expands = true;
    look.tooltipKey = QStringLiteral("voice_camera_settings");
    return look;
}

// Zero and negative attempts also count as the first. Attempt 2 of 5 fills the placeholders with
// "2" and "5".
QString voiceConnectingLabel(int attempt, int maxAttempts) {
    if (attempt <= 1)
        return l10n::tr(QStringLiteral("connecting"));
    return l10n::trArgs(QStringLiteral("connecting_attempt"),
                        {{QStringLiteral("attempt"), QString::number(attempt)},
                         {QStringLiteral("total"), QString::number(maxAttempts)}});
}

namespace {

// A presence field as text: a string as it is, a number in decimal, anything else empty.
QString presenceFieldText(const Json& entry, const char* key) {
    // A const lookup cannot insert a missing key, so the shape and the key are checked before the
    // value is read.
    if (!entry.is_object() || !entry.contains(key))
        return {};
    const Json& value = entry[key];
    if (value.is_string())
        return jsonToQString(value);
    // A number becomes its JSON text, so a numeric id 42 compares equal to the string "42".
    if (value.is_number())
        return QString::fromStdString(value.dump());
    return {};
}

} // namespace

// Entries without a usable username are skipped, and if none has one the caption is the empty-room
// text. Seven named entries give five names followed by the "and more" text.
QString voicePresenceSubtitle(const std::optional<QList<Json>>& presence) {
    if (presence && !presence->isEmpty()) {
        QStringList names;
        for (const Json& entry : *presence) {
            const QString name = presenceFieldText(entry, "username");
            if (!name.isEmpty() && names.size() < 5)
                names << name;
        }
        if (!names.isEmpty()) {
            QString subtitle = names.join(QStringLiteral(", "));
            if (presence->size() > 5)
                subtitle += u' ' + l10n::tr(QStringLiteral("voice_channel_and_more"));
            return subtitle;
        }
    }
    return l10n::tr(QStringLiteral("voice_channel_empty"));
}

bool voiceUserInPresence(const std::optional<QList<Json>>& presence, const std::optional<QString>& userId) {
    // The empty id must be refused: an entry lacking user_id reads as empty text and would
    // otherwise match it.
    if (!presence || !userId || userId->isEmpty())
        return false;
    return std::any_of(presence->begin(), presence->end(),
                       [&](const Json& entry) { return presenceFieldText(entry, "user_id") == *userId; });
}

// 0 or 1 participants give one column, 2 to 4 give two, 5 and up give three.
int voiceTileColumns(int participants) {
    return participants <= 1 ? 1 : participants <= 4 ? 2 : 3;
}

int voiceShareColumns(int sharers) {
    // The lower bound keeps a column even with no sharers; 1 gives 1, and 2 or more give 2.
    return sharers > 2 ? 2 : std::max(1, sharers);
}

bool rawSpeaking(const RoomParticipant& participant, bool isLocal, bool localVadActive) {
    return (isLocal && localVadActive) || participant.speaking || participant.audioLevel > 0.01;
}

// The floor of 0.35 keeps quiet speech visible: a level of 0.02 triples to 0.06 and is raised to
// 0.35, 0.2 gives 0.6, and 0.4 is cut to 1. With forced set, a silent participant gets the floor
// too.
double speechLevel(const RoomParticipant& participant, bool isLocal, bool forced, bool localVadActive) {
    if (!forced && !rawSpeaking(participant, isLocal, localVadActive))
        return 0;
    return std::clamp(participant.audioLevel * 3, 0.35, 1.0);
}

} // namespace belmiq
