/*
 * Registers the running executable as the handler of the app's link scheme on an XDG desktop. It
 * takes two writes: a desktop entry that holds the command, and a default in mimeapps.list that
 * points to that entry by its id. The public coroutine never suspends, so the file work is done on
 * the calling thread.
 */
#include "core/services/url_protocol_service.h"

#include "core/services/windows_install.h"
#include "core/utils/debug_print.h"
#include "core/utils/platform/xdg_desktop_files.h"

#include <QDir>
#include <QFileInfo>

namespace belmiq {

namespace {

// Serves both as the entry's file name and as the default's value; the two must agree or the
// default would name an entry that does not exist.
const QString& urlHandlerDesktopId() {
    static const QString id = QStringLiteral("belmiq-url-handler.desktop");
    return id;
}

QString urlSchemeMimeType() {
    return QStringLiteral("x-scheme-handler/") + QString::fromLatin1(UrlProtocolService::kScheme);
}

// The desktop replaces %u with the clicked link. Both values go into one arg() call, which
// substitutes in a single pass, so a "%2" inside the executable's path stays as it is.
QByteArray urlHandlerEntry(const QString& executable) {
    return QStringLiteral("[Desktop Entry]\n"
                          "Type=Application\n"
                          "Name=Belmiq\n"
                          "Exec=%1\n"
                          "Terminal=false\n"
                          "NoDisplay=true\n"
                          "MimeType=%2;\n")
        .arg(xdg::execLine(executable, {}, QStringLiteral("%u")), urlSchemeMimeType())
        .toUtf8();
}

} // namespace

namespace UrlProtocolService {

QCoro::Task<> ensureRegistered() {
    UrlProtocolImpl::ensureRegistered();
    co_return;
}

} // namespace UrlProtocolService

namespace UrlProtocolImpl {

bool isPackaged() {
    return WindowsInstall::isPackaged();
}

QString handlerEntryPath() {
    return QDir(xdg::dataHome()).filePath(QStringLiteral("applications/") + urlHandlerDesktopId());
}

QString mimeAppsPath() {
    return QDir(xdg::configHome()).filePath(QStringLiteral("mimeapps.list"));
}

void ensureRegistered() {
    if (isPackaged())
        return;
    const QString executable = WindowsInstall::executablePath();
    const QString scheme = QString::fromLatin1(UrlProtocolService::kScheme);
    try {
        // Both writes are tried before either result is looked at, as each can be out of date
        // alone: a moved executable changes the entry, while another app taking over the scheme
        // changes only the default.
        const bool entryWritten = xdg::writeIfDifferent(handlerEntryPath(), urlHandlerEntry(executable));
        const bool defaultWritten = xdg::setDefaultApplication(mimeAppsPath(), urlSchemeMimeType(), urlHandlerDesktopId());
        if (!entryWritten && !defaultWritten)
            return;
        if (entryWritten)
            xdg::refreshDesktopDatabase(QFileInfo(handlerEntryPath()).absolutePath());
        debugPrint(QStringLiteral("UrlProtocolService: registered ") + scheme + QStringLiteral(":// -> ") + executable);
    } catch (const std::exception& error) {
        // An exception from the first write also skips the second; the next call tries both again.
        debugPrint(QStringLiteral("UrlProtocolService: could not register ") + scheme + QStringLiteral("://: ") +
                   errorText(error));
    }
}

} // namespace UrlProtocolImpl

} // namespace belmiq
