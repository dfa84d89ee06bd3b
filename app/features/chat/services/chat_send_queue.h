#pragma once

#include "core/models/member.h"
#include "core/services/send_result.h"
#include "core/utils/platform/pending_attachment.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

namespace belmiq {

// One message waiting to be posted; it settles the optimistic message of `tempId`.
struct QueuedMessage {
    QString tempId;
    QString channelId; // a conversation's id in a direct conversation
    QString content;   // the text, or an attachment placeholder such as "[Image]"
    std::optional<QString> attachmentUrl;
    std::optional<QString> replyToId;
    bool forwarded = false;
    // Direct conversations only: the id the server's copy is matched by, and the staged file,
    // which is sealed or not only when it goes.
    std::optional<QString> clientMsgId;
    std::optional<PendingAttachment> attachment;
};

// Posts queued messages of a channel or a conversation one at a time, in order, and reports how
// each settled. A time-out fails the message and everything queued behind it; failed messages
// are kept for a retry, which sends them again after everything already queued, unless the
// refusal says a retry cannot help.
class ChatSendQueue : public QObject {
    Q_OBJECT
public:
    // Posts one message; may throw, which counts as a failure.
    using Poster = std::function<QCoro::Task<SendResult>(QueuedMessage)>;

    // `errorLine` starts the log line of a post that threw.
    explicit ChatSendQueue(Poster poster, QObject* parent = nullptr,
                           QString errorLine = QStringLiteral("Error sending message: "));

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
    void fail(const QueuedMessage& item, bool retryable = true);

    Poster _poster;
    QString _errorLine;
    QList<QueuedMessage> _queue;
    QHash<QString, QueuedMessage> _failed;
    QHash<QString, QDateTime> _startedAt;
    bool _processing = false;
};

} // namespace belmiq
