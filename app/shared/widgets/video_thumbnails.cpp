/*
 * Supplies still pictures for videos in two ways: an address for a stored poster, asked from the
 * core server, or the first frame of a muted, paused player. Callers poll liveFrame and ask again
 * after the changed signal, because the first call only starts the player. The number of players
 * is bounded by an order of use, and a source that lost its player stays marked until it is
 * forgotten.
 */
#include "shared/widgets/video_thumbnails.h"

#include "core/api/api_client.h"
#include "core/api/api_config.h"
#include "core/utils/debug_print.h"
#include "shared/widgets/fullscreen_video_viewer.h"

#include <QUrl>

namespace belmiq {

VideoThumbnails& VideoThumbnails::instance() {
    static VideoThumbnails thumbnails(ApiConfig::instance());
    return thumbnails;
}

VideoThumbnails::VideoThumbnails(ApiConfig& endpoints)
    : _endpoints(endpoints) {}

VideoThumbnails::~VideoThumbnails() = default;

QString VideoThumbnails::posterCacheKey(const QString& source, const std::optional<QString>& storageKey,
                                        bool throughCore) {
    // A storage key "a/b.mp4" gives "a/b.mp4.jpg". Without a usable key, or when not going through
    // the core, the source takes its place.
    if (throughCore && storageKey && !storageKey->isEmpty())
        return *storageKey + QStringLiteral(".jpg");
    return source + QStringLiteral(".jpg");
}

QCoro::Task<std::optional<QString>> VideoThumbnails::dmPosterUrl(QString storageKey) {
    const QString key = storageKey + QStringLiteral(".jpg");
    if (const auto cached = _dmPosterUrls.constFind(key); cached != _dmPosterUrls.cend())
        co_return *cached;
    std::shared_ptr<SharedResult<std::optional<QString>>> pending = _dmPosterInflight.value(key);
    if (!pending) {
        pending = std::make_shared<SharedResult<std::optional<QString>>>();
        // Entered before the first wait, so a call for the same key that comes in meanwhile finds
        // it and waits instead of sending a second request.
        _dmPosterInflight.insert(key, pending);
        QCoro::Task<std::optional<QString>> asking = presignPoster(key);
        std::optional<QString> url = co_await std::move(asking);
        _dmPosterInflight.remove(key);
        if (url)
            _dmPosterUrls.insert(key, *url);
        else
            _posterMissing.insert(key);
        // Completed last, when the maps are already up to date for whoever resumes. A failed
        // answer is not stored as an address, so a later call asks again.
        pending->complete(url);
        co_return url;
    }
    co_return co_await SharedResult<std::optional<QString>>::wait(pending);
}

QCoro::Task<std::optional<QString>> VideoThumbnails::presignPoster(QString key) {
    // Errors end here as an empty result. One that escaped would leave the caller's pending entry
    // in place and its waiters without an answer.
    try {
        const std::shared_ptr<ApiClient> api = _endpoints.coreApi();
        if (!api)
            throw std::runtime_error("no core server");
        QCoro::Task<Json> asking =
            api->get(QStringLiteral("/uploads/presign"), QueryParams{{QStringLiteral("key"), key}});
        const Json answer = co_await std::move(asking);
        const auto url = answer.find("url");
        if (url != answer.end() && url->is_string() && !url->get<std::string>().empty())
            co_return jsonToQString(*url);
    } catch (const std::exception& error) {
        debugPrint(QStringLiteral("[VideoThumbnail] dm poster presign error key=") + key +
                   QStringLiteral(" err=") + QString::fromUtf8(error.what()).simplified());
    }
    co_return std::nullopt;
}

std::optional<QImage> VideoThumbnails::liveFrame(const QString& source, bool isLocalFile) {
    if (const auto found = _live.constFind(source); found != _live.cend()) {
        const Live& live = **found;
        if (!live.ready || live.error)
            return std::nullopt;
        const QImage frame = live.backend->frame();
        return frame.isNull() ? std::nullopt : std::optional(frame);
    }
    // Starting a new player here would push out another one, whose changed signal could bring its
    // viewer back in turn, and so on without end.
    if (_evicted.contains(source))
        return std::nullopt;
    auto live = std::make_shared<Live>();
    live->backend = VideoBackend::make();
    VideoBackend* backend = live->backend.get();
    _live.insert(source, live);
    registerLive(source);
    // The player owns these connections and Live owns the player, so a shared pointer in the
    // closures would keep both alive for good.
    const std::weak_ptr<Live> weak = live;
    connect(backend, &VideoBackend::ready, this, [this, source, weak] {
        const std::shared_ptr<Live> held = weak.lock();
        if (!held || held->ready)
            return;
        held->ready = true;
        held->backend->setVolume(0);
        emit changed(source);
    });
    connect(backend, &VideoBackend::frameChanged, this, [this, source] { emit changed(source); });
    connect(backend, &VideoBackend::failed, this, [this, source, weak](const QString& error) {
        const std::shared_ptr<Live> held = weak.lock();
        if (!held || held->error)
            return;
        debugPrint(QStringLiteral("[VideoThumbnail] Init error: ") + error);
        held->error = true;
        // A failed player no longer counts towards the limit, but its entry stays so that hasError
        // can report it.
        _liveOrder.removeAll(source);
        emit changed(source);
    });
    // Paused on its first frame: the player shows it once prepared.
    backend->setVolume(0);
    // Set only after the signals are connected, so an early ready or failure is not missed.
    backend->setSource(isLocalFile ? QUrl::fromLocalFile(source) : QUrl(source));
    backend->pause();
    return std::nullopt;
}

bool VideoThumbnails::hasError(const QString& source) const {
    const auto found = _live.constFind(source);
    return found != _live.cend() && (*found)->error;
}

void VideoThumbnails::registerLive(const QString& source) {
    // Moves the source to the newest end, so the one unused for longest is dropped first.
    _liveOrder.removeAll(source);
    _liveOrder.append(source);
    while (_liveOrder.size() > kMaxLive) {
        const QString oldest = _liveOrder.takeFirst();
        const auto found = _live.find(oldest);
        if (found == _live.end() || (*found)->playing)
            continue;
        // Not inside the player's own signal.
        (*found)->backend.release()->deleteLater();
        _live.erase(found);
        // Marked before the signal goes out, so a listener that asks for a frame at once gets none
        // instead of a new player.
        _evicted.insert(oldest);
        emit changed(oldest);
    }
}

void VideoThumbnails::setPlaying(const QString& source, bool playing) {
    if (const auto found = _live.find(source); found != _live.end())
        (*found)->playing = playing;
    if (playing)
        registerLive(source);
}

void VideoThumbnails::forget(const QString& source) {
    _liveOrder.removeAll(source);
    // Clearing the mark lets the next liveFrame start a player for this source again.
    _evicted.remove(source);
    if (const auto found = _live.find(source); found != _live.end()) {
        (*found)->backend.release()->deleteLater();
        _live.erase(found);
    }
}

} // namespace belmiq
