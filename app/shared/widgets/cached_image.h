#pragma once

#include <QByteArray>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QString>
#include <QUrl>
#include <functional>
#include <list>
#include <optional>
#include <qcoro/qcorotask.h>

class QWidget;

namespace belmiq {

class ImageDiskCache;

// One picture a painted view wants: from `bytes` when given (then `url` is only a name), else
// downloaded from `url`. The memory entry is `cacheKey` (the URL when empty) at `decodeBound`.
struct ImageRequest {
    QString url;
    QString cacheKey;
    QSize decodeBound; // invalid: natural size
    bool animate = false;
    QByteArray bytes;
    // An animation shown on its first frame for now (its frames stay decoded): the entry is
    // the same as the moving one, so motion comes back without a new decode.
    bool holdFirstFrame = false;

    QString entryKey() const;
};

enum class ImageState { absent, loading, ready, failed };

struct ImageStoreLimits {
    qsizetype maxImages = 200;
    qint64 maxBytes = 150ll * 1024 * 1024;
    qint64 maxDownloadBytes = 32ll * 1024 * 1024;
    // A picture with more pixels than this is not decoded at all (it shows as failed).
    qint64 maxDecodePixels = 100'000'000;
    // An animation past either bound is not decoded (it shows as failed, not as a stall).
    int maxAnimationFrames = 500;
    qint64 maxAnimationBytes = 48ll * 1024 * 1024;
    // Each frame is decoded at the animation's natural size, whatever it is shown at: its
    // natural pixels times its frames bound the work.
    qint64 maxAnimationDecodePixels = 120'000'000;
};

// The frames of an animated picture and how long each shows.
struct DecodedAnimation {
    QList<QImage> frames;
    QList<int> delaysMs;
};

// Every frame of an animation, each scaled to fit `bound`, on a worker thread; none when the
// bytes do not decode or the animation passes the limits. A still picture gives one frame.
std::optional<DecodedAnimation> decodeAnimation(const QByteArray& bytes, QSize bound,
                                                const ImageStoreLimits& limits);

// The decoded pictures of every painted view (message images, avatars, emoji, role icons): each
// source downloaded once, size-bounded, decoded off the interface thread, and kept under hard
// caps (count and bytes, least recently used first). Views ask on every paint and repaint when
// `imageReady` names their entry. A failed entry stays failed until evicted.
class ImageStore : public QObject {
    Q_OBJECT
public:
    using Fetch = std::function<QCoro::Task<QByteArray>(QUrl url, qint64 maxBytes)>;
    using Limits = ImageStoreLimits;

    static ImageStore& instance();
    // Not owning; nullptr restores the process's store.
    static void setInstance(ImageStore* store);

    // Without a fetch, plain HTTP GETs without credentials.
    explicit ImageStore(Fetch fetch = {}, Limits limits = {}, QObject* parent = nullptr);
    ~ImageStore() override;

    // The picture when decoded (an animation's frame of this moment); otherwise starts loading
    // it (once per entry) and answers none.
    std::optional<QImage> image(const ImageRequest& request);
    // Whether an animation was asked for lately: its frames move on while it is painted.
    bool isAnimating() const { return _animationTimer != 0; }
    ImageState state(const ImageRequest& request) const;
    // Repaints `rect` of `widget` once the animation of `request` shows another frame. A paint
    // asks again for the next one, so a view that no longer paints (hidden, scrolled away)
    // gets no further repaint.
    void repaintOnNextFrame(const ImageRequest& request, QWidget* widget, const QRect& rect);
    // Forgets the entry so the next request loads it again.
    void evict(const ImageRequest& request);
    // Downloads are looked for there first and kept there (not owning; none: never on disk).
    // The process's store uses the process's disk cache.
    void setDiskCache(ImageDiskCache* disk) { _disk = disk; }

    qsizetype imageCount() const { return qsizetype(_lru.size()); }
    qint64 memoryBytes() const { return _bytes; }

signals:
    void imageReady(const QString& entryKey);
    void imageFailed(const QString& entryKey);
    // An animation painted within the last second may show a new frame: views that paint
    // animations repaint (no layout changes).
    void framesAdvanced();

private:
    struct Entry {
        QImage image;
        QList<QImage> frames; // more than one for an animation
        QList<int> delaysMs;
        int totalMs = 0;
        qint64 cost = 0;
        std::list<QString>::iterator order;
    };

    QCoro::Task<> load(ImageRequest request, QString key, quint64 generation);
    void store(const QString& key, QImage image, std::optional<DecodedAnimation> animation = std::nullopt);
    void trim();
    void tickAnimations();
    void repaintChangedFrames(qint64 now);
    static qsizetype frameAt(const Entry& entry, qint64 now);

    Fetch _fetch;
    Limits _limits;
    ImageDiskCache* _disk = nullptr;
    QHash<QString, Entry> _ready;
    std::list<QString> _lru;          // least recently used first
    QHash<QString, quint64> _loading; // entry -> generation, so an evicted load is dropped
    QHash<QString, bool> _failed;
    qint64 _bytes = 0;
    quint64 _generation = 0;
    QHash<QString, qint64> _animatedAskedMs; // animations by when they were last painted
    int _animationTimer = 0;
    struct FrameWatch {
        QPointer<QWidget> widget;
        QRect rect;
        QString key;
        qsizetype frame = 0;
    };
    QList<FrameWatch> _frameWatches;
};

} // namespace belmiq
