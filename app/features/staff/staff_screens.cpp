/*
 * Fills the shared people dialogs' staffUserSheet hook with a function that starts the staff
 * sheet's coroutine, so those dialogs need not include the staff code.
 */
#include "features/staff/staff_screens.h"

#include "core/utils/spawn.h"
#include "features/staff/widgets/staff_sheets.h"
#include "shared/widgets/people_dialog_seams.h"

#include <QWidget>

namespace belmiq {

void installStaffScreens() {
    PeopleDialogSeams::instance().staffUserSheet = [](QWidget* parent, QString name, QString userId) {
        spawn(showStaffUserSheet(parent, std::move(name), std::move(userId)), parent,
              QStringLiteral("showing a staff sheet"));
    };
}

} // namespace belmiq
