#pragma once

namespace belmiq {

// Installs the ban and time-out dialogs where member rows and profiles open them.
void installModerationScreens();

} // namespace belmiq
