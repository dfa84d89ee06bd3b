#pragma once

#include <functional>

namespace belmiq::testing {

// Runs the event loop until `done` holds or `timeoutMs` passes; returns whether it held. Objects
// given to deleteLater() meanwhile are deleted, as the app's event loop would.
bool waitUntil(const std::function<bool()>& done, int timeoutMs = 5000);

} // namespace belmiq::testing
