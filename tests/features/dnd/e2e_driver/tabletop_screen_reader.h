#pragma once

#include "core/utils/json.h"

class QWidget;

namespace belmiq::testing {

// The sidebar beside a game channel, null while none shows: {"tab": "characters" or "members",
// the selected tab, "characters": the names on the characters tab's tiles}.
Json readGameSidebar(QWidget& window);
// The character wizard over the window, null while it is closed: {"step": its step counter,
// "traits": {race trait index: its description, for each description shown}}.
Json readCharacterWizard(QWidget& window);

} // namespace belmiq::testing
