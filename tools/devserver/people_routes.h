#pragma once

#include "tools/devserver/account_routes.h"

namespace belmiq::devserver {

// The people directory: listing and searching, facet counts, the answer catalogue, the own
// listing and its visibility, and hiding people.
void addPeopleRoutes(const AccountRouteContext& c);

} // namespace belmiq::devserver
