#pragma once

#include "tools/devserver/account_routes.h"

namespace belmiq::devserver {

// The GIF proxy, signed in: "/giphy/trending" (the whole catalogue) and "/giphy/search?q="
// (titles holding the query, ignoring case; a blank query is refused), each answering
// {"data": [{"url", "previewUrl"}], "provider": "giphy"} with addresses on this server, whose
// "/_gifs/<file>" serves the catalogue's pictures.
void addGifRoutes(const AccountRouteContext& c);

} // namespace belmiq::devserver
