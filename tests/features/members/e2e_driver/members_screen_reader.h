#pragma once

#include "core/utils/json.h"

class QWidget;

namespace belmiq::testing {

// The members panel beside a channel, null while none shows: {"rows": [{"key", "texts": [what
// the row reads], "cosmetics": [the names the pointer finds on the avatar's hat and weapon]}]}.
Json readMembersScreen(QWidget& window);

} // namespace belmiq::testing
