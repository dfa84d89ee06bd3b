#pragma once

#include "core/models/member.h"
#include "core/services/send_result.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace belmiq {

// One message waiting to be posted; it settles the optimistic message of `tempId`.
struct QueuedMessage {
    QString tempId;
    QString channelId;
    QString content; // the text, or an attachment placeholder such as "[Image]"
    std::optional<QString> attachmentUrl;
    std::optional<QString> replyToId;
    bool forwarded = false;
};

// Posts queued messages one at a time, in order, and reports how each settled. A time-out
// fails the message and everything queued behind it; failed messages are kept for a retry,
// which sends them again after everything already queued.
class ChatSendQueue : public QObject {
    Q_OBJECT
public:
    // Posts one message; may throw, which counts as a failure.
    using Poster = std::function<QCoro::Task<SendResult>(QueuedMessage)>;

    explicit ChatSendQueue(Poster poster, QObject* parent = nullptr);

    // Appends and starts working the queue unless it already runs.
    void enqueue(QueuedMessage item);
    // Takes a failed message out of the failed ones, for a retry (which enqueues it again).
    std::optional<QueuedMessage> takeFailed(const QString& tempId);
    bool hasFailed(const QString& tempId) const { return _failed.contains(tempId); }
    // When the request of `tempId` started, while it is in flight or settled.
    std::optional<QDateTime> sendStartedAt(const QString& tempId) const;
    // The messages that no request has taken yet.
    const QList<QueuedMessage>& waiting() const { return _queue; }
    bool isProcessing() const { return _processing; }

    // The owner is going: the messages still waiting are given up, kept among the failed
    // ones, and announced as failed so they are not mistaken for messages on their way.
    void abandonWaiting();

signals:
    void sent(const QString& tempId);
    void failed(const QString& tempId);
    // The server refused for a moderation time-out; the queue behind it failed with it.
    void timedOut(const belmiq::MemberTimeout& timeout);

private:
    QCoro::Task<> process();
    void fail(const QueuedMessage& item);

    Poster _poster;
    QList<QueuedMessage> _queue;
    QHash<QString, QueuedMessage> _failed;
    QHash<QString, QDateTime> _startedAt;
    bool _processing = false;
};

} // namespace belmiq
