/*
 * Keeps decoded pictures in memory and fills them on demand from given bytes, the disk cache or a
 * download. A paint calls image(): a ready entry is answered at once and becomes the most recently
 * used, while an unknown one starts the load() coroutine, which decodes on a worker and stores the
 * result before it signals. A key is in at most one of the ready, loading and failed tables, and
 * evict() clears it from all three. Animations share one timer, which stops when no view has asked
 * for a frame lately. The tables have no lock, so calls belong on one thread.
 */
#include "shared/widgets/cached_image.h"

#include "core/cache/image_disk_cache.h"
#include "core/utils/clock.h"
#include "core/utils/debug_print.h"
#include "core/utils/pending_network_work.h"
#include "core/utils/platform/plain_http.h"
#include "core/utils/spawn.h"
#include "shared/widgets/still_image.h"

#include <QBuffer>
#include <QCoro/QCoroFuture>
#include <QImageReader>
#include <QPointer>
#include <QSet>
#include <QWidget>
#include <QtConcurrent/QtConcurrentRun>
#include <stdexcept>

namespace belmiq {

namespace {

// Not owned: whoever sets it must reset it before that store is destroyed, or instance() hands out
// a dangling reference.
ImageStore* gImageStoreOverride = nullptr;

// Frames advance at most this often; browsers clamp GIF delays the same way.
constexpr qint64 kAnimationTickMs = 20;
constexpr int kMinFrameDelayMs = 20;
constexpr int kDefaultFrameDelayMs = 100;
constexpr qint64 kAnimationIdleMs = 1000;

// An image that has not arrived by then is not worth its place in the queue.
constexpr qint64 kImageDeadlineMs = 60000;

// The address is taken by value because the coroutine still needs it after the caller's expression
// has ended. A status outside 200 to 299 throws, so an error page's body is never returned as a
// picture.
QCoro::Task<QByteArray> fetchImageOverPlainHttp(QUrl url, qint64 maxBytes) {
    const PlainHttpResponse response = co_await plainHttpGet(url, maxBytes, kImageDeadlineMs);
    if (response.status < 200 || response.status >= 300)
        throw PlainHttpError("HTTP " + std::to_string(response.status));
    co_return response.body;
}

} // namespace

// Still and moving forms of one source get different keys, and so does each bound: 64 by 64
// appends "@64x64". Whether it moves is judged from `url` even when `cacheKey` names the entry.
// `holdFirstFrame` is left out on purpose, as both uses share the decoded frames.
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
    : QObject(parent)
    , _fetch(fetch ? std::move(fetch) : Fetch(fetchImageOverPlainHttp))
    , _limits(limits) {}

ImageStore::~ImageStore() = default;

std::optional<QImage> ImageStore::image(const ImageRequest& request) {
    const QString key = request.entryKey();
    if (const auto found = _ready.find(key); found != _ready.end()) {
        // Splicing moves the list node without invalidating iterators, so the `order` kept in the
        // entry stays good.
        _lru.splice(_lru.end(), _lru, found->order);
        if (request.holdFirstFrame || found->frames.size() < 2 || found->totalMs <= 0)
            return found->image;
        // Every view of one animation shows the same frame: they run on one timeline.
        const qint64 now = Clock::instance().monotonicMs();
        // The time stamp keeps the animation from being counted as idle; the timer starts with the
        // first animation asked for and serves all of them.
        _animatedAskedMs.insert(key, now);
        if (_animationTimer == 0)
            _animationTimer =
                Clock::instance().periodic(kAnimationTickMs, this, [this] { tickAnimations(); });
        return found->frames[frameAt(*found, now)];
    }
    if (_failed.contains(key) || _loading.contains(key))
        return std::nullopt;
    // With neither bytes nor an address there is nothing to load. The entry fails at once, and no
    // imageFailed is emitted for it.
    if (request.bytes.isEmpty() && request.url.isEmpty()) {
        _failed.insert(key, true);
        return std::nullopt;
    }
    // Entered before the coroutine is started, since that runs at once up to its first suspension
    // and looks its key up here when it ends. Generations start at 1, so the 0 that a missing key
    // yields never matches one.
    _loading.insert(key, ++_generation);
    spawn(load(request, key, _generation), this, QStringLiteral("loading image"));
    return std::nullopt;
}

// Only looks: it starts no load and leaves the least-recently-used order as it was.
ImageState ImageStore::state(const ImageRequest& request) const {
    const QString key = request.entryKey();
    if (_ready.contains(key))
        return ImageState::ready;
    if (_loading.contains(key))
        return ImageState::loading;
    return _failed.contains(key) ? ImageState::failed : ImageState::absent;
}

void ImageStore::repaintOnNextFrame(const ImageRequest& request, QWidget* widget, const QRect& rect) {
    if (request.holdFirstFrame || !widget)
        return;
    const QString key = request.entryKey();
    const auto found = _ready.constFind(key);
    if (found == _ready.cend() || found->frames.size() < 2 || found->totalMs <= 0)
        return;
    // A view repainted for another reason (a hover) asks again for the same frame.
    for (const FrameWatch& watch : std::as_const(_frameWatches))
        if (watch.widget == widget && watch.rect == rect && watch.key == key)
            return;
    // The frame showing now is noted, and a later tick repaints the view once the timeline has
    // moved to a different one.
    _frameWatches.append({widget, rect, key, frameAt(*found, Clock::instance().monotonicMs())});
}

// Walks the delays until the time within the loop is used up; `totalMs` must be above 0. With
// delays 100, 50 and 100, now = 620 is 120 ms into the loop: 20 remain after the first frame and
// -30 after the second, so the answer is index 1.
qsizetype ImageStore::frameAt(const Entry& entry, qint64 now) {
    qint64 at = now % entry.totalMs;
    for (qsizetype i = 0; i < entry.frames.size(); ++i) {
        at -= entry.delaysMs[i];
        if (at < 0)
            return i;
    }
    return entry.frames.size() - 1;
}

// A watch serves for one repaint and is then removed; the paint that follows registers the next.
// If the entry has left memory, the view is repainted too, so that it asks for the picture again.
// A watch whose widget is gone is just dropped.
void ImageStore::repaintChangedFrames(qint64 now) {
    for (auto it = _frameWatches.begin(); it != _frameWatches.end();) {
        const auto found = _ready.constFind(it->key);
        const bool changed = found == _ready.cend() || frameAt(*found, now) != it->frame;
        if (it->widget && !changed) {
            ++it;
            continue;
        }
        if (it->widget)
            it->widget->update(it->rect);
        it = _frameWatches.erase(it);
    }
}

// A load under way is not stopped, but with its generation removed load() discards the result. A
// copy on disk stays, so the next request may be filled from there.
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

// Request and key are taken by value because they must outlive the caller across the suspensions.
// Errors do not leave the function by a path of their own: they leave `decoded` null, which the
// end treats as a failure.
QCoro::Task<> ImageStore::load(ImageRequest request, QString key, quint64 generation) {
    QPointer<ImageStore> self(this);
    QByteArray bytes = request.bytes;
    QImage decoded;
    std::optional<DecodedAnimation> animation;
    const QUrl url(request.url);
    // A picture given as bytes is neither looked up on disk nor written there.
    ImageDiskCache* const disk = bytes.isEmpty() ? _disk : nullptr;
    bool downloaded = false;
    // The disk look-up comes before the download, so the load counts as network work from its start.
    std::optional<PendingNetworkWork> awaitingDownload;
    if (bytes.isEmpty())
        awaitingDownload.emplace();
    try {
        if (disk) {
            QFuture<std::optional<QByteArray>> reading = disk->read(url);
            std::optional<QByteArray> kept = co_await reading;
            if (kept)
                bytes = std::move(*kept);
        }
        // The store may have been destroyed during the wait, and `_fetch` and `_limits` below are
        // its members, so this is tested after the suspension and before they are used.
        if (!self)
            co_return;
        if (bytes.isEmpty()) {
            QByteArray fetched = co_await _fetch(url, _limits.maxDownloadBytes);
            bytes = std::move(fetched);
            downloaded = true;
        }
        if (!self)
            co_return;
        // The format check covers bytes from the network and the disk alike; bytes handed in by
        // the caller skip it.
        const bool fromAddress = request.bytes.isEmpty();
        if (fromAddress && !still_image::isOutsidePictureFormat(bytes))
            throw std::runtime_error("not a PNG, JPEG, GIF or WebP picture");
        // Decoding a large picture takes long enough to stall scrolling, so it runs on a worker.
        if (still_image::keepsAnimation(request.url, request.animate)) {
            // The arguments are copied for the worker, which therefore never touches the store. An
            // animation over a limit comes back as none and ends as a failed entry.
            QFuture<std::optional<DecodedAnimation>> work =
                QtConcurrent::run(decodeAnimation, bytes, request.decodeBound, _limits);
            animation = co_await work;
            if (animation)
                decoded = animation->frames.first();
        } else {
            QFuture<QImage> work = QtConcurrent::run(still_image::decodeFirstFrame, bytes,
                                                     request.decodeBound, _limits.maxDecodePixels);
            QImage image = co_await work;
            decoded = std::move(image);
        }
    } catch (const std::exception& error) {
        // Signed addresses carry their token in the query, which stays out of the log.
        const QString shown = QUrl(request.url).adjusted(QUrl::RemoveQuery | QUrl::RemoveUserInfo).toString();
        debugPrint(QStringLiteral("[image] ") + shown + QStringLiteral(": ") +
                   QString::fromUtf8(error.what()));
    }
    // Evicted while loading, or evicted and requested again: the generation differs, and a stale
    // result must not replace that of the newer load.
    if (!self || _loading.value(key) != generation)
        co_return;
    _loading.remove(key);
    if (decoded.isNull()) {
        _failed.insert(key, true);
        emit imageFailed(key);
        co_return;
    }
    // Written only after a successful decode, so bytes that do not decode are not kept, and not at
    // all when the bytes came from the disk in the first place.
    if (disk && downloaded)
        disk->write(url, bytes);
    // Stored before the signal, so a view that repaints straight from it finds the entry ready.
    store(key, std::move(decoded), std::move(animation));
    emit imageReady(key);
}

void ImageStore::store(const QString& key, QImage image, std::optional<DecodedAnimation> animation) {
    Entry entry;
    entry.cost = image.sizeInBytes();
    entry.image = std::move(image);
    // An animation of one frame is kept as a still and never starts the timer.
    if (animation && animation->frames.size() > 1) {
        // The still's size is dropped from the sum because it shares its pixels with the first
        // frame. Ten frames of 40,000 bytes cost 400,000, not 440,000.
        entry.cost = 0;
        for (const QImage& frame : animation->frames)
            entry.cost += frame.sizeInBytes();
        for (const int delay : animation->delaysMs)
            entry.totalMs += delay;
        entry.frames = std::move(animation->frames);
        entry.delaysMs = std::move(animation->delaysMs);
    }
    _lru.push_back(key);
    entry.order = std::prev(_lru.end());
    _bytes += entry.cost;
    _ready.insert(key, std::move(entry));
    trim();
}

void ImageStore::tickAnimations() {
    const qint64 now = Clock::instance().monotonicMs();
    // Runs before the awaited keys are gathered, so only watches whose frame has not changed yet
    // keep an animation alive.
    repaintChangedFrames(now);
    // A view waiting for a frame longer than the idle second keeps its animation going.
    QSet<QString> awaited;
    for (const FrameWatch& watch : std::as_const(_frameWatches))
        awaited.insert(watch.key);
    for (auto it = _animatedAskedMs.begin(); it != _animatedAskedMs.end();) {
        // Ready entries that were trimmed or evicted are dropped here as well, even if they were
        // painted a moment ago.
        const bool idle = now - it.value() > kAnimationIdleMs && !awaited.contains(it.key());
        it = idle || !_ready.contains(it.key()) ? _animatedAskedMs.erase(it) : std::next(it);
    }
    // Nothing painted an animation for a second (scrolled away, window hidden): the clock stops.
    if (_animatedAskedMs.isEmpty()) {
        Clock::instance().cancel(_animationTimer);
        _animationTimer = 0;
        return;
    }
    emit framesAdvanced();
}

std::optional<DecodedAnimation> decodeAnimation(const QByteArray& bytes, QSize bound,
                                                const ImageStoreLimits& limits) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    const QSize natural = reader.size();
    // Tested from the header, before any pixels are decoded, and multiplied in 64 bits so that
    // large sides cannot overflow an int.
    if (natural.isValid() && qint64(natural.width()) * natural.height() > limits.maxDecodePixels)
        return std::nullopt;
    const int declared = reader.imageCount();
    if (declared > limits.maxAnimationFrames)
        return std::nullopt;
    const qint64 naturalPixels = natural.isValid() ? qint64(natural.width()) * natural.height() : 0;
    // With the default limit of 120 million, a 1000 by 1000 animation passes with 120 declared
    // frames and is refused with 121. A format that declares no count gets through here and is
    // held by the running totals in the loop.
    if (naturalPixels * declared > limits.maxAnimationDecodePixels)
        return std::nullopt;
    DecodedAnimation animation;
    qint64 bytesSoFar = 0;
    qint64 decodedPixels = 0;
    while (true) {
        QImage frame = reader.read();
        // A read that fails after some frames ends the loop and keeps those already decoded.
        if (frame.isNull())
            break;
        // The GIF decoder paints every frame onto a picture of the whole screen the header names.
        decodedPixels += qint64(frame.width()) * frame.height();
        if (decodedPixels > limits.maxAnimationDecodePixels)
            return std::nullopt;
        // Frames are only ever shrunk: 400 by 200 in a bound of 100 by 100 becomes 100 by 50,
        // while a smaller frame keeps its size.
        if (bound.isValid() && (frame.width() > bound.width() || frame.height() > bound.height()))
            frame = frame.scaled(bound, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        bytesSoFar += frame.sizeInBytes();
        if (int(animation.frames.size()) >= limits.maxAnimationFrames ||
            bytesSoFar > limits.maxAnimationBytes)
            return std::nullopt;
        const int delay = reader.nextImageDelay();
        // A delay of 10 ms or less becomes 100, 15 becomes 20 and 40 stays. No delay is 0, so the
        // total of a moving picture is above 0, as frameAt() needs.
        animation.delaysMs.append(delay <= 10 ? kDefaultFrameDelayMs : std::max(delay, kMinFrameDelayMs));
        animation.frames.append(std::move(frame));
        if (!reader.supportsAnimation() || !reader.canRead())
            break;
    }
    if (animation.frames.isEmpty())
        return std::nullopt;
    return animation;
}

// Drops entries from the least recently used end until both caps hold. With the default of 200
// pictures, storing the 201st removes one, or more if the bytes are still over their cap. List,
// table and `_bytes` must change together, since each list key is looked up in the table without a
// check.
void ImageStore::trim() {
    // The newest entry always stays, even when it alone is over the byte cap.
    while (_lru.size() > 1 && (qsizetype(_lru.size()) > _limits.maxImages || _bytes > _limits.maxBytes)) {
        const auto found = _ready.find(_lru.front());
        _bytes -= found->cost;
        _ready.erase(found);
        _lru.pop_front();
    }
}

} // namespace belmiq
