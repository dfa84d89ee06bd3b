#include "core/services/activity/log_tailer.h"

#include "core/utils/clock.h"
#include "core/utils/debug_print.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>

#include <cstdlib>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

namespace belmiq {

LogTailer::LogTailer(QString folder, QObject* parent) : QObject(parent), _folder(std::move(folder)) {}

LogTailer::~LogTailer() = default;

void LogTailer::watch() {
    if (_closed)
        return;
    if (_timer == 0)
        _timer = Clock::instance().periodic(kPollMs, this, [this] { poll(); });
    Clock::instance().singleShot(0, this, [this] { poll(); });
}

void LogTailer::dispose() {
    if (_timer != 0)
        Clock::instance().cancel(_timer);
    _timer = 0;
    _folderWatch.reset();
    if (!_closed) {
        _closed = true;
        emit closed();
    }
}

void LogTailer::poll() {
    if (_closed)
        return;
    if (!QFileInfo(_folder).isDir()) {
        waitForFolder();
        return;
    }
    try {
        readOnce();
    } catch (const std::exception& error) {
        debugPrint(QStringLiteral("LogTailer: ") + errorText(error));
    }
}

namespace {

// The folder itself when it exists, else the nearest existing folder above it.
QString nearestExistingFolder(const QString& folder) {
    QString path = QDir(folder).absolutePath();
    while (!QFileInfo(path).isDir() && !QDir(path).isRoot())
        path = QFileInfo(path).absolutePath();
    return path;
}

} // namespace

void LogTailer::waitForFolder() {
    if (!_folderWatch) {
        _folderWatch = std::make_unique<QFileSystemWatcher>();
        connect(_folderWatch.get(), &QFileSystemWatcher::directoryChanged, this, &LogTailer::onWatchedFolderChanged);
    }
    QString watched = nearestExistingFolder(_folder);
    for (;;) {
        if (watched == QDir(_folder).absolutePath()) {
            resumePolling();
            return;
        }
        if (const QStringList old = _folderWatch->directories(); old != QStringList{watched}) {
            if (!old.isEmpty())
                _folderWatch->removePaths(old);
            // Where that folder cannot be watched, the poll goes on finding nothing.
            if (!_folderWatch->addPath(watched)) {
                if (_timer == 0)
                    watch();
                return;
            }
        }
        // A folder made between looking and watching would otherwise go unseen.
        const QString now = nearestExistingFolder(_folder);
        if (now == watched)
            break;
        watched = now;
    }
    if (_timer != 0)
        Clock::instance().cancel(_timer);
    _timer = 0;
}

void LogTailer::onWatchedFolderChanged() {
    if (!_closed)
        waitForFolder();
}

void LogTailer::resumePolling() {
    // This may run inside the watcher's own signal: it goes once that signal has returned.
    if (_folderWatch)
        _folderWatch.release()->deleteLater();
    if (_timer == 0)
        watch();
}

std::optional<QString> LogTailer::newestPlayerLog() const {
    // Links are not followed: the folder's own files only.
    const QFileInfoList entries = QDir(_folder).entryInfoList(QDir::Files | QDir::NoSymLinks | QDir::Hidden);
    std::optional<QFileInfo> newest;
    for (const QFileInfo& entry : entries) {
        const QString name = entry.fileName();
        if (!name.endsWith(QLatin1String(".log")) || !name.contains(QLatin1String("_Player_")))
            continue;
        if (!newest || entry.lastModified() > newest->lastModified() ||
            (entry.lastModified() == newest->lastModified() && entry.absoluteFilePath() > newest->absoluteFilePath()))
            newest = entry;
    }
    return newest ? std::optional(newest->absoluteFilePath()) : std::nullopt;
}

std::optional<LogTailer::FileIdentity> LogTailer::identityOf(const QString& path) {
#ifdef Q_OS_UNIX
    struct stat status {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return std::nullopt;
    return FileIdentity{qint64(status.st_dev), qint64(status.st_ino)};
#else
    Q_UNUSED(path);
    return std::nullopt;
#endif
}

void LogTailer::readOnce() {
    const qint64 nowMs = Clock::instance().monotonicMs();
    QString path = _path;
    if (!_pickedAtMs || nowMs - *_pickedAtMs >= kRepickMs || _path.isEmpty() || !QFileInfo::exists(_path)) {
        _pickedAtMs = nowMs;
        const std::optional<QString> newest = newestPlayerLog();
        if (!newest)
            return;
        path = *newest;
    }
    const QFileInfo info(path);
    const qint64 size = info.size();
    const std::optional<FileIdentity> identity = identityOf(path);
    if (path != _path) {
        _path = path;
        _identity = identity;
        _partial.clear();
        _discardingLongLine = false;
        const qint64 age = std::llabs(info.lastModified().secsTo(Clock::instance().now()));
        if (age > kRecentSeconds) {
            // An old session: only what is written from now on.
            _offset = size;
            return;
        }
        _offset = std::max<qint64>(0, size - kLookBackBytes);
    }
    // Truncated in place, or another file under the same name: start over.
    if (size < _offset || identity != _identity) {
        _identity = identity;
        _offset = 0;
        _partial.clear();
        _discardingLongLine = false;
    }
    if (size == _offset)
        return;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(("cannot open " + path + ": " + file.errorString()).toStdString());
    if (!file.seek(_offset))
        throw std::runtime_error(("cannot seek in " + path).toStdString());
    const QByteArray bytes = file.read(std::min(size - _offset, kLookBackBytes));
    _offset += bytes.size();
    emitText(bytes);
}

void LogTailer::emitText(const QByteArray& bytes) {
    QByteArray text = _partial + bytes;
    qsizetype start = 0;
    for (qsizetype end = text.indexOf('\n'); end >= 0; end = text.indexOf('\n', start)) {
        QByteArray piece = text.mid(start, end - start);
        start = end + 1;
        if (_discardingLongLine) {
            // The end of a line too long to keep.
            _discardingLongLine = false;
            continue;
        }
        if (piece.endsWith('\r'))
            piece.chop(1);
        if (!piece.isEmpty())
            emit line(QString::fromUtf8(piece));
        if (_closed)
            return;
    }
    _partial = text.mid(start);
    // A line without an end is not kept beyond the look-back: it is dropped up to its line feed.
    if (_partial.size() > kLookBackBytes) {
        _partial.clear();
        _discardingLongLine = true;
    }
}

} // namespace belmiq
