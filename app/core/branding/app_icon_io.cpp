/*
 * Loads a preset's icon files from the folder beside the executable and puts them on the running
 * application and its tray icon. The tray is registered once through attachTrayIcon and held in a
 * shared weak pointer that applyRuntimeIcon reads on each swap. Load failures travel as exceptions
 * from loadIcon to attempt, which turns them into a log line.
 */
#include "core/branding/app_icon_io.h"

#include "core/utils/debug_print.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QIcon>
#include <QPointer>
#include <QSystemTrayIcon>

#include <stdexcept>

namespace belmiq {

namespace {

QString assetPath(const QString& relative) {
    return QDir(QCoreApplication::applicationDirPath()).filePath(relative);
}

// QPointer resets itself to null when the tray object is destroyed, so a later swap skips the tray
// instead of using a dangling pointer.
QPointer<QSystemTrayIcon>& attachedTray() {
    static QPointer<QSystemTrayIcon> tray;
    return tray;
}

QIcon loadIcon(const QString& path) {
    if (!QFile::exists(path))
        throw std::runtime_error("no icon file " + path.toStdString());
    QIcon icon(path);
    // Constructing a QIcon reports no error, so an empty size list is what reveals a file that
    // could not be decoded.
    if (icon.availableSizes().isEmpty())
        throw std::runtime_error("unreadable icon file " + path.toStdString());
    return icon;
}

void attempt(const QString& presetId, const std::function<void()>& step) {
    try {
        step();
    } catch (const std::exception& error) {
        debugPrint(QStringLiteral("[icon] windows icon swap failed for \"%1\": %2")
                       .arg(presetId, QString::fromStdString(error.what())));
    }
}

} // namespace

QString windowIconPath(const QString& presetId) {
    return assetPath(QStringLiteral("assets/icons/themed/%1.ico").arg(presetId));
}

QString trayIconPath(const QString& presetId) {
    return assetPath(QStringLiteral("assets/icons/themed/%1_tray.ico").arg(presetId));
}

void attachTrayIcon(QSystemTrayIcon* tray) {
    attachedTray() = tray;
}

void applyRuntimeIcon(const QString& presetId) {
    attempt(presetId, [&] { QApplication::setWindowIcon(loadIcon(windowIconPath(presetId))); });
    // Separate from the window step so that an exception there cannot skip the tray.
    attempt(presetId, [&] {
        const QIcon icon = loadIcon(trayIconPath(presetId));
        if (QSystemTrayIcon* tray = attachedTray())
            tray->setIcon(icon);
    });
}

// An empty result means success to the caller, since a value would be an error text.
std::optional<QString> commitLauncherIcon(const QString&) {
    return std::nullopt;
}

} // namespace belmiq
