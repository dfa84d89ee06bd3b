#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace belmiq {

// The user's temporary directory: TEMP when set, else the system's.
QString userTemporaryDirectory();

// A folder only this user can enter: "belmiq-media-<uid>" in the temporary directory, created
// 0700. A folder of that name that belongs to someone else, is a link or cannot be made
// private is not used: a fresh uniquely named private folder takes its place for the
// process. None when no private folder can be made.
// Chosen once per process.
std::optional<QString> privateTemporaryRoot();
std::optional<QString> privateTemporaryRootIn(const QString& base);

// Every private folder of this user in `base` that this or an earlier process, of this build
// or an older one, may have chosen, the unique ones included; links and other users' folders
// are left out.
QStringList privateTemporaryRootsIn(const QString& base);

// Creates `path` (with its parents) and makes it 0700; false when it cannot be made
// private or is not this user's own folder.
bool makePrivateFolder(const QString& path);

} // namespace belmiq
