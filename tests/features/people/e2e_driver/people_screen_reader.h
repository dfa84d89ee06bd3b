#pragma once

#include "core/utils/json.h"

class QWidget;

namespace belmiq::testing {

// The people directory as shown: {"setup": null or {"chips": [{"name", "text"}], "preview": the
// answers the preview card shows, "primary", "enabled", "status"}, "result_count": the count line over the
// results, "" while none shows}, null while the directory is not on screen.
Json readPeopleScreen(QWidget& window);

} // namespace belmiq::testing
