#pragma once

#include "core/utils/json.h"

namespace belmiq {

// Structural equality of decoded JSON: objects regardless of key order, lists element by
// element, numbers by value (an integer 2 equals a real 2.0).
bool deepEquals(const Json& a, const Json& b);

} // namespace belmiq
