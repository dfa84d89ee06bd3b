#pragma once

#include "core/models/custom_emoji.h"

#include <optional>

namespace belmiq {

class EmojiPickerState;
class WsClient;

// The emoji an "emoji_added" event carries, when it carries one that reads.
std::optional<CustomEmoji> addedEmojiOf(const Json& event);
// The id (as text) of the emoji an "emoji_removed" event names.
std::optional<QString> removedEmojiIdOf(const Json& event);

// Keeps an open picker's section of the current server in step with the server's
// emoji_added and emoji_removed events on `socket` (the current community socket when none),
// for as long as the state lives.
void followServerEmojiEvents(EmojiPickerState* state, WsClient* socket = nullptr);

} // namespace belmiq
