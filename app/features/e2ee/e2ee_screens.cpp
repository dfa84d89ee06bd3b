/*
 * Fills the seams through which settings, people dialogs and direct messages open encryption
 * screens, so those areas need not include them. It has to run before the first of those seams is
 * used.
 */
#include "features/e2ee/e2ee_screens.h"

#include "core/crypto/e2ee_service.h"
#include "core/utils/spawn.h"
#include "features/e2ee/widgets/e2ee_restore_flow.h"
#include "features/e2ee/widgets/e2ee_settings_panel.h"
#include "features/e2ee/widgets/key_change_dialog.h"
#include "features/e2ee/widgets/safety_number_dialog.h"
#include "features/settings/settings_seams.h"
#include "shared/widgets/e2ee_dialog_seams.h"
#include "shared/widgets/people_dialog_seams.h"

#include <QWidget>

namespace belmiq {

void installE2eeScreens() {
    SettingsSeams::instance().encryptionPanel = [] { return new E2eeSettingsPanel; };
    PeopleDialogSeams::instance().safetyNumber = [](QWidget* parent, std::optional<QString> name, QString userId) {
        // This seam returns nothing, so the task is spawned here with the parent as its context;
        // the two dialog seams below return theirs for the caller to await.
        spawn(showSafetyNumberDialog(parent, std::move(name), std::move(userId)), parent,
              QStringLiteral("showing a safety number"));
    };
    E2eeDialogSeams& dialogs = E2eeDialogSeams::instance();
    dialogs.restore = [](QWidget* parent) {
        // The service and its fingerprint are read at each opening, not when the seam is
        // installed.
        E2eeService& service = E2eeService::instance();
        return showE2eeRestoreFlow(parent, service.fingerprint(), service);
    };
    dialogs.keyChange = [](QWidget* parent, std::optional<QString> name, QString partnerId) {
        return showKeyChangeDialog(parent, std::move(name), std::move(partnerId));
    };
}

} // namespace belmiq
