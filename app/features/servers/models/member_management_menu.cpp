/*
 * Decodes permission bits into three rights, then combines those with the row's relation to the
 * viewer into the ordered action list of a member's menu.
 */
#include "features/servers/models/member_management_menu.h"

#include "core/models/permissions.h"

namespace belmiq {

MemberManagementRights MemberManagementRights::of(qint64 bits) {
    // Administrator is part of each mask, so that bit alone grants all three rights.
    const auto holds = [bits](qint64 bit) { return (bits & (permission::administrator | bit)) != 0; };
    return {holds(permission::manageMembers), holds(permission::manageRoles),
            holds(permission::timeoutMembers)};
}

QStringList memberManagementEntries(const MemberManagementRights& rights, const MemberRowPlace& row,
                                    bool canAssignRoles) {
    // Nobody moderates the owner or themselves; roles stay editable on one's own row.
    const bool moderatable = (rights.manageMembers || rights.timeout) && !row.owner && !row.self;
    // False on the owner's row unless it is the viewer's own: with every right, another viewer
    // gets an empty list there, while the owner can still get "roles".
    const bool rolesEditable = rights.manageRoles && (row.self || !row.owner);
    QStringList entries;
    if (rights.manageMembers && moderatable)
        entries << QStringLiteral("nickname");
    if (rolesEditable && canAssignRoles)
        entries << QStringLiteral("roles");
    if (rights.timeout && moderatable)
        entries << QStringLiteral("timeout");
    if (rights.manageMembers && moderatable)
        entries << QStringLiteral("kick") << QStringLiteral("ban");
    return entries;
}

} // namespace belmiq
