#pragma once

#include "core/models/message.h"
#include "core/models/reaction.h"
#include "core/services/send_result.h"
#include "core/utils/composite_stream_subscription.h"
#include "core/utils/json.h"
#include "core/utils/stream_subscription.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>
#include <utility>

namespace belmiq {

class ApiClient;
class ApiConfig;

// One page of a channel's messages, in the server's order, with their reactions and tips.
struct MessagePage {
    bool hasMore = false;
    QList<Message> messages;
    QHash<QString, QList<Reaction>> reactions; // by message id
    QHash<QString, QList<Tipper>> tips;        // by message id
    bool failed = false;                       // the request failed: no page, not an empty one
};

// A channel's hits of a search over several channels.
struct ChannelSearchHits {
    QString channelId;
    QList<Message> messages;
};

// What a message subscription calls; each callback but onNew may be left empty. The message
// objects are the events' own, unparsed.
struct MessageEventCallbacks {
    std::function<void(const Json& message)> onNew;
    std::function<void(const Json& message)> onUpdated;
    std::function<void(const QString& messageId, const QString& channelId)> onDeleted;
    std::function<void(const QStringList& messageIds)> onPurged;
};

// An edit or a delete, with the server's reason when it refused.
struct MessageChange {
    bool ok = false;
    std::optional<Message> message; // the edited message
    QString refusal;                // the server's reason; empty when no answer came
};

// The messages of the text channels of the selected community server: sending with a send
// result, pages, reply targets, edits, deletes, pins, search, typing, and the socket's message
// and typing events of one channel. Subscriptions stay bound to the community socket of the
// moment: after ApiConfig::communityServerSwitched callers subscribe again.
class MessageService {
public:
    // Over the process's endpoints unless a test installed another one.
    static MessageService& instance();
    // Not owning; nullptr restores the process's service.
    static void setInstance(MessageService* service);
    explicit MessageService(ApiConfig& endpoints);

    static constexpr int kPageSize = 100;
    static constexpr int kSearchLimit = 10;

    // Never throws.
    QCoro::Task<SendResult> sendMessageDetailed(QString channelId, QString content,
                                                std::optional<QString> attachmentUrl = std::nullopt,
                                                std::optional<QString> replyToId = std::nullopt, bool forwarded = false);
    QCoro::Task<bool> sendMessage(QString channelId, QString content,
                                  std::optional<QString> attachmentUrl = std::nullopt);

    // The newest page without a cursor; older pages with the oldest held message's created_at.
    // The page's reply targets go to replyTargets(). A failed request gives an empty page marked failed.
    QCoro::Task<MessagePage> loadMessages(QString channelId, std::optional<QString> cursor = std::nullopt);
    // Stored in replyTargets() when found.
    QCoro::Task<std::optional<Message>> fetchMessage(QString channelId, QString messageId);
    QCoro::Task<std::optional<Message>> editMessage(QString messageId, QString content);
    QCoro::Task<bool> deleteMessage(QString messageId);
    // As editMessage and deleteMessage, keeping why the server said no.
    QCoro::Task<MessageChange> editMessageExplained(QString messageId, QString content);
    QCoro::Task<MessageChange> deleteMessageExplained(QString messageId);
    // The edit records as the server sends them.
    QCoro::Task<QList<Json>> getEditHistory(QString messageId);

    QCoro::Task<bool> pinMessage(QString messageId);
    QCoro::Task<bool> unpinMessage(QString messageId);
    QCoro::Task<bool> pinMessageForMe(QString messageId);
    QCoro::Task<bool> unpinMessageForMe(QString messageId);
    QCoro::Task<QList<Message>> getPinnedMessages(QString channelId);
    QCoro::Task<QList<Message>> getMyPinnedMessages(QString channelId);

    QCoro::Task<QList<Message>> searchMessages(QString channelId, QString query);
    // Every channel searched at once; only channels with hits, in the order of `channelIds`.
    // No request for no channels or a blank query.
    QCoro::Task<QList<ChannelSearchHits>> searchServerMessages(QStringList channelIds, QString query);

    // One "typing" frame; a socket that is not connected drops it silently.
    void sendTypingIndicator(const QString& channelId);
    // While `context` lives; the callback gets a copy of each "typing" event of the channel.
    StreamSubscription subscribeToTyping(const QString& channelId, QObject* context,
                                         std::function<void(const Json& event)> onTyping);
    // "new_message", "message_updated", "message_deleted" and "messages_purged" of the channel.
    CompositeStreamSubscription subscribeToMessages(const QString& channelId, QObject* context,
                                                    MessageEventCallbacks callbacks);

    // Messages that replies point to, by id; filled by pages and fetches, never emptied.
    const QHash<QString, Message>& replyTargets() const { return _replyTargets; }

private:
    std::shared_ptr<ApiClient> api() const;
    QCoro::Task<QList<Message>> messageList(QString label, QCoro::Task<Json> request);
    QCoro::Task<bool> accepted(QString label, QCoro::Task<Json> request);
    MessagePage readPage(const Json& answer);

    ApiConfig& _endpoints;
    QHash<QString, Message> _replyTargets;
};

} // namespace belmiq
