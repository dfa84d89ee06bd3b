#pragma once

#include "tools/devserver/route_context.h"

namespace belmiq::devserver {

// Custom emojis on "/emojis": listing, multipart uploads ("name" and an image file; names of
// 2 to 32 lower-case letters, digits and "_"), deletes and "/emojis/resolve?ids=" (at most 100
// ids). As a community server (`asCommunity`) these are the server's emojis, changed with the
// manage-emojis right and announced as "emoji_added" and "emoji_removed"; as the core server they are the
// signed-in user's personal emojis, and resolving finds anyone's.
void addEmojiRoutes(const RouteContext& context, bool asCommunity);

} // namespace belmiq::devserver
