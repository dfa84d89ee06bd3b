#pragma once

#include "core/utils/json.h"

class QWidget;

namespace belmiq::testing {

// What the home screen's friends page shows in `window`, null when it is not shown:
// {"tab": the selected tab, "tabs": the tab bar's texts (a pending count follows "Pending"),
//  "rows": the shown list's rows (see shownRows), "empty": the empty state's message}.
Json readFriendsScreen(QWidget& window);

} // namespace belmiq::testing
