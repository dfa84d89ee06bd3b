#pragma once

namespace belmiq {

// The light/dark side of a palette or of the operating system's setting.
enum class Brightness { dark, light };

} // namespace belmiq
