#pragma once

#include "core/models/attachment_ref.h"

#include <QByteArray>
#include <QObject>
#include <QSet>
#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

namespace belmiq {

class AttachmentCache;

// The plain bytes of the sealed attachments that painted bubbles show. A bubble asks on every
// paint: the first ask opens the file through the attachment cache, and `settled` names it
// (by AttachmentCache::keyOf) once its bytes are there or it could not be opened. A file that
// failed stays failed, so a paint never asks the server again for it.
class SealedAttachmentBytes : public QObject {
    Q_OBJECT
public:
    static SealedAttachmentBytes& instance();
    explicit SealedAttachmentBytes(AttachmentCache& cache, QObject* parent = nullptr);

    // The bytes when opened; otherwise starts opening them (once) and answers none.
    std::optional<QByteArray> bytes(const AttachmentRef& attachment, const QString& url);
    bool failed(const AttachmentRef& attachment, const QString& url) const;

signals:
    void settled(const QString& key);

private:
    QCoro::Task<> open(AttachmentRef attachment, QString url, QString key);

    AttachmentCache& _cache;
    QSet<QString> _opening;
    QSet<QString> _failed;
};

} // namespace belmiq
