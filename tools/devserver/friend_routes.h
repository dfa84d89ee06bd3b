#pragma once

#include "tools/devserver/account_routes.h"

namespace belmiq::devserver {

// Friends, requests both ways and blocks, with the "friend_request", "friend_accepted" and
// "friend_removed" events for the other party's sockets; "/_test/friends" holds
// ({"hold": true}) or releases ({"hold": false}) the list reads.
void addFriendRoutes(const AccountRouteContext& c);

} // namespace belmiq::devserver
