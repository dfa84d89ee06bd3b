/*
 * Sets the shared seam's assignRoles callback to open the role assign dialog, so shared widgets
 * need no include of this feature.
 */
#include "features/servers/role_screens.h"

#include "features/servers/widgets/role_assign_dialog.h"
#include "shared/widgets/people_dialog_seams.h"

namespace belmiq {

void installRoleScreens() {
    PeopleDialogSeams::instance().assignRoles = [](QWidget* parent, QString userId, QStringList roleIds) {
        return RoleAssignDialog::openAndWait(parent, std::move(userId), std::move(roleIds));
    };
}

} // namespace belmiq
