/*
 * Decides from plain facts which moderation and profile actions are offered; nothing here looks
 * anything up or keeps state. canModerateProfile() rules people out step by step and leaves the
 * member list to canModerateMember().
 */
#include "features/profile/moderation_visibility.h"

#include "core/models/permissions.h"

namespace belmiq {

bool canModerateMember(const std::optional<QStringList>& memberIds, const QString& userId) {
    if (userId.isEmpty())
        return false;
    if (memberIds && !memberIds->isEmpty())
        return memberIds->contains(userId);
    return true;
}

bool canModerateProfile(const ProfileModeration& moderation, const QString& userId,
                        const QString& signedInUserId) {
    if (!moderation.serverId)
        return false;
    if (userId.isEmpty() || userId == signedInUserId || userId == moderation.ownerId)
        return false;
    // One of the two bits is enough.
    if (!(moderation.permissions & (permission::administrator | permission::manageMembers)))
        return false;
    return canModerateMember(moderation.memberIds, userId);
}

QStringList profileActionsFor(const ProfileActionFacts& facts) {
    QStringList actions;
    const bool canAct = !facts.self && !facts.guest;
    if (canAct)
        actions << QStringLiteral("friend");
    if (canAct && !facts.blocked)
        actions << QStringLiteral("block");
    if (canAct && facts.canVerify)
        actions << QStringLiteral("safety");
    if (canAct && !facts.selfHosted)
        actions << QStringLiteral("report");
    // Not tied to canAct: canModerate arrives already decided. With every fact false the list is
    // friend, block, report.
    if (facts.canModerate)
        actions << QStringLiteral("kick") << QStringLiteral("ban");
    if (facts.staff && !facts.self)
        actions << QStringLiteral("staff");
    return actions;
}

} // namespace belmiq
