#pragma once

#include "tools/devserver/route_context.h"

namespace belmiq::devserver {

// The core server's server records: creating one (registered for self-hosting with an owner
// token, or hosted on the free tier), one record, the owner's changes (name, listing, slug,
// clan tag), its moderation state, and the public directory with its trending list and facets.
void addServerRecordRoutes(const RouteContext& context);

} // namespace belmiq::devserver
