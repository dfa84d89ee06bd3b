/*
 * Answers where the app runs from and what that location allows. Everything derives from
 * executablePath(), so the test override changes the package check, the folder and the write probe
 * together.
 */
#include "core/services/windows_install.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace belmiq::WindowsInstall {

namespace {

std::optional<QString>& executablePathOverride() {
    static std::optional<QString> path;
    return path;
}

} // namespace

QString executablePath() {
    if (executablePathOverride())
        return *executablePathOverride();
    const QString path = QCoreApplication::applicationFilePath();
    // canonicalFilePath() is empty when the file does not exist, in which case the unresolved path
    // is used.
    const QString resolved = QFileInfo(path).canonicalFilePath();
    return resolved.isEmpty() ? path : resolved;
}

void setExecutablePathForTesting(std::optional<QString> path) {
    executablePathOverride() = std::move(path);
}

// The separators around the name demand a whole folder, in any letter case: "C:\Program
// Files\WindowsApps\App\app.exe" matches, "C:\WindowsApps2\app.exe" does not.
bool isPackagedPath(const QString& path) {
    // Qt writes "/" on every platform; the package folder is known by its Windows spelling.
    return QDir::toNativeSeparators(path).toLower().contains(QStringLiteral("\\windowsapps\\"));
}

bool isPackaged() {
    return isPackagedPath(executablePath());
}

QString directory() {
    return QFileInfo(executablePath()).absolutePath();
}

bool canWriteToInstallDirectory() {
    if (isPackaged())
        return false;
    const QString probePath = QDir(directory()).filePath(QStringLiteral(".belmiq-write-probe"));
    bool writable = false;
    {
        QFile probe(probePath);
        // The flush matters because write() may only fill a buffer, and a full disk would show up
        // later.
        writable = probe.open(QIODevice::WriteOnly | QIODevice::Truncate) && probe.write("probe") == 5 && probe.flush();
        probe.close();
        writable = writable && QFile::remove(probePath);
    }
    // Reached with a file still there when a write or flush failed, since the removal above was
    // then skipped.
    if (QFile::exists(probePath))
        QFile::remove(probePath);
    return writable;
}

} // namespace belmiq::WindowsInstall
