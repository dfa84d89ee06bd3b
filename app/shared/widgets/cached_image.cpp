#include "shared/widgets/cached_image.h"

#include "core/cache/image_disk_cache.h"
#include "core/utils/clock.h"
#include "core/utils/debug_print.h"
#include "core/utils/platform/plain_http.h"
#include "core/utils/spawn.h"
#include "shared/widgets/still_image.h"

#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoro/QCoroFuture>

namespace belmiq {

namespace {

ImageStore* gImageStoreOverride = nullptr;

constexpr qint64 kGifTickMs = 2000;
constexpr auto kGifStall = std::chrono::seconds(5);
constexpr int kGifMaxRestarts = 2;

// An image that has not arrived by then is not worth its place in the queue.
constexpr qint64 kImageDeadlineMs = 60000;

QCoro::Task<QByteArray> fetchImageOverPlainHttp(QUrl url, qint64 maxBytes) {
    const PlainHttpResponse response = co_await plainHttpGet(url, maxBytes, kImageDeadlineMs);
    if (response.status < 200 || response.status >= 300)
        throw PlainHttpError("HTTP " + std::to_string(response.status));
    co_return response.body;
}

} // namespace

QString ImageRequest::entryKey() const {
    const QString source = cacheKey.isEmpty() ? url : cacheKey;
    const bool still = !still_image::keepsAnimation(url, animate);
    QString key = still_image::keyFor(source, still);
    if (decodeBound.isValid())
        key += QStringLiteral("@%1x%2").arg(decodeBound.width()).arg(decodeBound.height());
    return key;
}

ImageStore& ImageStore::instance() {
    if (gImageStoreOverride)
        return *gImageStoreOverride;
    // The disk cache is made first, so it outlives the store.
    static ImageStore& store = []() -> ImageStore& {
        ImageDiskCache& disk = ImageDiskCache::instance();
        static ImageStore made;
        made.setDiskCache(&disk);
        return made;
    }();
    return store;
}

void ImageStore::setInstance(ImageStore* store) {
    gImageStoreOverride = store;
}

ImageStore::ImageStore(Fetch fetch, Limits limits, QObject* parent)
    : QObject(parent), _fetch(fetch ? std::move(fetch) : Fetch(fetchImageOverPlainHttp)), _limits(limits) {}

ImageStore::~ImageStore() = default;

std::optional<QImage> ImageStore::image(const ImageRequest& request) {
    const QString key = request.entryKey();
    if (const auto found = _ready.find(key); found != _ready.end()) {
        _lru.splice(_lru.end(), _lru, found->order);
        return found->image;
    }
    if (_failed.contains(key) || _loading.contains(key))
        return std::nullopt;
    if (request.bytes.isEmpty() && request.url.isEmpty()) {
        _failed.insert(key, true);
        return std::nullopt;
    }
    _loading.insert(key, ++_generation);
    spawn(load(request, key, _generation), this, QStringLiteral("loading image"));
    return std::nullopt;
}

ImageState ImageStore::state(const ImageRequest& request) const {
    const QString key = request.entryKey();
    if (_ready.contains(key))
        return ImageState::ready;
    if (_loading.contains(key))
        return ImageState::loading;
    return _failed.contains(key) ? ImageState::failed : ImageState::absent;
}

void ImageStore::evict(const ImageRequest& request) {
    const QString key = request.entryKey();
    if (const auto found = _ready.find(key); found != _ready.end()) {
        _bytes -= found->cost;
        _lru.erase(found->order);
        _ready.erase(found);
    }
    _loading.remove(key);
    _failed.remove(key);
}

QCoro::Task<> ImageStore::load(ImageRequest request, QString key, quint64 generation) {
    QPointer<ImageStore> self(this);
    QByteArray bytes = request.bytes;
    QImage decoded;
    const QUrl url(request.url);
    ImageDiskCache* const disk = bytes.isEmpty() ? _disk : nullptr;
    bool downloaded = false;
    try {
        if (disk) {
            QFuture<std::optional<QByteArray>> reading = disk->read(url);
            std::optional<QByteArray> kept = co_await reading;
            if (kept)
                bytes = std::move(*kept);
        }
        if (!self)
            co_return;
        if (bytes.isEmpty()) {
            QByteArray fetched = co_await _fetch(url, _limits.maxDownloadBytes);
            bytes = std::move(fetched);
            downloaded = true;
        }
        if (!self)
            co_return;
        // Decoding a large picture takes long enough to stall scrolling, so it runs on a worker.
        QFuture<QImage> work = QtConcurrent::run(still_image::decodeFirstFrame, bytes, request.decodeBound);
        QImage image = co_await work;
        decoded = std::move(image);
    } catch (const std::exception& error) {
        // Signed addresses carry their token in the query, which stays out of the log.
        const QString shown = QUrl(request.url).adjusted(QUrl::RemoveQuery | QUrl::RemoveUserInfo).toString();
        debugPrint(QStringLiteral("[image] ") + shown + QStringLiteral(": ") + QString::fromUtf8(error.what()));
    }
    if (!self || _loading.value(key) != generation)
        co_return;
    _loading.remove(key);
    if (decoded.isNull()) {
        _failed.insert(key, true);
        emit imageFailed(key);
        co_return;
    }
    if (disk && downloaded)
        disk->write(url, bytes);
    store(key, std::move(decoded));
    emit imageReady(key);
}

void ImageStore::store(const QString& key, QImage image) {
    const qint64 cost = image.sizeInBytes();
    _lru.push_back(key);
    _ready.insert(key, Entry{std::move(image), cost, std::prev(_lru.end())});
    _bytes += cost;
    trim();
}

void ImageStore::trim() {
    // The newest entry always stays, even when it alone is over the byte cap.
    while (_lru.size() > 1 && (qsizetype(_lru.size()) > _limits.maxImages || _bytes > _limits.maxBytes)) {
        const auto found = _ready.find(_lru.front());
        _bytes -= found->cost;
        _ready.erase(found);
        _lru.pop_front();
    }
}

bool shouldRestartGif(int restarts, int frames, bool isGif, std::chrono::milliseconds sinceLastFrame) {
    return isGif && frames >= 1 && restarts < kGifMaxRestarts && sinceLastFrame >= kGifStall;
}

GifStallWatchdog::GifStallWatchdog(std::function<void()> restart, QObject* parent)
    : QObject(parent), _restart(std::move(restart)) {}

GifStallWatchdog::~GifStallWatchdog() {
    stop();
}

void GifStallWatchdog::start(bool isGif) {
    stop();
    _isGif = isGif;
    _frames = 0;
    _restarts = 0;
    _lastFrameMs = Clock::instance().monotonicMs();
    if (_isGif)
        _timer = Clock::instance().periodic(kGifTickMs, this, [this] { tick(); });
}

void GifStallWatchdog::stop() {
    if (_timer != 0)
        Clock::instance().cancel(_timer);
    _timer = 0;
}

void GifStallWatchdog::frameShown(int frameIndex) {
    _frames = frameIndex + 1;
    _lastFrameMs = Clock::instance().monotonicMs();
}

void GifStallWatchdog::tick() {
    const std::chrono::milliseconds since(Clock::instance().monotonicMs() - _lastFrameMs);
    if (shouldRestartGif(_restarts, _frames, _isGif, since)) {
        ++_restarts;
        _frames = 0;
        _lastFrameMs = Clock::instance().monotonicMs();
        _restart();
        return;
    }
    if (_restarts >= kGifMaxRestarts)
        stop();
}

} // namespace belmiq
