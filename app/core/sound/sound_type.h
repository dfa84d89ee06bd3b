#pragma once

#include <QString>

#include <optional>

namespace belmiq {

// The interface sounds of the app.
enum class SoundType {
    newMessage,
    streamStarted,
    userJoinedChannel,
    userLeftChannel,
    voiceChannelJoined,
    voiceChannelLeft,
    micMuted,
    micUnmuted,
    soundDeafen,
    soundUndeafen,
    pttOn,
    pttOff,
    sparksThunder,
    sparksRumble1,
    sparksRumble2,
    sparksRumble3,
    sparksStrike2,
    sparksStrike3,
    sparksStrike4,
    forgeRing1,
    forgeRing2,
    forgeRing3,
    forgeThunder,
};

// File name inside the interface sound folder; none for a type without a file.
std::optional<QString> soundFileName(SoundType type);
// Multiplies the notification volume; 1.0 for a type without an entry.
double soundGain(SoundType type);
// Silent while the user's status is "busy".
bool soundMutedWhileBusy(SoundType type);
// Forge sounds get a player each so that they overlap; the others share one.
bool soundHasOwnPlayer(SoundType type);

} // namespace belmiq
