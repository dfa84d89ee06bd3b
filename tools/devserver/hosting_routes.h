#pragma once

#include "tools/devserver/account_routes.h"

namespace belmiq::devserver {

// Hosted servers of the signed-in owner: GET "/hosting/plans" answers the plan catalogue,
// GET "/hosting/status/<id>" the status record as its build has come on the hosting clock,
// POST "/hosting/export/<id>" an export ticket (refused with 409 while the server is still
// being set up) whose link is the stand-in page "/_exports/<id>" of this server. A server the
// user does not own is not found. A server whose build ends running goes online, and the
// users who list it hear "servers_changed". The test control moves the hosting clock:
//   POST /_test/hosting/clock {"advance": seconds} (0 stops it where it stands)
void addHostingRoutes(const AccountRouteContext& c);
// Puts the servers whose build has come to a running server online; the users who list one
// hear "servers_changed".
void settleHostedServers(HostingState& hosting, DemoState& demo, const RoleEvents& coreEvents);

} // namespace belmiq::devserver
