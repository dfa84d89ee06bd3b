#pragma once

#include "core/utils/json.h"

class QWidget;

namespace belmiq::testing {

// What `window` shows of the servers a user joins and opens, read from what it paints:
// {"join": the join preview while it is shown, else null: {"loading": its spinner turns,
//   "texts": all it reads, "button": its join button's label, "" while it offers none,
//   "enabled": whether that button takes a click},
//  "server": what the channel column's header reads (the open server's name), "" without one}.
Json readServersScreen(QWidget& window);

} // namespace belmiq::testing
