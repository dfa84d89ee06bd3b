#pragma once

namespace belmiq {

// A browser would post an offline beacon when its page unloads; a desktop window has
// no such event, so this installs nothing.
inline void initBeforeUnloadListener() {}

} // namespace belmiq
