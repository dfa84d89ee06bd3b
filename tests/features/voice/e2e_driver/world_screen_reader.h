#pragma once

#include "core/utils/json.h"

class QWidget;

namespace belmiq::testing {

// What the world game's screen in `window` shows, null while none is shown:
// {"loaded": its first snapshot came, "joined": the user plays, "join": the join button's state
//  ("enabled", "disabled", "" when it is not shown), "ways": the objectNames of the shown ways to a
//  clan, "error": the refusal banner's text ("" for none),
//  "cities": [{"i", "owner": the owner's user id ("" for neutral), "garrison", "besieged",
//   "at": [x, y] of its mark in the map's own coordinates, "on_map": that point shows on the map}],
//  "battle": null, or the battle window's {"attacker", "defender"} names}.
Json readWorldScreen(QWidget& window);

} // namespace belmiq::testing
