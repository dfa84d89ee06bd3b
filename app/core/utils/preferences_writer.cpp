/*
 * Passes JSON snapshots from the calling thread to a worker through the single slot _pending,
 * guarded by _mutex. submit() fills the slot and signals _wake; run() empties it, writes with the
 * lock released and signals _idle, on which flush() and writeNow() wait. Both the worker and these
 * callers write through writeAndReport(), which records the outcome in _failing. A snapshot the
 * worker failed to write stays in _unwritten until a retry succeeds or newer data replaces it.
 */
#include "core/utils/preferences_writer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace belmiq {

namespace {

constexpr QFileDevice::Permissions privateFolder =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
constexpr QFileDevice::Permissions privateFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

} // namespace

PreferencesWriter::PreferencesWriter(QString filePath, std::function<void(const QString&)> onFailure)
    : _filePath(std::move(filePath)), _onFailure(std::move(onFailure)) {}

// flush() empties the slot first. _stopping is then set under the mutex, so run() cannot miss it
// between testing its condition and going to sleep.
PreferencesWriter::~PreferencesWriter() {
    flush();
    {
        const std::lock_guard lock(_mutex);
        _stopping = true;
    }
    _wake.notify_one();
    if (_thread.joinable())
        _thread.join();
}

std::optional<QString> PreferencesWriter::writeFile(const QString& filePath, const Json& values) {
    const QFileInfo info(filePath);
    if (!info.dir().exists()) {
        if (!QDir().mkpath(info.absolutePath()))
            return QStringLiteral("cannot create ") + info.absolutePath();
        QFile::setPermissions(info.absolutePath(), privateFolder);
    }
    QSaveFile file(filePath);
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString();
    const std::string text = values.dump(2);
    // The result needs no check here: QSaveFile remembers a failed write, and commit() then fails
    // and leaves the old file in place.
    file.write(text.data(), qint64(text.size()));
    if (!file.commit())
        return file.errorString();
    QFile::setPermissions(filePath, privateFile);
    return std::nullopt;
}

bool PreferencesWriter::writeAndReport(const Json& snapshot) {
    std::optional<QString> failure;
    try {
        failure = writeFile(_filePath, snapshot);
    } catch (const std::exception& error) {
        failure = QString::fromUtf8(error.what());
    }
    _failing = failure.has_value();
    if (failure && _onFailure)
        _onFailure(*failure);
    return !failure;
}

void PreferencesWriter::submit(Json snapshot) {
    {
        const std::lock_guard lock(_mutex);
        _pending = std::move(snapshot);
        _unwritten.reset();
        if (!_thread.joinable())
            _thread = std::thread([this] { run(); });
    }
    _wake.notify_one();
}

void PreferencesWriter::run() {
    std::unique_lock lock(_mutex);
    for (;;) {
        _wake.wait(lock, [this] { return _pending || _stopping; });
        if (!_pending)
            return;
        Json snapshot = std::move(*_pending);
        _pending.reset();
        _writing = true;
        lock.unlock();
        const bool written = writeAndReport(snapshot);
        lock.lock();
        _writing = false;
        // When a newer snapshot already waits, keeping this one would let a later flush() put old
        // values over new ones.
        if (!written && !_pending)
            _unwritten = std::move(snapshot);
        _idle.notify_all();
    }
}

void PreferencesWriter::waitIdle(std::unique_lock<std::mutex>& lock) {
    _idle.wait(lock, [this] { return !_pending && !_writing; });
}

bool PreferencesWriter::flush() {
    std::unique_lock lock(_mutex);
    waitIdle(lock);
    // After a failed writeNow() there may be nothing to retry, yet _failing still makes this
    // return false.
    if (!_unwritten)
        return !_failing;
    // The lock stays held during this write, so the worker cannot write at the same time and
    // submit() blocks until it ends.
    const bool written = writeAndReport(*_unwritten);
    if (written)
        _unwritten.reset();
    return written;
}

bool PreferencesWriter::writeNow(const Json& snapshot) {
    std::unique_lock lock(_mutex);
    waitIdle(lock);
    const bool written = writeAndReport(snapshot);
    if (written)
        _unwritten.reset();
    return written;
}

} // namespace belmiq
