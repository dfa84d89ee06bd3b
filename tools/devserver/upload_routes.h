#pragma once

#include "tools/devserver/account_routes.h"

namespace belmiq::devserver {

// "/uploads/image": an image of a known purpose, answered with its storage key and URL.
void addUploadRoutes(const AccountRouteContext& c);

} // namespace belmiq::devserver
