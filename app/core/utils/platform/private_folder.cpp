#include "core/utils/platform/private_folder.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

namespace belmiq {

namespace {

constexpr QFile::Permissions kOwnerOnly = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;

bool isOwnPrivateFolder(const QString& path) {
    struct stat info {};
    if (lstat(QFile::encodeName(path).constData(), &info) != 0)
        return false;
    return S_ISDIR(info.st_mode) && info.st_uid == getuid() && (info.st_mode & 077) == 0;
}

std::optional<QString> makeUniquePrivateFolder(const QString& base) {
    QTemporaryDir unique(QDir(base).filePath(QStringLiteral("belmiq-XXXXXX")));
    if (!unique.isValid())
        return std::nullopt;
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
    if (info.isSymLink())
        return false;
    if (!info.exists() && !QDir().mkpath(path))
        return false;
    struct stat status {};
    if (lstat(QFile::encodeName(path).constData(), &status) != 0 || status.st_uid != getuid())
        return false;
    QFile::setPermissions(path, kOwnerOnly);
    return isOwnPrivateFolder(path);
}

std::optional<QString> privateTemporaryRootIn(const QString& base) {
    const QString named = QDir(base).filePath(QStringLiteral("belmiq-%1").arg(getuid()));
    if (makePrivateFolder(named))
        return named;
    return makeUniquePrivateFolder(base);
}

std::optional<QString> privateTemporaryRoot() {
    static const std::optional<QString> root = privateTemporaryRootIn(userTemporaryDirectory());
    return root;
}

} // namespace belmiq
