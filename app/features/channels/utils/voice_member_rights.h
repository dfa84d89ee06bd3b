#pragma once

#include <QString>
#include <optional>

namespace belmiq {

// What the signed-in user may do to one person in voice, from their permission bits in the
// server. Nobody moderates themselves or a bot, and the owner can be silenced or sent out of
// a room but never kicked or banned.
struct VoiceModeration {
    bool disconnect = false;
    bool serverMute = false;
    bool serverDeafen = false;
    bool kick = false;
    bool ban = false;

    bool any() const { return disconnect || serverMute || serverDeafen || kick || ban; }
    bool operator==(const VoiceModeration&) const = default;
};

inline constexpr qint64 kManageMembersBit = 0x20;
inline constexpr qint64 kAdministratorBit = 0x40;
inline constexpr qint64 kMuteMembersBit = 0x200;
inline constexpr qint64 kDeafenMembersBit = 0x400;

VoiceModeration voiceModerationOf(qint64 permissions, const QString& userId, const std::optional<QString>& me,
                                  const QString& ownerId);

// Moving people between voice channels.
bool canMoveVoiceMembers(qint64 permissions);

} // namespace belmiq
