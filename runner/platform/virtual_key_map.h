#pragma once

#include <optional>

namespace belmiq::runner {

// Windows virtual-key codes to and from X key symbols. Letters are found in either case;
// left and right modifiers keep their own codes (164 left Alt, 165 right Alt ...).
std::optional<int> virtualKeyFromKeysym(unsigned long keysym);
std::optional<unsigned long> keysymFromVirtualKey(int virtualKey);

} // namespace belmiq::runner
