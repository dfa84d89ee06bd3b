#pragma once

#include "tools/devserver/route_context.h"

namespace belmiq::devserver {

// Roles, who holds them and the channels' overrides, all with the manage-roles right; nobody
// but the owner may hand out permission bits they do not hold themselves. Changes go to all as
// "roles_updated" and "member_updated", and an override change as "channel_access_updated".
void addRoleRoutes(const RouteContext& context);

} // namespace belmiq::devserver
