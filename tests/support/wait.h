#pragma once

#include <functional>

namespace belmiq::testing {

// Runs the event loop until `done` holds or `timeoutMs` passes; returns whether it held. Objects
// given to deleteLater() meanwhile are deleted, as the app's event loop would. The default is
// generous: with the whole suite running in parallel on a loaded machine, what takes
// milliseconds alone can take seconds, and a wait that holds returns at once anyway. A wait that
// gives up has run the loop a few times, however late the thread got to run.
bool waitUntil(const std::function<bool()>& done, int timeoutMs = 15000);

} // namespace belmiq::testing
