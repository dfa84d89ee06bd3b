#pragma once

#include <QByteArray>
#include <QString>

namespace belmiq::runner {

// Copies a log line to the debugger's output where the system has one.
void copyToDebugger(const QByteArray& line);

// Asks the system to start the program again with `argument` after it was shut down to apply
// an update (never after a crash, a hang or a reboot). Nothing where no such service exists.
void registerForRestart(const QString& argument);

// Whether the process at the other end of a connected local socket runs as this user.
bool peerIsThisUser(qintptr socketDescriptor);

} // namespace belmiq::runner
