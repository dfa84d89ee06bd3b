#pragma once

#include <functional>

namespace belmiq {

// Work that must reach the disk before the process ends (pending autosaves); run by
// exitApp in the order added.
void addExitFlush(std::function<void()> flush);

// Runs the exit flushes, then ends the process with exit code 0.
[[noreturn]] void exitApp();

} // namespace belmiq
