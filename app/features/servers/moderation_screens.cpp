#include "features/servers/moderation_screens.h"

#include "features/servers/widgets/ban_dialog.h"
#include "features/servers/widgets/timeout_dialog.h"
#include "shared/widgets/people_dialog_seams.h"

namespace belmiq {

void installModerationScreens() {
    PeopleDialogSeams& seams = PeopleDialogSeams::instance();
    seams.ban = [](QWidget* parent, QString name, QString userId) {
        return showBanDialog(parent, std::move(name), std::move(userId));
    };
    seams.timeout = [](QWidget* parent, QString name, QString userId) {
        return showTimeoutDialog(parent, std::move(name), std::move(userId));
    };
}

} // namespace belmiq
