/*
 * Stores the user's launch-at-login choice and makes the desktop's autostart entry follow it.
 * init() fills a process-wide setup with the name and arguments, and setEnabled() writes the entry
 * from it or removes the file. The stored choice and the file are separate: isEnabled() reads the
 * first, entryPresent() the second.
 */
#include "core/services/autostart_service.h"

#include "core/services/windows_install.h"
#include "core/utils/debug_print.h"
#include "core/utils/platform/xdg_desktop_files.h"
#include "core/utils/preferences.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace belmiq::AutostartService {

namespace {

// What init() configured: the entry is written from these when the user turns it on.
struct LaunchAtLoginSetup {
    QString name;
    QStringList arguments;
};

LaunchAtLoginSetup& launchAtLoginSetup() {
    static LaunchAtLoginSetup setup;
    return setup;
}

QString applicationName() {
    const QString name = QCoreApplication::applicationName();
    return name.isEmpty() ? QStringLiteral("Belmiq") : name;
}

QByteArray autostartEntry(const LaunchAtLoginSetup& setup, const QString& executable) {
    // A line break in the name would start a new line in the entry and could add keys of its own.
    const QString name = QString(setup.name).remove(u'\n').remove(u'\r');
    return QStringLiteral("[Desktop Entry]\n"
                          "Type=Application\n"
                          "Name=%1\n"
                          "Exec=%2\n"
                          "Terminal=false\n"
                          "X-GNOME-Autostart-enabled=true\n")
        .arg(name, xdg::execLine(executable, setup.arguments))
        .toUtf8();
}

void enableEntry() {
    LaunchAtLoginSetup setup = launchAtLoginSetup();
    // An empty name means init() has not run, since applicationName() never returns an empty one;
    // the same defaults are used then.
    if (setup.name.isEmpty())
        setup = {applicationName(), {QString::fromLatin1(kAutostartArgument)}};
    xdg::writeIfDifferent(entryPath(), autostartEntry(setup, WindowsInstall::executablePath()));
}

void disableEntry() {
    QFile entry(entryPath());
    // An entry that is already gone counts as removed. Only a file that stays in place is an
    // error.
    if (entry.exists() && !entry.remove())
        throw xdg::DesktopFileError(
            QStringLiteral("cannot remove %1: %2").arg(entry.fileName(), entry.errorString()).toStdString());
}

} // namespace

bool launchedFromAutostart(const QStringList& arguments) {
    return arguments.contains(QString::fromLatin1(kAutostartArgument));
}

QCoro::Task<> init() {
    launchAtLoginSetup() = {applicationName(), {QString::fromLatin1(kAutostartArgument)}};
    co_return;
}

QString entryPath() {
    // The file name follows the application name in lower case: "Belmiq" gives
    // autostart/belmiq.desktop. Writing, removing and checking all go through this path, so a name
    // changed in between would make them look at a different file.
    return QDir(xdg::configHome()).filePath(QStringLiteral("autostart/%1.desktop").arg(applicationName().toLower()));
}

bool isEnabled() {
    return Preferences::instance().getBool(QString::fromLatin1(kEnabledPreference)).value_or(false);
}

bool setEnabled(bool enabled) {
    Preferences::instance().setBool(QString::fromLatin1(kEnabledPreference), enabled);
    try {
        if (enabled)
            enableEntry();
        else
            disableEntry();
        return true;
    } catch (const std::exception& error) {
        debugPrint(QStringLiteral("AutostartService: could not %1 launch at login: %2")
                       .arg(enabled ? QStringLiteral("enable") : QStringLiteral("disable"), errorText(error)));
        return false;
    }
}

bool entryPresent() {
    return QFileInfo(entryPath()).isFile();
}

} // namespace belmiq::AutostartService
