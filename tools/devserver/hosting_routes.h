#pragma once

#include "tools/devserver/account_routes.h"

namespace belmiq::devserver {

// Hosted servers of the signed-in owner: GET "/hosting/status/<id>" answers the status
// record, POST "/hosting/export/<id>" an export ticket (refused with 409 while the server is
// still being set up) whose link is the stand-in page "/_exports/<id>" of this server. A server
// the user does not own is not found.
void addHostingRoutes(const AccountRouteContext& c);

} // namespace belmiq::devserver
