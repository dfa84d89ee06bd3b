/*
 * Loads attachments of encrypted messages and keeps their opened bytes in memory. load answers
 * from the cache or the failed set, joins a running load of the same key, or starts fetchAndOpen,
 * which downloads, asks for a fresh address if the first fails, decrypts and hands the result to
 * remember. The cache map, its order queue and the byte total change together in remember and
 * lock. A generation counter, raised by lock, keeps loads started earlier from writing into the
 * emptied cache.
 */
#include "core/crypto/attachment_cache.h"

#include "core/api/api_client.h"
#include "core/api/api_config.h"
#include "core/config/app_mode_controller.h"
#include "core/crypto/crypto_primitives.h"
#include "core/crypto/e2ee_service.h"
#include "core/crypto/message_crypto.h"
#include "core/utils/platform/plain_http.h"

#include <QPointer>
#include <QUrl>

namespace belmiq {

// _what is built from the member, since the parameter has been moved from by then; this relies on
// _reason being declared before _what.
AttachmentUnavailable::AttachmentUnavailable(QString reason)
    : _reason(std::move(reason)), _what(("AttachmentUnavailable: " + _reason).toStdString()) {}

AttachmentCache& AttachmentCache::instance() {
    static AttachmentCache process(ApiConfig::instance(), E2eeService::instance());
    return process;
}

AttachmentCache::AttachmentCache(ApiConfig& endpoints, E2eeService& service) : _endpoints(endpoints) {
    connect(&service, &E2eeService::locked, this, &AttachmentCache::lock);
}

QString AttachmentCache::keyOf(const AttachmentRef& attachment, const QString& url) {
    if (attachment.k && !attachment.k->isEmpty())
        return *attachment.k;
    if (attachment.url && !attachment.url->isEmpty())
        return *attachment.url;
    return url;
}

QCoro::Task<QByteArray> AttachmentCache::load(AttachmentRef attachment, QString url) {
    const QString key = keyOf(attachment, url);
    if (const auto cached = _cached.constFind(key); cached != _cached.cend())
        co_return *cached;
    if (_failed.contains(key))
        throw AttachmentUnavailable(QStringLiteral("previously failed"));
    std::shared_ptr<Load> running = _inFlight.value(key);
    if (!running) {
        running = shareTask(fetchAndOpen(attachment, url, key, _generation));
        // A load that finished without suspending is not registered: the entry is removed by the
        // done signal, which is connected only in this branch.
        if (!running->isDone()) {
            _inFlight.insert(key, running);
            Load* raw = running.get();
            connect(raw, &SharedResultSignal::done, this, [this, key, raw] {
                // A lock meanwhile may have let a newer load of the key take the place.
                if (_inFlight.value(key).get() == raw)
                    _inFlight.remove(key);
            });
        }
    }
    QByteArray bytes = co_await Load::wait(running);
    co_return bytes;
}

std::optional<QByteArray> AttachmentCache::peek(const AttachmentRef& attachment, const QString& url) const {
    const auto cached = _cached.constFind(keyOf(attachment, url));
    if (cached == _cached.cend())
        return std::nullopt;
    return *cached;
}

void AttachmentCache::lock() {
    for (QByteArray& bytes : _cached)
        wipeEveryCopy(bytes);
    _cached.clear();
    _cachedOrder.clear();
    _totalBytes = 0;
    _failed.clear();
    _inFlight.clear();
    // A load started at generation 4 that finishes after this step to 5 still returns its bytes to
    // its waiters, but no longer enters them or a failure here.
    ++_generation;
}

QCoro::Task<QByteArray> AttachmentCache::fetchAndOpen(AttachmentRef attachment, QString url, QString key,
                                                     quint64 generation) {
    // The cache may be destroyed during an await, so self is tested after each one before a member
    // is touched.
    const QPointer<AttachmentCache> self(this);
    std::optional<QByteArray> fetched = co_await fetch(url);
    if (!self)
        throw AttachmentUnavailable(QStringLiteral("fetch failed"));
    if (!fetched) {
        // Stored objects are handed out under addresses that expire: ask for a fresh one.
        if (!attachment.k || attachment.k->isEmpty())
            throw AttachmentUnavailable(QStringLiteral("fetch failed"));
        const std::optional<QString> fresh = co_await presign(*attachment.k);
        if (!self || !fresh)
            throw AttachmentUnavailable(QStringLiteral("presign failed"));
        fetched = co_await fetch(*fresh);
        if (!self || !fetched)
            throw AttachmentUnavailable(QStringLiteral("fetch failed after refresh"));
    }
    // An attachment without a file key is returned as fetched and not remembered, so a later load
    // downloads it again.
    if (!attachment.fk)
        co_return *fetched;
    // Taken after the last await, so no lock on this thread can slip in between this test and the
    // writes below.
    const bool current = generation == _generation;
    QByteArray plain;
    try {
        const auto fileKey = QByteArray::fromBase64Encoding(attachment.fk->toLatin1(),
                                                            QByteArray::AbortOnBase64DecodingErrors);
        plain = openFile(*fetched, fileKey ? *fileKey : QByteArray());
    } catch (const std::exception&) {
        // Failed downloads are not entered, so they can be tried again; a file that arrived but
        // did not open is refused until the next lock.
        if (current)
            _failed.insert(key);
        throw AttachmentUnavailable(QStringLiteral("decrypt failed"));
    }
    if (current)
        remember(key, plain);
    co_return plain;
}

QCoro::Task<std::optional<QByteArray>> AttachmentCache::fetch(QString url) const {
    // Without credentials: the address is the sender's to choose, and only web addresses are fetched.
    try {
        const PlainHttpResponse response = co_await plainHttpGet(QUrl(absolute(url)), kMaxDownloadBytes);
        if (response.status >= 200 && response.status <= 299)
            co_return response.body;
    } catch (const std::exception&) {
    }
    co_return std::nullopt;
}

QCoro::Task<std::optional<QString>> AttachmentCache::presign(QString storageKey) const {
    const std::shared_ptr<ApiClient> api = _endpoints.coreApi();
    if (AppModeController::isRivovur() || !api)
        co_return std::nullopt;
    try {
        const QueryParams query{{QStringLiteral("key"), storageKey}};
        QCoro::Task<Json> asking = api->get(QStringLiteral("/uploads/presign"), query);
        const Json answer = co_await std::move(asking);
        if (answer.contains("url") && answer.at("url").is_string()) {
            const QString fresh = jsonToQString(answer.at("url"));
            if (!fresh.isEmpty())
                co_return fresh;
        }
    } catch (const std::exception&) {
    }
    co_return std::nullopt;
}

QString AttachmentCache::absolute(const QString& url) const {
    const std::shared_ptr<ApiClient> api = _endpoints.coreApi();
    if (!url.startsWith(u'/') || !api)
        return url;
    return api->baseUrl() + url;
}

void AttachmentCache::remember(const QString& key, const QByteArray& bytes) {
    // A larger file still reaches its caller, it is just not kept. Skipping a key already held
    // keeps it from being counted twice in the total and the queue.
    if (bytes.size() > kMaxEntryBytes || _cached.contains(key))
        return;
    // Makes room by age of insertion; reads do not renew an entry. With 60 MiB held and 10 MiB
    // arriving, the oldest go until at most 54 MiB remain.
    while (_totalBytes + bytes.size() > kMaxTotalBytes && !_cachedOrder.empty()) {
        _totalBytes -= _cached.take(_cachedOrder.front()).size();
        _cachedOrder.pop_front();
    }
    _cached.insert(key, bytes);
    _cachedOrder.push_back(key);
    _totalBytes += bytes.size();
}

} // namespace belmiq
