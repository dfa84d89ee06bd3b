#pragma once

#include "tools/devserver/account_routes.h"

namespace belmiq::devserver {

// "/dm/conversations": the signed-in user's conversation list.
void addDmConversationRoutes(const AccountRouteContext& c);

} // namespace belmiq::devserver
