#pragma once

#include "tools/devserver/account_routes.h"

namespace belmiq::devserver {

// Other users' profiles (one, a batch of at most 500, by username), the own username, the
// clan tag and account deletion.
void addProfileRoutes(const AccountRouteContext& c);

} // namespace belmiq::devserver
