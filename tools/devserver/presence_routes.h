#pragma once

#include "tools/devserver/account_routes.h"

namespace belmiq::devserver {

// "/profiles/me/presence": the status the user chose and the game being played.
void addPresenceRoutes(const AccountRouteContext& c);

} // namespace belmiq::devserver
