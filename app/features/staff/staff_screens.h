#pragma once

namespace belmiq {

// Installs the staff's account sheet where profiles open it.
void installStaffScreens();

} // namespace belmiq
