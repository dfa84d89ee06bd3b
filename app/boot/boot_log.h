#pragma once

#include <QDateTime>
#include <QStringList>

#include <optional>

namespace belmiq {

// window.log, shared with the runner: "Belmiq/window.log" under the local
// application-data folder. None when LOCALAPPDATA is set but empty.
std::optional<QString> bootLogPath();

// Appends one line to the boot log, a file only its user may read; never fails.
void bootLog(const QString& text);

// "09:05:03.042" + 10 spaces + text + CR LF.
QByteArray formatBootLogLine(const QTime& localTime, const QString& text);

// The arguments as they may appear in the log: the path codes, query values and fragments
// of links are elided so that invite codes and tokens never land in the file.
QStringList argumentsForLog(const QStringList& arguments);

} // namespace belmiq
