#pragma once

#include <QStringList>

namespace belmiq {

// What the viewer may do to members, from their permission bits.
struct MemberManagementRights {
    bool manageMembers = false; // Administrator or Manage Members
    bool manageRoles = false;   // Administrator or Manage Roles
    bool timeout = false;       // Administrator or Timeout Members

    static MemberManagementRights of(qint64 bits);
};

// The member's row as the viewer sees it.
struct MemberRowPlace {
    bool self = false;
    bool owner = false;
};

// The row menu's action values in order ("nickname", "roles", "timeout", "kick", "ban"); empty
// when the row has no menu. `canAssignRoles`: the role dialog is there to open.
QStringList memberManagementEntries(const MemberManagementRights& rights, const MemberRowPlace& row,
                                    bool canAssignRoles);

} // namespace belmiq
