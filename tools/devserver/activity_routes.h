#pragma once

#include "tools/devserver/account_routes.h"

namespace belmiq::devserver {

// "/activities/join/<user id>": a friend's join target for the game they publish.
void addActivityRoutes(const AccountRouteContext& c);

} // namespace belmiq::devserver
