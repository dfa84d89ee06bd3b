#include "runner/platform/runner_platform.h"

#include <sys/socket.h>
#include <unistd.h>

namespace belmiq::runner {

void copyToDebugger(const QByteArray&) {
    // Debuggers here read standard output, which has the line already.
}

void registerForRestart(const QString&) {
    // Updates here come from the package manager, which does not restart programs.
}

bool peerIsThisUser(qintptr socketDescriptor) {
    ucred credentials{};
    socklen_t size = sizeof credentials;
    if (getsockopt(static_cast<int>(socketDescriptor), SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0)
        return false;
    return credentials.uid == getuid();
}

} // namespace belmiq::runner
