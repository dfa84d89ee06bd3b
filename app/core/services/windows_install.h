#pragma once

#include <QString>

#include <optional>

namespace belmiq::WindowsInstall {

// The running executable's path with links resolved.
QString executablePath();
// Tests pretend the executable lives elsewhere; none restores the real path.
void setExecutablePathForTesting(std::optional<QString> path);

// A copy run from a store package, recognised by its folder: the package provides the URL
// protocol and its own updates, and its folder is not ours to write.
bool isPackagedPath(const QString& path);
bool isPackaged();

// The folder that holds the executable.
QString directory();

// Whether this user may create files beside the executable, found out by writing one.
bool canWriteToInstallDirectory();

} // namespace belmiq::WindowsInstall
