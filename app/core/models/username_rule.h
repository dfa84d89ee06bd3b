#pragma once

#include "core/models/text_lookup.h"

#include <QString>

#include <optional>

namespace belmiq {

// The error text for a username typed into a field, through `tr`; none when it is acceptable.
std::optional<QString> usernameFieldError(const QString& text, const TextLookup& tr);

} // namespace belmiq
