#pragma once

#include "tools/devserver/account_routes.h"

namespace belmiq::devserver {

// Link previews: the signed-in "/unfurl?url=" with the Open Graph summary of a link, and an
// open stand-in for the oEmbed endpoints of outside sites ("/oembed", "/oembed/" and
// "/plugins/post/oembed.json/"), which describe the link of their "url" parameter, record
// every request and misbehave as scripted per link.
void addLinkPreviewRoutes(const AccountRouteContext& c);

} // namespace belmiq::devserver
