/*
 * Writes decrypted media to files that players can open by path, and deletes those files again.
 * The free functions at the end work through one shared folder whose path is settled once, while
 * disposing needs nothing but the source's path. Purging empties a folder but leaves the folder
 * itself in place.
 */
#include "core/utils/platform/media_source_folder.h"

#include "core/utils/platform/private_folder.h"
#include "core/utils/text/file_format.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

namespace belmiq {

namespace {

// 16 bytes from the system's cryptographically secure generator as 32 hexadecimal digits.
QString randomFileStem() {
    QByteArray bytes(16, Qt::Uninitialized);
    QRandomGenerator::system()->generate(bytes.begin(), bytes.end());
    return QString::fromLatin1(bytes.toHex());
}

const QString kMediaFolderName = QStringLiteral("belmiq_e2ee_media");

} // namespace

MediaSourceFolder& MediaSourceFolder::instance() {
    // The lambda runs once, on first use. Without a private root the path stays empty for the
    // whole run: create() then throws and purge() does nothing.
    static MediaSourceFolder folder([] {
        const auto root = privateTemporaryRoot();
        return root ? QDir(*root).filePath(kMediaFolderName) : QString();
    }());
    return folder;
}

MediaSourceFolder::MediaSourceFolder(QString path)
    : _path(std::move(path)) {}

MediaSource MediaSourceFolder::create(const QByteArray& bytes, const std::optional<QString>& extension) {
    if (_path.isEmpty() || !makePrivateFolder(_path))
        throw MediaSourceError("no private folder for decrypted media");
    QString name = randomFileStem();
    if (extension)
        name += QLatin1Char('.') + *extension;
    const QString filePath = QDir(_path).filePath(name);
    QFile file(filePath);
    // NewOnly refuses an existing path instead of overwriting it, and the permissions are given at
    // creation, so the file is not readable by others even briefly.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFile::ReadOwner | QFile::WriteOwner))
        throw MediaSourceError(("cannot create " + filePath + ": " + file.errorString()).toStdString());
    // Writes are buffered, so a full disk may show only at the flush. The error text is read
    // before remove(), which can replace it.
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        const QString error = file.errorString();
        file.remove();
        throw MediaSourceError(("cannot write " + filePath + ": " + error).toStdString());
    }
    return MediaSource{filePath, true};
}

void MediaSourceFolder::dispose(const MediaSource& source) {
    if (!source.path.isEmpty())
        QFile::remove(source.path);
}

void MediaSourceFolder::purge() {
    if (_path.isEmpty() || !QFileInfo(_path).isDir())
        return;
    QDirIterator entries(_path, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    while (entries.hasNext()) {
        const QFileInfo entry(entries.next());
        // isDir() follows links, so a link to a directory is removed like a file and its target
        // keeps its contents.
        if (entry.isDir() && !entry.isSymLink())
            QDir(entry.filePath()).removeRecursively();
        else
            QFile::remove(entry.filePath());
    }
}

MediaSource createMediaSource(const QByteArray& bytes, const QString& mimeType) {
    return MediaSourceFolder::instance().create(bytes, extensionForMimeType(mimeType));
}

void disposeMediaSource(const MediaSource& source) {
    MediaSourceFolder::dispose(source);
}

void purgeMediaSources() {
    MediaSourceFolder::instance().purge();
    purgeEarlierMediaSources();
}

void purgeEarlierMediaSources() {
    purgeMediaSourcesIn(userTemporaryDirectory(), MediaSourceFolder::instance().path());
}

void purgeMediaSourcesIn(const QString& temporaryDirectory, const QString& kept) {
    for (const QString& root : privateTemporaryRootsIn(temporaryDirectory)) {
        const QString folder = QDir(root).filePath(kMediaFolderName);
        // Both paths are cleaned first, so "/tmp/a//b" and "/tmp/a/b" count as the same folder; an
        // empty `kept` spares none.
        if (kept.isEmpty() || QDir::cleanPath(folder) != QDir::cleanPath(kept))
            MediaSourceFolder(folder).purge();
    }
}

} // namespace belmiq
