#pragma once

#include <string_view>

namespace belmiq {

// Our drawings of the catalogue weapons: SVG Tiny fragments in a 100 x 100 frame, blade up,
// the blade's outline within 36 % to 64 % of the width and 5 % to 95 % of the height.
const char* weaponArtFor(std::string_view weaponId);
// The king's sword art of a variant ("regal", "small", "big", "normal", "pink"); nullptr for
// any other name.
const char* kingsSwordArtFor(std::string_view variant);

} // namespace belmiq
