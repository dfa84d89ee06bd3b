#pragma once

#include "core/models/user.h"
#include "core/services/reaction_service.h"
#include "core/services/tip_service.h"
#include "core/utils/composite_stream_subscription.h"
#include "core/utils/json.h"
#include "core/utils/stream_subscription.h"
#include "features/chat/services/echo_match.h"
#include "shared/utils/new_message_sound_hold.h"
#include "features/chat/widgets/typing_indicator.h"

#include <QObject>
#include <QPointer>

#include <optional>

namespace belmiq {

class ChatView;
class MessageInput;
class WsClient;

// Keeps an open channel's chat view current with the community socket: new messages (the
// own optimistic copy replaced by the server's echo), edits, deletes and purges, pins, the
// thread's closed state, reactions, tips, who is typing, the viewer's own time-out and the
// members' role colours. It also rings for new messages and sends the viewer's typing pings.
class ChatLiveEvents : public QObject {
    Q_OBJECT
public:
    // A typist shows this long after each of their typing events.
    static constexpr qint64 kTypistShownMs = 3000;
    // At most one typing ping per this interval.
    static constexpr qint64 kTypingPingGapMs = 2000;

    ChatLiveEvents(ChatView& view, SendStartLookup sendStartedAt);

    // Subscribes to the current community socket and reads the viewer's time-out.
    void start();
    // The composer's every change (text or caret) may send a typing ping.
    void attachComposer(MessageInput* input);
    void noteTyping();

    const QList<std::pair<QString, Typist>>& typists() const { return _typists; }

private:
    void subscribe(WsClient* socket);
    QCoro::Task<> loadMyTimeout();
    QCoro::Task<> fetchTypistProfile(QString userId);
    QCoro::Task<std::optional<User>> fetchProfile(QString userId);

    void onNewMessage(const Json& json);
    void onUpdatedMessage(const Json& json);
    void onDeletedMessage(const QString& messageId);
    void onPurgedMessages(const QStringList& messageIds);
    void onSocketEvent(const Json& event);
    void onTyping(const Json& event);
    void ringFor(const ChatMessage& message);
    std::optional<Json> profileMapOf(const QString& authorId) const;
    void setTypist(const QString& userId, const Typist& typist);
    void removeTypist(const QString& userId);
    void publishTypists();

    ChatView& _view;
    SendStartLookup _sendStartedAt;
    QString _myUserId;
    ReactionService _reactionService;
    TipService _tipService;
    CompositeStreamSubscription _messageSubscription;
    CompositeStreamSubscription _reactionSubscription;
    CompositeStreamSubscription _tipSubscription;
    StreamSubscription _typingSubscription;
    StreamSubscription _socketSubscription;
    NewMessageSoundHold _soundHold;
    std::optional<qint64> _lastTypingSentAt;
    // In the order they began typing.
    QList<std::pair<QString, Typist>> _typists;
};

} // namespace belmiq
