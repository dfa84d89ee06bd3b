#pragma once

#include "core/crypto/conversation_key_store.h"
#include "core/models/conversation.h"
#include "core/models/outgoing_attachment.h"
#include "core/models/reaction.h"
#include "core/utils/composite_stream_subscription.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace belmiq {

class ApiConfig;
class DmCrypto;
class TokenManager;

// The result of sending or editing a direct message. Without `message` it failed: `blocked`
// when this client refused (the reason in `error`, a changed peer in `changedPeerId`),
// `e2eeRequired` when the server refused a plain body, else `error` says why.
struct SendOutcome {
    bool e2eeRequired = false;
    bool blocked = false;
    std::optional<QString> changedPeerId;
    std::optional<QString> error;
    std::optional<DmMessage> message; // the server's copy, opened

    bool ok() const { return message.has_value(); }
};

// One page of a conversation, oldest first. `keyState` is none when encryption is off.
struct DmMessagePage {
    bool hasMore = false;
    std::optional<ConvKeyState> keyState;
    QList<DmMessage> messages;
    QHash<QString, QList<Reaction>> reactions; // by message id
    bool failed = false;                       // the request failed: no page, not an empty one
};

// The named values of a send besides the text and the conversation.
struct DmSendOptions {
    std::optional<OutgoingAttachment> attachment;
    std::optional<QString> clientMsgId;
    bool forwarded = false;
    bool isGroup = false;
    bool isSelf = false;
    bool knownEncrypted = false;
    std::optional<QString> replyToId;
};

// What a message subscription calls; each may be left empty.
struct DmMessageCallbacks {
    std::function<void(const DmMessage& message)> onNew;
    std::function<void(const DmMessage& message)> onUpdated;
    std::function<void(const QString& messageId)> onDeleted;
};

// The text when it is one of the server's user-block codes.
std::optional<QString> blockCodeOf(const QString& text);

// The direct-message conversations of the signed-in user on the core server, and the
// encryption decision of every message and edit that goes out.
class DMService : public QObject {
    Q_OBJECT
public:
    // Over the process's endpoints unless a test installed another one.
    static DMService& instance();
    // Not owning; nullptr restores the process's service.
    static void setInstance(DMService* service);
    // Unset encryption objects and session are the process's own, looked up when used.
    explicit DMService(ApiConfig& endpoints, ConversationKeyStore* keys = nullptr, DmCrypto* crypto = nullptr,
                       TokenManager* tokens = nullptr);

    // From a fresh conversation list; none when absent, on failure and in self-hosted mode.
    QCoro::Task<std::optional<Conversation>> getConversation(QString conversationId);
    // The user's conversations with their previews opened; none on failure and in self-hosted mode.
    QCoro::Task<std::optional<QList<Conversation>>> loadConversations();
    // The one-to-one conversation with the user, made when there is none yet; none on failure
    // and in self-hosted mode.
    QCoro::Task<std::optional<Conversation>> getOrCreateConversation(QString userId);
    // The notes-to-self conversation; none when signed out or when the answer is not one.
    QCoro::Task<std::optional<Conversation>> getOrCreateSelfConversation();
    // 50 messages before `cursor` (the oldest held message's creation time), opened.
    QCoro::Task<DmMessagePage> loadMessages(QString conversationId, bool isGroup, bool isSelf, bool knownEncrypted,
                                            bool peerLeft, std::optional<QString> partnerId, QString cursor = {});
    // The messages opened once more: one that came before its conversation's key was on this
    // device opens now.
    QList<DmMessage> reopen(const QList<DmMessage>& messages);
    // Never throws: every failure is an outcome.
    QCoro::Task<SendOutcome> sendMessage(QString content, QString conversationId, std::optional<QString> partnerId,
                                         DmSendOptions options = {});
    QCoro::Task<SendOutcome> editMessage(QString content, QString conversationId, bool isGroup, bool isSelf,
                                         bool knownEncrypted, DmMessage message, std::optional<QString> partnerId);
    QCoro::Task<bool> deleteMessage(QString conversationId, QString messageId);
    // The message's reactions after the toggle; none on failure.
    QCoro::Task<std::optional<QList<Reaction>>> toggleReaction(QString conversationId, QString emoji,
                                                               QString messageId);
    QCoro::Task<> markAsRead(QString conversationId);
    void sendTypingIndicator(const QString& conversationId);

    // Core socket events of one conversation; cancel when the view closes.
    CompositeStreamSubscription subscribeToMessages(const QString& conversationId, QObject* context,
                                                    DmMessageCallbacks callbacks);
    CompositeStreamSubscription subscribeToReactions(
        const QString& conversationId, QObject* context,
        std::function<void(const QString& messageId, const QList<Reaction>& reactions)> callback);
    CompositeStreamSubscription subscribeToTyping(const QString& conversationId, QObject* context,
                                                  std::function<void(const Json& event)> callback);

    // The conversation's key state as a send would find it (a key may be minted);
    // ConvKeyNotApplicable when encryption is off. Throws what the key store throws.
    QCoro::Task<ConvKeyState> keyStateOf(QString conversationId, bool knownEncrypted, bool isGroup,
                                         bool isSelf, std::optional<QString> partnerId);

    QCoro::Task<> loadMutedConversations();
    bool isConversationMuted(const QString& conversationId) const { return _muted.contains(conversationId); }
    // The set changes at once and changes back when the server refused; the answer says
    // whether the server took the change, so the caller can tell the user.
    QCoro::Task<bool> muteConversation(QString conversationId);
    QCoro::Task<bool> unmuteConversation(QString conversationId);

    // The last list loadConversations answered; the conversation list shows it while it reloads.
    const QList<Conversation>& lastConversations() const { return _lastConversations; }
    // Grows when a background key fetch made some preview readable.
    int previewKeysWarmed() const { return _previewKeysWarmed; }

signals:
    void previewKeysWarmedChanged(int value);
    void mutedChanged();

private:
    QCoro::Task<SendOutcome> send(QString method, QString path, Json bodyBase, QString content,
                                  QString conversationId, std::optional<QString> partnerId, DmSendOptions options,
                                  bool reportFirst);
    QCoro::Task<> warmPreviewKeys(QList<Conversation> conversations);
    QCoro::Task<bool> changeMute(QString conversationId, bool mute);
    ConversationKeyStore& keys() const;
    DmCrypto& crypto() const;
    TokenManager& tokens() const;
    std::optional<QString> myId() const;

    ApiConfig& _endpoints;
    ConversationKeyStore* _keys;
    DmCrypto* _crypto;
    TokenManager* _tokens;
    QList<Conversation> _lastConversations;
    QSet<QString> _muted;
    QSet<QString> _previewWarmTried;
    int _previewKeysWarmed = 0;
};

} // namespace belmiq
