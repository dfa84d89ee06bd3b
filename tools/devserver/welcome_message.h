#pragma once

#include "tools/devserver/route_context.h"

namespace belmiq::devserver {

// When the community's welcome message is on and names one of its text channels, a new
// member is greeted there with a system message: the welcome text with the member's name for
// "{username}", one of the welcome images ("attachment_url"), the member ("welcome_user_id")
// and, in the name-on-image style, the placement of the name on that image
// ("welcome_overlay", with "name" and the rendered "text"). Viewers of the channel get it as
// "new_message".
void postWelcomeMessage(const RouteContext& context, const QString& userId);

} // namespace belmiq::devserver
