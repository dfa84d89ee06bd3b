/*
 * Plugs BotPermissionsDialog into the shared botPermissions seam, so that code using the seam need
 * not include this feature; run it before the seam is used.
 */
#include "features/servers/bot_screens.h"

#include "features/servers/widgets/bot_permissions_dialog.h"
#include "shared/widgets/people_dialog_seams.h"

namespace belmiq {

void installBotScreens() {
    PeopleDialogSeams::instance().botPermissions = [](QWidget* parent, QString name, qint64 requested,
                                                      qint64 granted) {
        return BotPermissionsDialog::ask(parent, std::move(name), requested, granted);
    };
}

} // namespace belmiq
