#pragma once

#include "core/utils/json.h"

class QWidget;

namespace belmiq::testing {

// What `window` shows of the servers a user joins and opens, read from what it paints:
// {"join": the join preview while it is shown, else null: {"loading": its spinner turns,
//   "texts": all it reads, "button": its join button's label, "" while it offers none,
//   "enabled": whether that button takes a click},
//  "server": what the channel column's header reads (the open server's name), "" without one,
//  "rail": {server id: the name its rail tile gives},
//  "server_menu": the rows of the open server menu by name, in order, null while none is open,
//  "server_settings": the open server settings, else null: {"tabs": its tabs' row names,
//   "title": the header over the page, "status": the status notice, "" without one,
//   "billing": the loaded Subscription tab, else null: {"chip": the hosted card's state chip,
//    "plan": its plan line, "lifecycle": its lifecycle sentence, "watch": whether it offers
//    the way to the provisioning screen},
//   "provisioning": the provisioning screen's panel title while it is shown, else null},
//  "add_menu": the open add-server menu, else null: {"hosted": its hosted row's description},
//  "create_form": whether the create-server form is open,
//  "premiere": whether the new-server premiere plays over the window}.
Json readServersScreen(QWidget& window);

} // namespace belmiq::testing
