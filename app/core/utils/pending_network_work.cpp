#include "core/utils/pending_network_work.h"

namespace belmiq {

namespace {

// Interface thread only, like every client that counts here.
int pendingWork = 0;

} // namespace

PendingNetworkWork::PendingNetworkWork() {
    ++pendingWork;
}

PendingNetworkWork::~PendingNetworkWork() {
    --pendingWork;
}

int PendingNetworkWork::count() {
    return pendingWork;
}

} // namespace belmiq
