#pragma once

#include "tools/devserver/account_routes.h"

namespace belmiq::devserver {

// "/health", and "/_test/health" that makes it answer another status ({"status": 503}) or
// hang ({"hang": true}).
void addHealthRoutes(const AccountRouteContext& c);

} // namespace belmiq::devserver
