#pragma once

#include "core/api/shared_result.h"

#include <QHash>
#include <QImage>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

namespace belmiq {

class ApiConfig;
class VideoBackend;

// What the inline videos of all message rows share for the whole run: the posters known to be
// missing, the presigned poster addresses of direct-message videos (one request per key, shared
// while it runs), and the muted first-frame players of videos without a poster, of which at most
// two stay alive: a third one releases the oldest that is not playing.
class VideoThumbnails : public QObject {
    Q_OBJECT
public:
    static constexpr int kMaxLive = 2;

    static VideoThumbnails& instance();
    explicit VideoThumbnails(ApiConfig& endpoints);
    ~VideoThumbnails() override;

    // The storage key + ".jpg" for a core upload with a key, else the address + ".jpg".
    static QString posterCacheKey(const QString& source, const std::optional<QString>& storageKey,
                                  bool throughCore);

    bool isPosterMissing(const QString& posterKey) const { return _posterMissing.contains(posterKey); }
    void markPosterMissing(const QString& posterKey) { _posterMissing.insert(posterKey); }

    // The presigned address of the poster of a core upload: the storage key + ".jpg" presigned
    // once; none when the server has none (the poster is then missing for the run).
    QCoro::Task<std::optional<QString>> dmPosterUrl(QString storageKey);

    // The paused, muted first frame of a video without a poster. The first ask prepares its
    // player; an evicted one stays on its placeholder until forgotten.
    std::optional<QImage> liveFrame(const QString& source, bool isLocalFile = false);
    bool hasError(const QString& source) const;
    // A playing video keeps its player when newer ones register.
    void setPlaying(const QString& source, bool playing);
    void forget(const QString& source);
    QStringList liveOrder() const { return _liveOrder; }

signals:
    void changed(const QString& source);

private:
    struct Live {
        std::unique_ptr<VideoBackend> backend;
        bool ready = false;
        bool error = false;
        bool playing = false;
    };
    void registerLive(const QString& source);
    QCoro::Task<std::optional<QString>> presignPoster(QString key);

    ApiConfig& _endpoints;
    QSet<QString> _posterMissing;
    QHash<QString, QString> _dmPosterUrls;
    QHash<QString, std::shared_ptr<SharedResult<std::optional<QString>>>> _dmPosterInflight;
    QHash<QString, std::shared_ptr<Live>> _live;
    QStringList _liveOrder; // oldest first
    QSet<QString> _evicted;
};

} // namespace belmiq
