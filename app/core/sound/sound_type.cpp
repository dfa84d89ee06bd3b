/*
 * Keeps the file, gain, busy rule and player choice of the interface sounds in one constant table
 * and answers four lookups from it. Each lookup searches the table by type and has its own default
 * for a type without a row. No state changes, so the lookups can be called in any order.
 */
#include "core/sound/sound_type.h"

#include <array>

namespace belmiq {

namespace {

struct SoundEntry {
    SoundType type;
    const char* file;
    double gain;
    bool mutedWhileBusy;
    bool ownPlayer;
};

// The size is written out, so a row beyond it does not compile and a new sound needs the number
// raised too. With a row too few, the last entry would be zeroed: type newMessage with a null
// file, hidden behind the real first row.
constexpr std::array<SoundEntry, 23> kCatalogue{{
    {SoundType::newMessage, "new_message.mp3", 1.0, true, false},
    {SoundType::streamStarted, "stream_started.mp3", 0.38, true, false},
    {SoundType::userJoinedChannel, "user_joined.mp3", 0.32, true, false},
    {SoundType::userLeftChannel, "user_left.mp3", 1.0, true, false},
    {SoundType::voiceChannelJoined, "voice_channel_joined.mp3", 0.32, false, false},
    {SoundType::voiceChannelLeft, "voice_channel_left.mp3", 0.46, false, false},
    {SoundType::micMuted, "mic_muted.mp3", 1.0, false, false},
    {SoundType::micUnmuted, "mic_unmuted.mp3", 0.91, false, false},
    {SoundType::soundDeafen, "deafen.mp3", 1.0, false, false},
    {SoundType::soundUndeafen, "undeafen.mp3", 0.91, false, false},
    {SoundType::pttOn, "ptt_on.mp3", 0.2, false, false},
    {SoundType::pttOff, "ptt_off.mp3", 0.1, false, false},
    {SoundType::sparksThunder, "sparks_thunder.mp3", 0.81, true, false},
    {SoundType::sparksRumble1, "sparks_rumble_1.mp3", 0.1, true, false},
    {SoundType::sparksRumble2, "sparks_rumble_2.mp3", 0.1, true, false},
    {SoundType::sparksRumble3, "sparks_rumble_3.mp3", 0.15, true, false},
    {SoundType::sparksStrike2, "sparks_crack_2.mp3", 0.37, true, false},
    {SoundType::sparksStrike3, "sparks_crack_3.mp3", 0.48, true, false},
    {SoundType::sparksStrike4, "sparks_crack_4.mp3", 0.56, true, false},
    {SoundType::forgeRing1, "forge_ring_1.mp3", 0.4, true, true},
    {SoundType::forgeRing2, "forge_ring_2.mp3", 0.28, true, true},
    {SoundType::forgeRing3, "forge_ring_3.mp3", 0.25, true, true},
    {SoundType::forgeThunder, "forge_thunder.mp3", 0.45, true, true},
}};

// Matches by type and not by position, so rows may stand in another order than the enum. The
// pointer leads into the static table and stays valid; null means no row.
const SoundEntry* entryFor(SoundType type) {
    for (const SoundEntry& entry : kCatalogue)
        if (entry.type == type)
            return &entry;
    return nullptr;
}

} // namespace

std::optional<QString> soundFileName(SoundType type) {
    const SoundEntry* entry = entryFor(type);
    if (!entry)
        return std::nullopt;
    return QString::fromLatin1(entry->file);
}

double soundGain(SoundType type) {
    const SoundEntry* entry = entryFor(type);
    return entry ? entry->gain : 1.0;
}

// A type without a row is not muted.
bool soundMutedWhileBusy(SoundType type) {
    const SoundEntry* entry = entryFor(type);
    return entry && entry->mutedWhileBusy;
}

bool soundHasOwnPlayer(SoundType type) {
    const SoundEntry* entry = entryFor(type);
    return entry && entry->ownPlayer;
}

} // namespace belmiq
