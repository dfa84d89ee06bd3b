#include "runner/platform/runner_platform.h"

#include <windows.h>

namespace belmiq::runner {

void copyToDebugger(const QByteArray& line) {
    OutputDebugStringA(line.constData());
}

void registerForRestart(const QString& argument) {
    const std::wstring commandLine = argument.toStdWString();
    RegisterApplicationRestart(commandLine.c_str(), RESTART_NO_CRASH | RESTART_NO_HANG | RESTART_NO_REBOOT);
}

bool peerIsThisUser(qintptr) {
    // The pipe is created with an access list that admits this user only
    // (QLocalServer::UserAccessOption), so any client that got through is this user.
    return true;
}

} // namespace belmiq::runner
