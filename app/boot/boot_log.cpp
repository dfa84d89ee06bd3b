#include "boot/boot_log.h"

#include "core/utils/clock.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QUrlQuery>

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

// The words of the app's own link routes; every other path segment may be a code.
bool isRouteWord(const QString& segment) {
    return segment == QLatin1String("j") || segment == QLatin1String("join") || segment == QLatin1String("invite");
}

// Links keep their scheme, host, route words and query keys: the user info, every other path
// segment, query value and the fragment may hold a password, an invite code or a token.
QString elideLinkSecrets(const QString& argument) {
    if (!argument.contains(QStringLiteral("://")))
        return argument;
    QUrl url(argument);
    if (!url.isValid())
        return argument.section(QStringLiteral("://"), 0, 0) + QStringLiteral("://...");
    QStringList segments = url.path().split(QLatin1Char('/'));
    for (QString& segment : segments)
        if (!segment.isEmpty() && !isRouteWord(segment))
            segment = QStringLiteral("...");
    url.setPath(segments.join(QLatin1Char('/')));
    if (url.hasQuery()) {
        QUrlQuery elided;
        for (const auto& [key, value] : QUrlQuery(url).queryItems())
            elided.addQueryItem(key, value.isEmpty() ? QString() : QStringLiteral("..."));
        url.setQuery(elided);
    }
    if (url.hasFragment())
        url.setFragment(url.fragment().isEmpty() ? QString() : QStringLiteral("..."));
    return url.toString(QUrl::RemoveUserInfo);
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
        result << elideLinkSecrets(argument);
    return result;
}

} // namespace belmiq
