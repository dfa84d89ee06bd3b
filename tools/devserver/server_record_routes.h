#pragma once

#include "tools/devserver/route_context.h"

#include <QUrl>

#include <functional>

namespace belmiq::devserver {

// The core server's server records: creating one (registered for self-hosting with an owner
// token, or hosted on the free tier), one record, the owner's changes (name, listing, slug,
// clan tag), its moderation state, and the public directory with its trending list and facets.
// A hosted server is served by this devserver's community, at `communityAddress`, and
// `hostedCreated` starts its build.
void addServerRecordRoutes(const RouteContext& context, std::function<QUrl()> communityAddress,
                           std::function<void(const Json& server)> hostedCreated);

} // namespace belmiq::devserver
