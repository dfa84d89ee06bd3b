#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <stdexcept>

namespace belmiq::xdg {

// A desktop file could not be read or written; the message says which and why.
struct DesktopFileError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// $XDG_CONFIG_HOME and $XDG_DATA_HOME, or their defaults under the home folder when unset or
// not absolute.
QString configHome();
QString dataHome();

// The value of an Exec key that runs `program` with `arguments`: each one quoted as the desktop
// entry format wants (so paths with spaces or quotes survive), "%" doubled, then escaped as a
// string value. `fieldCodes` ("%u") follow unquoted.
QString execLine(const QString& program, const QStringList& arguments, const QString& fieldCodes = {});

// Writes `content` to `path` (creating its folder) unless the file already holds exactly that;
// true when it wrote. Throws DesktopFileError.
bool writeIfDifferent(const QString& path, const QByteArray& content);

// Makes `desktopId` the default handler of `mimeType` in the mimeapps.list at `path`, keeping
// every other line; true when the file changed. Throws DesktopFileError.
bool setDefaultApplication(const QString& path, const QString& mimeType, const QString& desktopId);

// Asks the desktop to re-read the .desktop files of `applicationsFolder`, when its tool is
// installed; never waits for it and never fails.
void refreshDesktopDatabase(const QString& applicationsFolder);

} // namespace belmiq::xdg
