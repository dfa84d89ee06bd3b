#pragma once

#include "core/api/shared_result.h"
#include "core/models/attachment_ref.h"

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>

#include <qcoro/qcorotask.h>

#include <deque>
#include <exception>
#include <memory>
#include <optional>
#include <string>

namespace belmiq {

class ApiConfig;
class E2eeService;

// A load of an attachment that gave no bytes; the reason stays with the cache, views only
// say that the file could not be decrypted.
class AttachmentUnavailable : public std::exception {
public:
    explicit AttachmentUnavailable(QString reason);

    const QString& reason() const { return _reason; }
    // "AttachmentUnavailable: " and the reason.
    const char* what() const noexcept override { return _what.c_str(); }

private:
    QString _reason;
    std::string _what;
};

// Fetches sealed attachments of direct messages, opens them with the file key of their
// message and keeps the plain bytes in memory for the viewers, oldest first out past 64 MiB.
// A file that failed to open stays failed until encryption locks, which empties everything.
class AttachmentCache : public QObject {
    Q_OBJECT
public:
    static AttachmentCache& instance();
    AttachmentCache(ApiConfig& endpoints, E2eeService& service);

    // The plain bytes; loads of one attachment at the same time share one download. Throws
    // AttachmentUnavailable.
    QCoro::Task<QByteArray> load(AttachmentRef attachment, QString url);
    std::optional<QByteArray> peek(const AttachmentRef& attachment, const QString& url) const;
    void lock();

    // The storage key, else the reference's address, else the caller's.
    static QString keyOf(const AttachmentRef& attachment, const QString& url);
    qint64 cachedBytes() const { return _totalBytes; }

    static constexpr qint64 kMaxTotalBytes = 64 * 1024 * 1024;
    static constexpr qint64 kMaxEntryBytes = 32 * 1024 * 1024;

private:
    using Load = SharedResult<QByteArray>;
    QCoro::Task<QByteArray> fetchAndOpen(AttachmentRef attachment, QString url, QString key, quint64 generation);
    QCoro::Task<std::optional<QByteArray>> fetch(QString url) const;
    QCoro::Task<std::optional<QString>> presign(QString storageKey) const;
    QString absolute(const QString& url) const;
    void remember(const QString& key, const QByteArray& bytes);

    ApiConfig& _endpoints;
    QHash<QString, QByteArray> _cached;
    std::deque<QString> _cachedOrder; // oldest first
    qint64 _totalBytes = 0;
    QSet<QString> _failed;
    QHash<QString, std::shared_ptr<Load>> _inFlight;
    // Moves on with every lock, so a load that was under way then leaves nothing behind.
    quint64 _generation = 0;
};

} // namespace belmiq
