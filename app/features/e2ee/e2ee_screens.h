#pragma once

namespace belmiq {

// Installs the encryption screens where other areas open them: the settings' encryption tab,
// the safety number of profiles and member menus, and the restore and key change dialogs of
// the direct-message view.
void installE2eeScreens();

} // namespace belmiq
