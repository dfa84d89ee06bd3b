/*
 * Turns sealed media into files for playback and tracks each one's stage by its cache key. open()
 * marks the key as loading and spawns write(), which loads the bytes, makes the file and records
 * the outcome. forget() can run while a write() is suspended, so a generation number tells the
 * resumed coroutine whether its result still counts.
 */
#include "features/chat/widgets/bubble/sealed_media_files.h"

#include "core/crypto/attachment_cache.h"
#include "core/crypto/e2ee_service.h"
#include "core/utils/spawn.h"

namespace belmiq {

SealedMediaFiles& SealedMediaFiles::instance() {
    static SealedMediaFiles process(AttachmentCache::instance());
    // The static connection is made on the first call only, so repeated calls do not connect
    // forget() again.
    static const QMetaObject::Connection locking =
        QObject::connect(&E2eeService::instance(), &E2eeService::locked, &process, &SealedMediaFiles::forget);
    return process;
}

SealedMediaFiles::SealedMediaFiles(AttachmentCache& cache, QObject* parent)
    : QObject(parent)
    , _cache(cache) {}

SealedMediaFiles::~SealedMediaFiles() {
    for (const MediaSource& source : std::as_const(_sources))
        disposeMediaSource(source);
}

SealedMediaFiles::Stage SealedMediaFiles::stage(const AttachmentRef& attachment, const QString& url) const {
    return _stages.value(AttachmentCache::keyOf(attachment, url), Stage::idle);
}

std::optional<MediaSource> SealedMediaFiles::source(const AttachmentRef& attachment,
                                                    const QString& url) const {
    const auto found = _sources.constFind(AttachmentCache::keyOf(attachment, url));
    return found == _sources.constEnd() ? std::nullopt : std::optional(*found);
}

void SealedMediaFiles::open(const AttachmentRef& attachment, const QString& url) {
    const QString key = AttachmentCache::keyOf(attachment, url);
    const Stage now = _stages.value(key, Stage::idle);
    if (now == Stage::loading || now == Stage::ready)
        return;
    _stages.insert(key, Stage::loading);
    emit changed(key);
    spawn(write(attachment, url, key), this, QStringLiteral("opening a sealed media file"));
}

void SealedMediaFiles::forget() {
    // A write() that started at 0 and resumes at 1 sees the difference and drops its result.
    ++_generation;
    // The keys are saved before the clearing and announced after it, so a listener that asks back
    // already gets idle and no source.
    const QList<QString> keys = _stages.keys();
    _stages.clear();
    // The opened copies are plain bytes of sealed files: they leave the disk with the lock.
    for (const MediaSource& source : std::as_const(_sources))
        disposeMediaSource(source);
    _sources.clear();
    for (const QString& key : keys)
        emit changed(key);
}

QCoro::Task<> SealedMediaFiles::write(AttachmentRef attachment, QString url, QString key) {
    const quint64 generation = _generation;
    std::optional<MediaSource> made;
    try {
        // The attachment is not moved here because its m is read again after the await.
        QCoro::Task<QByteArray> loading = _cache.load(attachment, std::move(url));
        const QByteArray bytes = co_await std::move(loading);
        made = createMediaSource(bytes, attachment.m);
    } catch (const AttachmentUnavailable&) {
    } catch (const MediaSourceError&) {
    }
    // A lock meanwhile emptied the folder and started every file over.
    if (generation != _generation) {
        // This file never entered _sources, so neither forget() nor the destructor would dispose
        // of it.
        if (made)
            disposeMediaSource(*made);
        co_return;
    }
    // Either caught exception leaves made empty, which gives failed, a stage from which open()
    // starts again.
    _stages.insert(key, made ? Stage::ready : Stage::failed);
    if (made)
        _sources.insert(key, *made);
    emit changed(key);
}

} // namespace belmiq
