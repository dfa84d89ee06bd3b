/*
 * Stores picture bytes as files named by a SHA-256 of the cleaned address, with an in-memory index
 * of sizes and last uses. The public read and write queue readNow and writeNow on a single worker
 * thread, so they run in the order they were asked for. Each takes the mutex and calls
 * ensureIndexed before touching the index, which is filled from the folder on first use. A
 * successful write ends in evictOverCap, which keeps the byte total under the cap.
 */
#include "core/cache/image_disk_cache.h"

#include "core/utils/clock.h"
#include "core/utils/platform/private_folder.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QUrlQuery>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <vector>

namespace belmiq {

namespace {

constexpr QFileDevice::Permissions kOwnerReadWrite = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

// Query parameters that sign or expire an address rather than name what it points at.
bool isSigningParameter(const QString& name) {
    static const QStringList exact{QStringLiteral("signature"), QStringLiteral("sig"),    QStringLiteral("token"),
                                   QStringLiteral("expires"),   QStringLiteral("policy"), QStringLiteral("key-pair-id"),
                                   QStringLiteral("se"),        QStringLiteral("sp"),     QStringLiteral("sv"),
                                   QStringLiteral("sr"),        QStringLiteral("st"),     QStringLiteral("skoid")};
    // The list is lower case, so the name is folded first: "X-Amz-Date" and "Signature" both
    // match.
    const QString lower = name.toLower();
    return lower.startsWith(u"x-amz-") || lower.startsWith(u"x-goog-") || exact.contains(lower);
}

qint64 nowMs() {
    return Clock::instance().now().toMSecsSinceEpoch();
}

} // namespace

ImageDiskCache::ImageDiskCache(QString folder, qint64 maxBytes) : _folder(std::move(folder)), _maxBytes(maxBytes) {
    _worker.setMaxThreadCount(1);
}

ImageDiskCache::~ImageDiskCache() {
    // Queued tasks capture this, and the mutex and index are declared after the pool and so
    // destroyed before it. Waiting here keeps a late task from using them once they are gone.
    _worker.waitForDone();
}

ImageDiskCache& ImageDiskCache::instance() {
    static ImageDiskCache cache(QDir(QStandardPaths::writableLocation(QStandardPaths::CacheLocation))
                                    .filePath(QStringLiteral("images")));
    return cache;
}

// Turns "/a.png?size=64&X-Amz-Date=1" into "/a.png?size=64". The remaining parameters keep their
// order, so the same parameters in another order make a different entry.
QString ImageDiskCache::keyOf(const QUrl& url) {
    QUrl key = url.adjusted(QUrl::RemoveUserInfo | QUrl::RemoveFragment | QUrl::RemoveQuery);
    QUrlQuery kept;
    for (const auto& [name, value] : QUrlQuery(url).queryItems(QUrl::FullyEncoded))
        if (!isSigningParameter(name))
            kept.addQueryItem(name, value);
    // With no parameters left the query stays absent, so a purely signed address and the bare one
    // share a key.
    if (!kept.isEmpty())
        key.setQuery(kept);
    return key.toString(QUrl::FullyEncoded);
}

QString ImageDiskCache::fileNameOf(const QUrl& url) const {
    return QString::fromLatin1(QCryptographicHash::hash(keyOf(url).toUtf8(), QCryptographicHash::Sha256).toHex());
}

QFuture<std::optional<QByteArray>> ImageDiskCache::read(const QUrl& url) {
    return QtConcurrent::run(&_worker, [this, url] { return readNow(url); });
}

QFuture<void> ImageDiskCache::write(const QUrl& url, QByteArray bytes) {
    return QtConcurrent::run(&_worker, [this, url, bytes = std::move(bytes)] { writeNow(url, bytes); });
}

// Runs on the calling thread, which is why the index needs the mutex even with a single worker.
qint64 ImageDiskCache::storedBytes() {
    QMutexLocker lock(&_mutex);
    ensureIndexed();
    return _storedBytes;
}

// The caller must hold the mutex. The flag is set before the work, so a folder that cannot be
// prepared is not tried again and the index starts empty.
void ImageDiskCache::ensureIndexed() {
    if (_indexed)
        return;
    _indexed = true;
    if (!makePrivateFolder(_folder))
        return;
    const QFileInfoList files = QDir(_folder).entryInfoList(QDir::Files | QDir::NoDotAndDotDot);
    for (const QFileInfo& file : files) {
        _entries.insert(file.fileName(), {file.size(), file.lastModified().toMSecsSinceEpoch()});
        _storedBytes += file.size();
    }
}

std::optional<QByteArray> ImageDiskCache::readNow(const QUrl& url) {
    const QString name = fileNameOf(url);
    QMutexLocker lock(&_mutex);
    ensureIndexed();
    const auto found = _entries.find(name);
    if (found == _entries.end())
        return std::nullopt;
    QFile file(QDir(_folder).filePath(name));
    // Write access is needed as well as read, because setFileTime below changes the open file.
    // When opening fails, for example because the file was deleted outside the cache, the entry
    // and its bytes leave the index and the read counts as a miss.
    if (!file.open(QIODevice::ReadWrite)) {
        _storedBytes -= found->size;
        _entries.erase(found);
        return std::nullopt;
    }
    QByteArray bytes = file.readAll();
    // The file time is the entry's last use, read back at the next start.
    found->lastUseMs = nowMs();
    file.setFileTime(QDateTime::fromMSecsSinceEpoch(found->lastUseMs), QFileDevice::FileModificationTime);
    return bytes;
}

void ImageDiskCache::writeNow(const QUrl& url, const QByteArray& bytes) {
    // With the default cap of 200 MiB and a share of 8, pictures above 25 MiB are skipped. Empty
    // data is skipped too.
    if (bytes.isEmpty() || bytes.size() > _maxBytes / kMaxEntryShare)
        return;
    const QString name = fileNameOf(url);
    QMutexLocker lock(&_mutex);
    ensureIndexed();
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves the earlier file and its index entry as they were.
    QSaveFile file(QDir(_folder).filePath(name));
    if (!file.open(QIODevice::WriteOnly))
        return;
    file.setPermissions(kOwnerReadWrite);
    if (file.write(bytes) != bytes.size() || !file.commit())
        return;
    // A new name yields an entry of size 0, so its full size is added; replacing 300 bytes with
    // 500 adds only 200. The total must be adjusted before the entry is overwritten.
    Entry& entry = _entries[name];
    _storedBytes += bytes.size() - entry.size;
    entry = {bytes.size(), nowMs()};
    evictOverCap();
}

void ImageDiskCache::evictOverCap() {
    if (_storedBytes <= _maxBytes)
        return;
    // Down to nine tenths of the cap, so that not every later write evicts again.
    std::vector<std::pair<qint64, QString>> byUse;
    byUse.reserve(std::size_t(_entries.size()));
    for (auto it = _entries.cbegin(); it != _entries.cend(); ++it)
        byUse.emplace_back(it->lastUseMs, it.key());
    // Pairs sort by time first, so the oldest use comes first; equal times fall back to the file
    // name.
    std::sort(byUse.begin(), byUse.end());
    const QDir folder(_folder);
    for (const auto& [lastUse, name] : byUse) {
        // For a 200 MiB cap, removal stops once the total is at or below 180 MiB.
        if (_storedBytes <= _maxBytes / 10 * 9)
            break;
        QFile::remove(folder.filePath(name));
        _storedBytes -= _entries.take(name).size;
    }
}

} // namespace belmiq
