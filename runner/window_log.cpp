#include "runner/window_log.h"

#include "runner/platform/runner_platform.h"

#include <QDir>
#include <QStandardPaths>

#include <cstdio>

namespace belmiq::runner {

namespace {

constexpr qsizetype kMaxLogMessageBytes = 1023;
constexpr qsizetype kMaxLogLineBytes = 1199;
constexpr qsizetype kMaxLogFolderChars = 259;

std::optional<QString> logEnvironmentValue(const char* name) {
    if (!qEnvironmentVariableIsSet(name))
        return std::nullopt;
    return qEnvironmentVariable(name);
}

bool qualifiesAsLogBase(const std::optional<QString>& value) {
    return value && !value->isEmpty() && value->size() <= kMaxLogFolderChars;
}

// Cuts UTF-8 text to at most `limit` bytes at a character boundary.
QByteArray cutLogUtf8(QByteArray text, qsizetype limit) {
    if (text.size() <= limit)
        return text;
    qsizetype end = limit;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    text.truncate(end);
    return text;
}

} // namespace

LogFolderSources LogFolderSources::fromEnvironment() {
    return {logEnvironmentValue("LOCALAPPDATA"), logEnvironmentValue("TEMP"),
            QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation), QDir::tempPath()};
}

QString logFolder(const LogFolderSources& sources) {
    const auto product = [](const QString& base) { return QDir(base).filePath(QStringLiteral("Belmiq")); };
    if (qualifiesAsLogBase(sources.localAppData))
        return product(*sources.localAppData);
    if (!sources.localAppData && !sources.dataLocation.isEmpty())
        return product(sources.dataLocation);
    if (qualifiesAsLogBase(sources.temp))
        return product(*sources.temp);
    if (!sources.temp && !sources.tempLocation.isEmpty())
        return product(sources.tempLocation);
    return QStringLiteral(".");
}

QByteArray formatLogLine(const QTime& localTime, qint64 elapsedMs, const QString& message) {
    QByteArray line = localTime.toString(QStringLiteral("HH:mm:ss.zzz")).toLatin1();
    line += " +" + QByteArray::number(elapsedMs) + "ms  ";
    // One call is one line: a line break inside the message (a launch argument) cannot
    // forge further lines.
    QString oneLine = message;
    for (QChar& character : oneLine)
        if (character == QLatin1Char('\r') || character == QLatin1Char('\n'))
            character = QLatin1Char(' ');
    line += cutLogUtf8(oneLine.toUtf8(), kMaxLogMessageBytes);
    line += "\r\n";
    return cutLogUtf8(line, kMaxLogLineBytes);
}

WindowLog::WindowLog(QString path)
    : _path(std::move(path)) {}

WindowLog& WindowLog::instance() {
    static WindowLog log(QDir(logFolder(LogFolderSources::fromEnvironment())).filePath(QStringLiteral("window.log")));
    return log;
}

void WindowLog::line(const QString& message) {
    const QTime now = QTime::currentTime();
    std::lock_guard lock(_mutex);
    openOnce();
    const QByteArray text = formatLogLine(now, _sinceFirstLine.elapsed(), message);
    if (_file.isOpen()) {
        _file.write(text);
        _file.flush();
    }
    std::fwrite(text.constData(), 1, static_cast<size_t>(text.size()), stdout);
    std::fflush(stdout);
    copyToDebugger(text);
}

void WindowLog::openOnce() {
    if (std::exchange(_opened, true))
        return;
    _sinceFirstLine.start();
    const QString folder = QFileInfo(_path).absolutePath();
    // The log names the links and windows of this user: private folder, private file.
    QDir().mkdir(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    _file.setFileName(_path);
    const auto privateFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    if (!_file.open(QIODevice::WriteOnly | QIODevice::Append, privateFile))
        return;
    // The size rule runs once, here: the file may grow past it while the process runs.
    // Emptied in place, so the writes of other processes keep landing at the end.
    if (_file.size() > kMaxSizeAtStart)
        _file.resize(0);
}

void logLine(const QString& message) {
    WindowLog::instance().line(message);
}

} // namespace belmiq::runner
