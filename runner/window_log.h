#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <QString>
#include <QTime>

#include <mutex>
#include <optional>

namespace belmiq::runner {

// Where the product folder may lie: the environment values as read (none when unset)
// and the platform's stand-ins for the local data and temporary folders.
struct LogFolderSources {
    std::optional<QString> localAppData;
    std::optional<QString> temp;
    QString dataLocation;
    QString tempLocation;

    static LogFolderSources fromEnvironment();
};

// "Belmiq" under LOCALAPPDATA (1 to 259 characters), else under the data folder when that
// variable is unset; then under TEMP (1 to 259 characters), else under the temporary folder
// when TEMP is unset; "." when nothing qualifies.
QString logFolder(const LogFolderSources& sources);

// "09:05:03.042 +12ms  message" + CR LF; line breaks inside the message become blanks, the
// message is cut to 1,023 bytes and the line to 1,199 bytes (losing its CR LF), never inside
// a UTF-8 sequence.
QByteArray formatLogLine(const QTime& localTime, qint64 elapsedMs, const QString& message);

// window.log, shared with the app's boot lines and with later launches: opened on the first
// line of the process (emptied then when it is larger than 1 MiB), appended with one write
// per line, each line also copied to standard output and the debugger.
class WindowLog {
public:
    static constexpr qint64 kMaxSizeAtStart = 1'048'576;

    explicit WindowLog(QString path);

    // The log of this process, in logFolder(fromEnvironment()).
    static WindowLog& instance();

    // Callable from any thread; lines of one process never interleave.
    void line(const QString& message);

    const QString& path() const { return _path; }

private:
    void openOnce();

    QString _path;
    std::mutex _mutex;
    bool _opened = false;
    QElapsedTimer _sinceFirstLine;
    QFile _file;
};

// Writes one line to the process's window.log.
void logLine(const QString& message);

} // namespace belmiq::runner
