#pragma once

#include "core/models/attachment_ref.h"
#include "core/utils/platform/media_source_folder.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

namespace belmiq {

class AttachmentCache;

// The sealed audio and video files of painted bubbles, opened into private temporary files for
// the players. Such files are usually large, so nothing is fetched until the user taps the
// file's card; `changed` names the file (by AttachmentCache::keyOf) at every step. A failed
// file is tried again on the next tap (the cache fails a file it could not open at once).
class SealedMediaFiles : public QObject {
    Q_OBJECT
public:
    enum class Stage { idle, loading, ready, failed };

    static SealedMediaFiles& instance();
    explicit SealedMediaFiles(AttachmentCache& cache, QObject* parent = nullptr);
    ~SealedMediaFiles() override;

    Stage stage(const AttachmentRef& attachment, const QString& url) const;
    // The opened file once ready.
    std::optional<MediaSource> source(const AttachmentRef& attachment, const QString& url) const;
    // The card's tap: opens the file unless it is on its way or ready.
    void open(const AttachmentRef& attachment, const QString& url);
    // Encryption locked: the folder of opened files was emptied, every file starts over.
    void forget();

signals:
    void changed(const QString& key);

private:
    QCoro::Task<> write(AttachmentRef attachment, QString url, QString key);

    AttachmentCache& _cache;
    QHash<QString, Stage> _stages;
    QHash<QString, MediaSource> _sources;
    quint64 _generation = 0; // moves on with every forget()
};

} // namespace belmiq
