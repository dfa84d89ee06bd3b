/*
 * Creates and finds temporary folders that belong to the current user and are closed to everyone
 * else. A fixed per-user name is tried first, and a random one is used when that name cannot be
 * made private. Both routes end in the same ownership and mode check, which also filters the
 * listing of existing folders.
 */
#include "core/utils/platform/private_folder.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

namespace belmiq {

namespace {

constexpr QFile::Permissions kOwnerOnly = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;

// Not "belmiq-<uid>" alone: that name is not ours to take in a shared temporary directory.
const QString kPrivateRootPrefix = QStringLiteral("belmiq-media-");

bool isOwnPrivateFolder(const QString& path) {
    struct stat info {};
    if (lstat(QFile::encodeName(path).constData(), &info) != 0)
        return false;
    // lstat does not follow links, so a symlink fails S_ISDIR. Mode 0700 passes; 0750 leaves 050
    // under the mask and fails.
    return S_ISDIR(info.st_mode) && info.st_uid == getuid() && (info.st_mode & 077) == 0;
}

std::optional<QString> makeUniquePrivateFolder(const QString& base) {
    QTemporaryDir unique(QDir(base).filePath(kPrivateRootPrefix + QStringLiteral("XXXXXX")));
    if (!unique.isValid())
        return std::nullopt;
    // Otherwise the folder would be deleted when this local object goes out of scope.
    unique.setAutoRemove(false);
    if (!makePrivateFolder(unique.path()))
        return std::nullopt;
    return unique.path();
}

} // namespace

QString userTemporaryDirectory() {
    const QString temp = qEnvironmentVariable("TEMP");
    return temp.isEmpty() ? QDir::tempPath() : temp;
}

bool makePrivateFolder(const QString& path) {
    const QFileInfo info(path);
    // Refused before setPermissions, which would act on the link's target.
    if (info.isSymLink())
        return false;
    if (!info.exists() && !QDir().mkpath(path))
        return false;
    struct stat status {};
    if (lstat(QFile::encodeName(path).constData(), &status) != 0 || status.st_uid != getuid())
        return false;
    QFile::setPermissions(path, kOwnerOnly);
    // The result of setPermissions is not read; this check decides whether the folder really ended
    // up private.
    return isOwnPrivateFolder(path);
}

std::optional<QString> privateTemporaryRootIn(const QString& base) {
    const QString named = QDir(base).filePath(kPrivateRootPrefix + QString::number(getuid()));
    if (makePrivateFolder(named))
        return named;
    return makeUniquePrivateFolder(base);
}

QStringList privateTemporaryRootsIn(const QString& base) {
    QStringList roots;
    // Earlier builds named theirs "belmiq-<uid>" or "belmiq-XXXXXX".
    const QStringList names =
        QDir(base).entryList({QStringLiteral("belmiq-*")}, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QString& name : names) {
        const QString path = QDir(base).filePath(name);
        if (isOwnPrivateFolder(path))
            roots << path;
    }
    return roots;
}

std::optional<QString> privateTemporaryRoot() {
    // Worked out once per process, so a later change of TEMP has no effect and a failure is
    // remembered too.
    static const std::optional<QString> root = privateTemporaryRootIn(userTemporaryDirectory());
    return root;
}

} // namespace belmiq
