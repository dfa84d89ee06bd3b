#pragma once

namespace belmiq {

// Installs the forge's pages where the app shows them: the settings dialog's forge tab and the
// account tab's animated-avatar note. Called when the signed-in home screen starts.
void installForgeScreens();

} // namespace belmiq
