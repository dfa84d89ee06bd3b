#pragma once

namespace belmiq {

// One piece of network work that waits for its answer (an HTTP exchange, a socket being opened,
// a room join), counted process-wide while it lives. Tests that drive a manual clock let the
// count settle before they move the clock on, so that a slow answer on a loaded machine does not
// read as time passing for the app.
class PendingNetworkWork {
public:
    PendingNetworkWork();
    ~PendingNetworkWork();
    PendingNetworkWork(const PendingNetworkWork&) = delete;
    PendingNetworkWork& operator=(const PendingNetworkWork&) = delete;

    static int count();
};

} // namespace belmiq
