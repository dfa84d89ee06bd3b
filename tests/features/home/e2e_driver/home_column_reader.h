#pragma once

#include "core/utils/json.h"

class QWidget;

namespace belmiq::testing {

// The home screen's column as `window` paints it, null while no home screen shows:
// {"account": what the account corner reads (the user's name and status),
//  "channels": {channel id: what its row in the channel column reads},
//  "no_channel": whether the empty server's pane stands in for a channel,
//  "create_channel": the open create-channel dialog, else null: {"error": its error line, ""
//   while it shows none}}.
Json readHomeColumn(QWidget& window);

} // namespace belmiq::testing
