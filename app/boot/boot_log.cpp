#include "boot/boot_log.h"

#include "core/utils/clock.h"
#include "engine/log_links.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

namespace belmiq {

namespace {

constexpr QFile::Permissions kOwnerReadWrite = QFile::ReadOwner | QFile::WriteOwner;

// Where Windows has LOCALAPPDATA this build takes the platform's data folder,
// and TEMP (or the system temporary folder) when there is none.
std::optional<QString> baseFolder() {
    if (qEnvironmentVariableIsSet("LOCALAPPDATA")) {
        const QString value = qEnvironmentVariable("LOCALAPPDATA");
        return value.isEmpty() ? std::nullopt : std::optional(value);
    }
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (!data.isEmpty())
        return data;
    const QString temp = qEnvironmentVariable("TEMP");
    return temp.isEmpty() ? std::nullopt : std::optional(temp);
}

} // namespace

std::optional<QString> bootLogPath() {
    const auto folder = baseFolder();
    if (!folder)
        return std::nullopt;
    return QDir(*folder).filePath(QStringLiteral("Belmiq/window.log"));
}

QByteArray formatBootLogLine(const QTime& localTime, const QString& text) {
    return (localTime.toString(QStringLiteral("HH:mm:ss.zzz")) + QString(10, QLatin1Char(' ')) + text +
            QStringLiteral("\r\n"))
        .toUtf8();
}

void bootLog(const QString& text) {
    const auto path = bootLogPath();
    if (!path)
        return;
    QDir().mkpath(QFileInfo(*path).absolutePath());
    QFile file(*path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append, kOwnerReadWrite))
        return;
    // A file made by an older build or by the runner may still be readable by others.
    file.setPermissions(kOwnerReadWrite);
    file.write(formatBootLogLine(Clock::instance().now().toLocalTime().time(), text));
}

QStringList argumentsForLog(const QStringList& arguments) {
    QStringList result;
    result.reserve(arguments.size());
    for (const QString& argument : arguments)
        result << engine::linkForLog(argument);
    return result;
}

} // namespace belmiq
