#pragma once

#include "core/utils/json.h"

class QWidget;

namespace belmiq::testing {

// How a finished world round reaches the user in `window`:
// {"snack_bar": null, or the shown result announcement's {"text", "action": its button's label,
//   "icon": a picture stands before the text},
//  "card": null, or the shown result card's {"headline", "score", "rank": the stat tiles' values,
//   "lines": {key: text} of its personal and clan lines ("round_result_points", ...),
//   "open": the open button's label}}.
Json readRoundResults(QWidget& window);

} // namespace belmiq::testing
