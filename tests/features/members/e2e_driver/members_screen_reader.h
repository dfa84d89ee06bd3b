#pragma once

#include "core/utils/json.h"

class QWidget;

namespace belmiq::testing {

// The members panel beside a channel, null while none shows: {"header": its heading with the
// count, "rows": [{"key", "texts": [what the row reads], "cosmetics": [the names the pointer
// finds on the avatar's hat and weapon]}]}.
Json readMembersScreen(QWidget& window);
// A person's profile dialog over the window, null while none shows: {"name", "hat" and "weapon":
// the worn hat's and weapon's lines ("" for none), "clan": the clan chip's label, "banner": whether a banner
// flies in its band, "collection": the collection strip, null without one: {"header": what its header says,
// "items": the names of the tiles it shows open}}.
Json readProfileDialog(QWidget& window);

} // namespace belmiq::testing
