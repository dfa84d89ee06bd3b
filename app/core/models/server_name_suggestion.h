#pragma once

#include "core/models/text_lookup.h"

#include <QString>

#include <optional>

namespace belmiq {

// A name for a new server built from the user's name and a random place of the language's
// list, differing from `avoid` (the name field's current text) when any candidate does; empty
// when the language lists no places.
QString suggestServerName(const std::optional<QString>& userName, const QString& avoid, const TextLookup& tr);

} // namespace belmiq
