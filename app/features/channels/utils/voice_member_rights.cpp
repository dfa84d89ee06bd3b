/*
 * Derives moderation rights from a permission mask and the identity of the target. An empty id, a
 * bot or the user themselves gets a result with every right false, before the mask is looked at.
 */
#include "features/channels/utils/voice_member_rights.h"

namespace belmiq {

namespace {

bool holds(qint64 permissions, qint64 bit) {
    // Administrator satisfies every check: 0x40 alone passes for 0x20, 0x200 and 0x400.
    return (permissions & (kAdministratorBit | bit)) != 0;
}

} // namespace

VoiceModeration voiceModerationOf(qint64 permissions, const QString& userId, const std::optional<QString>& me,
                                  const QString& ownerId) {
    VoiceModeration may;
    const bool otherHuman = !userId.isEmpty() && !userId.startsWith(QLatin1String("bot:")) && userId != me;
    if (!otherHuman)
        return may;
    may.disconnect = holds(permissions, kManageMembersBit);
    may.serverMute = holds(permissions, kMuteMembersBit);
    may.serverDeafen = holds(permissions, kDeafenMembersBit);
    // Kick and ban need the same bit as disconnect.
    may.kick = may.disconnect && userId != ownerId;
    may.ban = may.kick;
    return may;
}

bool canMoveVoiceMembers(qint64 permissions) {
    return holds(permissions, kManageMembersBit);
}

} // namespace belmiq
