/*
 * Fills the shared dialog seams with the ban, time-out and report dialogs, so that code opening
 * them can go through PeopleDialogSeams without including the dialogs' own headers.
 */
#include "features/servers/moderation_screens.h"

#include "core/utils/spawn.h"
#include "features/servers/widgets/ban_dialog.h"
#include "features/servers/widgets/timeout_dialog.h"
#include "shared/widgets/people_dialog_seams.h"
#include "shared/widgets/report_dialog.h"

namespace belmiq {

void installModerationScreens() {
    PeopleDialogSeams& seams = PeopleDialogSeams::instance();
    seams.ban = [](QWidget* parent, QString name, QString userId) {
        return showBanDialog(parent, std::move(name), std::move(userId));
    };
    seams.timeout = [](QWidget* parent, QString name, QString userId) {
        return showTimeoutDialog(parent, std::move(name), std::move(userId));
    };
    // A profile's or a person card's report entry, wherever the app shows them first.
    seams.report = [](QWidget* parent, Json context, QString targetId, QString kind) {
        // This handler returns nothing, so the dialog's task is handed to spawn rather than back
        // to the caller, as the two handlers above do.
        spawn(showReportDialog(parent, std::move(context), std::move(targetId), std::move(kind)), parent,
              QStringLiteral("reporting"));
    };
}

} // namespace belmiq
