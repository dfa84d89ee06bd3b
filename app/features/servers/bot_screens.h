#pragma once

namespace belmiq {

// Installs the bot dialogs that other areas open: the permissions dialog of a bot's profile.
void installBotScreens();

} // namespace belmiq
