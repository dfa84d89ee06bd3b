#pragma once

#include "core/utils/json.h"

class QWidget;

namespace belmiq::testing {

// The forge as shown: {"balance": the balance pill's number, "selected": the preview's item name
// ("" with nothing selected), "action": "buy", "wear", "wearing" or "", "animate_status": the
// animated-avatar card's status line, "celebration": null or {"name", "finished": its Wear and
// Close usable, "worn": its worn mark shown}}, null while the forge is not on screen.
Json readForgeScreen(QWidget& window);

// The animated-avatar note under an avatar editor: its text while shown, else null.
Json readAvatarNote(QWidget& window);

} // namespace belmiq::testing
