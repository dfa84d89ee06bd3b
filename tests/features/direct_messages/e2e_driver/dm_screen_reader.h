#pragma once

#include "core/utils/json.h"

class QWidget;

namespace belmiq::testing {

// What the home screen's direct conversation shows in `window`, null when none is shown:
// {"rows": the message list's rows on screen, oldest first: [{"key", "texts": what the row
//  reads, "picture": where its picture is drawn, with the colours painted a quarter in from its
//  left and right edges: {"x", "y", "width", "height", "left", "right"} (list coordinates,
//  "#rrggbb"), or null}], "strips": the names of the shown banners and composer stand-ins,
//  "composer": whether the composer is shown, "staged": how many files it holds to send,
//  "uploading": whether one is still going up}.
Json readDmScreen(QWidget& window);

// What the encryption set-up shows, null when neither of its flows is open: {"words": the
// recovery phrase the enrolment shows (empty while it shows none), "confirm": the positions of
// the words it asks for back, "restore": whether the restore flow asks for the phrase}.
Json readE2eeFlows(QWidget& window);

} // namespace belmiq::testing
