#pragma once

#include "tools/devserver/route_context.h"

namespace belmiq::devserver {

// The settings the community keeps itself (read by members, changed with the manage-server
// right) and its invites (made with the create-invite right). Without `readable`, GET
// "/settings" is left to the account settings.
void addCommunitySettingsRoutes(const RouteContext& context, bool readable);

} // namespace belmiq::devserver
