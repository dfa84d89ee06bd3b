#pragma once

#include <optional>
#include <string_view>

namespace belmiq {

// Our drawings of the catalogue hats, SVG Tiny fragments in art units that stay inside each
// hat's box.
struct HatArt {
    const char* front;
    const char* back; // nullptr when the hat has no back layer
};

HatArt hatArtFor(std::string_view hatId);

} // namespace belmiq
