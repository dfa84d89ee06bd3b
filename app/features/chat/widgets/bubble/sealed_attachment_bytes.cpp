/*
 * Bridges paint code, which cannot wait, and the asynchronous cache: bytes() answers from the
 * cache or spawns open(), whose settled signal tells the listener to ask again.
 */
#include "features/chat/widgets/bubble/sealed_attachment_bytes.h"

#include "core/crypto/attachment_cache.h"
#include "core/utils/spawn.h"

namespace belmiq {

SealedAttachmentBytes& SealedAttachmentBytes::instance() {
    static SealedAttachmentBytes process(AttachmentCache::instance());
    return process;
}

SealedAttachmentBytes::SealedAttachmentBytes(AttachmentCache& cache, QObject* parent)
    : QObject(parent)
    , _cache(cache) {}

std::optional<QByteArray> SealedAttachmentBytes::bytes(const AttachmentRef& attachment, const QString& url) {
    if (std::optional<QByteArray> opened = _cache.peek(attachment, url))
        return opened;
    const QString key = AttachmentCache::keyOf(attachment, url);
    if (!_failed.contains(key) && !_opening.contains(key)) {
        // Marked before the coroutine starts, so paints that come while the load is suspended find
        // the key and start no second one.
        _opening.insert(key);
        spawn(open(attachment, url, key), this, QStringLiteral("opening a sealed attachment"));
    }
    return std::nullopt;
}

bool SealedAttachmentBytes::failed(const AttachmentRef& attachment, const QString& url) const {
    return _failed.contains(AttachmentCache::keyOf(attachment, url));
}

// The arguments are copies because the coroutine can outlive the caller's references.
QCoro::Task<> SealedAttachmentBytes::open(AttachmentRef attachment, QString url, QString key) {
    try {
        QCoro::Task<QByteArray> loading = _cache.load(std::move(attachment), std::move(url));
        co_await std::move(loading);
    } catch (const AttachmentUnavailable&) {
        // Recorded before settled goes out, so a listener that asks failed() gets the new answer.
        _failed.insert(key);
    }
    _opening.remove(key);
    emit settled(key);
}

} // namespace belmiq
