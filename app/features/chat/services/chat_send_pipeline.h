#pragma once

#include "features/chat/services/bot_pick.h"
#include "features/chat/services/chat_send_queue.h"
#include "features/chat/widgets/composer/composer_send_request.h"

#include <QObject>
#include <QPointer>
#include <QSet>
#include <chrono>
#include <optional>
#include <qcoro/qcorotask.h>

namespace belmiq {

class ChatView;
class MessageInput;
struct ChatMessage;
struct ParsedModerationCommand;
struct CommandOptionCatalog;
struct Member;

// The chat view's sending: it takes the composer's text, shows it at once as an optimistic
// message, posts it through the serial send queue and marks the message sent or failed. It
// keeps the rate limit of ten sends in ten seconds, the retry of failed messages and the
// guest's upgrade prompt after ten sends. A text the pipeline cannot send stays in the
// composer.
class ChatSendPipeline : public QObject {
    Q_OBJECT
public:
    static constexpr int kGuestPromptSends = 10;
    // A member list this young serves a moderation command.
    static constexpr std::chrono::seconds kModerationMembersMaxAge{30};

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

    // The next plain send (its files and its text) is marked forwarded: a forward was handed over.
    void markNextSendForwarded() { _sharedForwarded = true; }

    // Sends what waits: the uploaded attachments and the composer's text (a text staged as a
    // file is sent this way once its upload is done).
    void sendPending();

    ChatSendQueue& queue() { return _queue; }
    // The bot of the command-list row the user picked last, until a bot command runs.
    const std::optional<BotPick>& botPick() const { return _botPick; }
    // The view is closing: what still waits is marked failed, not dropped silently.
    void close() { _queue.abandonWaiting(); }
    // Posts a hat tip to that user (none: to the channel), named as the members name them, else
    // by `targetName`.
    QCoro::Task<> sendTipHatTo(std::optional<QString> targetUserId, std::optional<QString> targetName);

signals:
    // The guest sent their tenth message: ask them to keep their account.
    void guestUpgradePromptRequested();

private:
    QString nextTempId();
    ChatMessage optimisticMessage(const QString& content, const std::optional<QString>& attachmentUrl,
                                  const std::optional<QString>& replyToId, bool forwarded);
    void appendOptimistic(const ChatMessage& message);
    void settle(const QString& tempId, bool failed);
    QCoro::Task<> runModeration(QString text, ParsedModerationCommand parsed);
    // Settles which bot is meant (the picked row, else the chooser) and runs its command.
    QCoro::Task<> dispatchBotCommand(QString text, QList<BotCommand> matching);
    // Asks for the options the typed arguments leave open, then starts the command.
    QCoro::Task<> runBotCommand(BotCommand command, QString arguments);
    QCoro::Task<CommandOptionCatalog> optionCatalogFor(BotCommand command);
    // The first member whose shown name starts with the typed text (an "@" dropped).
    static std::optional<QString> tipTargetIn(const QList<Member>& members, const QString& typed);
    // Posts a hat tip to the member the text names, or to the whole channel.
    QCoro::Task<> sendTipHat(QString typedTarget);
    // "Question | Option | Option..." posts at once; anything shorter opens the poll dialog.
    void startPoll(const QString& rest);
    QCoro::Task<> postPollFromCommand(QString question, QStringList options);
    ComposerSendVerdict rollDice(const QString& notation, const std::optional<QString>& replyId);
    void countGuestSend();

    ChatView& _view;
    ChatSendQueue _queue;
    QPointer<MessageInput> _input;
    int _tempCounter = 0;
    bool _sharedForwarded = false; // the next plain send is a forward
    QSet<QString> _madeIds;
    std::optional<BotPick> _botPick;
};

} // namespace belmiq
