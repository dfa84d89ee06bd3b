#pragma once

#include "core/utils/json.h"

class QWidget;

namespace belmiq::testing {

// What the app shows of bots:
// {"catalogue": the bot ids of the cards the discover page shows, in order, null while none shows,
//  "dialogs": the bot dialogs open over the window, by name,
//  "credentials": the open credentials dialog's {"key" (null without one), "secret"}, else null,
//  "my_bots": the bot ids of the settings' developer list, null while it is not shown,
//  "my_public_bots": those of them marked as listed publicly,
//  "installed": the bot ids of the server settings' bots page, null while it is not shown}.
Json readBotsScreen(QWidget& window);

} // namespace belmiq::testing
