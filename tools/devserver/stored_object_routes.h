#pragma once

#include "tools/devserver/account_routes.h"

namespace belmiq::devserver {

// "/files/<key>": an uploaded file, without credentials as object stores serve them (403 once
// the address expired); "/uploads/presign": a fresh address of a stored key.
void addStoredObjectRoutes(const AccountRouteContext& c);

} // namespace belmiq::devserver
