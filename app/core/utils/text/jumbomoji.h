#pragma once

#include <QString>

namespace belmiq {

// How many emoji a message holds when it holds nothing else (custom emoji tokens, emoji and white
// space only): 1 to 3, shown large; 0 for anything else.
int jumbomojiCount(const QString& text);

} // namespace belmiq
