#pragma once

#include <QByteArray>
#include <QFuture>
#include <QHash>
#include <QMutex>
#include <QString>
#include <QThreadPool>
#include <QUrl>

#include <optional>

namespace belmiq {

// Downloaded pictures kept on disk from one run to the next, so a start does not download every
// avatar and icon again. An entry is keyed by its address without the signing parameters of its
// query (a presigned address of the same object is the same entry) and stored under a hash of
// that key, so no address or token ever becomes a file name. The folder stays under a byte cap:
// past it the least recently used entries go (their file times carry the use across runs).
// Reading and writing run on the cache's own worker, never on the interface thread.
class ImageDiskCache {
public:
    static constexpr qint64 kDefaultMaxBytes = 200ll * 1024 * 1024;
    // An entry larger than this share of the cap is not kept.
    static constexpr int kMaxEntryShare = 8;

    // `folder` is made private (0700) on first use; its files are 0600.
    explicit ImageDiskCache(QString folder, qint64 maxBytes = kDefaultMaxBytes);
    // Waits for the writes still on their way.
    ~ImageDiskCache();
    ImageDiskCache(const ImageDiskCache&) = delete;
    ImageDiskCache& operator=(const ImageDiskCache&) = delete;

    // The process's cache in the user's cache folder.
    static ImageDiskCache& instance();

    // The address an entry is kept under: no user info, fragment or signing parameters.
    static QString keyOf(const QUrl& url);

    QFuture<std::optional<QByteArray>> read(const QUrl& url);
    QFuture<void> write(const QUrl& url, QByteArray bytes);

    // What the folder holds now (for tests and the eviction rule).
    qint64 storedBytes();
    qint64 maxBytes() const { return _maxBytes; }

private:
    struct Entry {
        qint64 size = 0;
        qint64 lastUseMs = 0;
    };

    std::optional<QByteArray> readNow(const QUrl& url);
    void writeNow(const QUrl& url, const QByteArray& bytes);
    QString fileNameOf(const QUrl& url) const;
    void ensureIndexed();
    void evictOverCap();

    QString _folder;
    qint64 _maxBytes;
    QThreadPool _worker;
    QMutex _mutex; // guards what follows
    bool _indexed = false;
    QHash<QString, Entry> _entries; // by file name
    qint64 _storedBytes = 0;
};

} // namespace belmiq
