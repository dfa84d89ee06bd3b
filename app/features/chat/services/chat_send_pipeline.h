#pragma once

#include "features/chat/services/chat_send_queue.h"
#include "features/chat/widgets/composer/composer_send_request.h"

#include <QObject>
#include <QPointer>
#include <QSet>
#include <optional>

namespace belmiq {

class ChatView;
class MessageInput;
struct ChatMessage;

// The chat view's sending: it takes the composer's text, shows it at once as an optimistic
// message, posts it through the serial send queue and marks the message sent or failed. It
// keeps the rate limit of ten sends in ten seconds, the retry of failed messages and the
// guest's upgrade prompt after ten sends. A text the pipeline cannot send stays in the
// composer.
class ChatSendPipeline : public QObject {
    Q_OBJECT
public:
    static constexpr int kGuestPromptSends = 10;

    explicit ChatSendPipeline(ChatView& view);

    // Hands the composer's sends to the pipeline.
    void attachComposer(MessageInput* input);

    // The composer's send: whether the text was taken (it then leaves the composer).
    ComposerSendVerdict send(const ComposerSendRequest& request);
    // The retry action of a failed message; nothing for a message without a failed send.
    void retry(const QString& messageId);
    bool canRetry(const QString& messageId) const { return _queue.hasFailed(messageId); }
    // Whether the optimistic message of `tempId` is this pipeline's (not one of an earlier view
    // of the channel, whose send nobody settles any more).
    bool madeHere(const QString& tempId) const { return _madeIds.contains(tempId); }

    // Sends what waits: the uploaded attachments and the composer's text (a text staged as a
    // file is sent this way once its upload is done).
    void sendPending();

    ChatSendQueue& queue() { return _queue; }
    // The view is closing: what still waits is marked failed, not dropped silently.
    void close() { _queue.abandonWaiting(); }

signals:
    // The guest sent their tenth message: ask them to keep their account.
    void guestUpgradePromptRequested();

private:
    QString nextTempId();
    ChatMessage optimisticMessage(const QString& content, const std::optional<QString>& attachmentUrl,
                                  const std::optional<QString>& replyToId, bool forwarded);
    void appendOptimistic(const ChatMessage& message);
    void settle(const QString& tempId, bool failed);
    ComposerSendVerdict rollDice(const QString& notation, const std::optional<QString>& replyId);
    void countGuestSend();

    ChatView& _view;
    ChatSendQueue _queue;
    QPointer<MessageInput> _input;
    int _tempCounter = 0;
    QSet<QString> _madeIds;
};

} // namespace belmiq
