/*
 * Carries out a community's message work over its API client (sending, paging, editing, pinning,
 * searching) and passes on socket events of a single channel. Each request takes its client from
 * api() at that moment. guardedRequest is given a fallback along with the request, so failures of
 * those calls come back as an empty or false result, while sendMessageDetailed and the two
 * explained changes tell the caller more. Pages are cut to fixed bounds in readPage, which also
 * fills _replyTargets, as fetchMessage does.
 */
#include "core/services/message_service.h"

#include "core/analytics/analytics.h"
#include "core/api/api_client.h"
#include "core/api/api_config.h"
#include "core/api/ws_client.h"
#include "core/services/guarded_request.h"
#include "core/services/reaction_service.h"
#include "core/services/request_path.h"
#include "core/utils/debug_print.h"
#include "core/utils/spawn.h"

#include <QSet>


namespace belmiq {

namespace {

// `rest` is appended as it is, so an id inside it has to pass through pathSegment first, as in
// fetchMessage.
QString messageChannelPath(const QString& channelId, const QString& rest = QString()) {
    return QStringLiteral("/channels/") + pathSegment(channelId) + rest;
}

QString messageRoutePath(const QString& messageId, const QString& rest = QString()) {
    return QStringLiteral("/messages/") + pathSegment(messageId) + rest;
}

QList<Message> messagesOfAnswer(const Json& answer) {
    return JsonReader(answer).list<Message>("messages", &Message::fromJson);
}

// A page carries at most what the chat asks for, whatever the server sends: the newest
// kPageSize messages (the server orders a page oldest first), as many reactions, tips and
// reply targets for each of them, and as many user ids on each reaction.
constexpr qsizetype kMaxPerPage = MessageService::kPageSize;
// The answer's messages are cut while it is read to one more than a page: that one tells the
// page that older messages were left out, however many there were.
const JsonListCut kMessagesCut{"messages", std::size_t(kMaxPerPage) + 1};

// The newest messages of the answer, read without reading the ones beyond the bound.
QList<Message> newestMessagesOf(const Json& answer, qsizetype& dropped) {
    const auto list = answer.find("messages");
    // A missing list, a value that is no list and a list within the bound all go to the plain
    // reader, which alone decides what is an error.
    if (list == answer.end() || !list->is_array() || qsizetype(list->size()) <= kMaxPerPage)
        return messagesOfAnswer(answer);
    dropped += qsizetype(list->size()) - kMaxPerPage;
    // The page is ordered oldest first, so the newest messages are the tail. Only that tail is
    // copied and read.
    const Json newest = {{"messages", Json(list->end() - kMaxPerPage, list->end())}};
    return messagesOfAnswer(newest);
}

// One reaction with its first kMaxPerPage user ids, the rest left in the answer unread.
Reaction boundedReaction(const Json& element, qsizetype& dropped) {
    return Reaction::fromJson(reactionWithBoundedUsers(element, kMaxPerPage, dropped));
}

// The unnamed counter is there to fit the `read` parameter of recordsByMessageId; a tip has
// nothing to cut.
Tipper tipper(const Json& element, qsizetype&) {
    return Tipper::fromJson(element);
}

// Lists of records keyed by the id of a message of the page; a null list is an empty one.
template <typename T>
QHash<QString, QList<T>> recordsByMessageId(const JsonReader& answer, std::string_view key,
                                            T (*read)(const Json&, qsizetype& dropped), const QSet<QString>& pageIds,
                                            qsizetype& dropped) {
    QHash<QString, QList<T>> result;
    const std::optional<JsonReader> map = answer.object(key);
    if (!map)
        return result;
    for (const auto& [messageId, list] : map->json().items()) {
        const QString id = QString::fromStdString(messageId);
        // Records for a message that is not on the page, one cut off above included, are left out
        // and count as one item whatever the length of their list.
        if (!pageIds.contains(id)) {
            ++dropped;
            continue;
        }
        // The entry is made before the null test, so a message with a null list is present in the
        // result with an empty one.
        QList<T>& records = result[id];
        if (list.is_null())
            continue;
        if (!list.is_array())
            throw JsonFormatError("\"" + std::string(key) + "\" of " + messageId + " is not a list");
        for (const Json& element : list) {
            // Tested before an element is read, so nothing past the bound is converted. A list of
            // kMaxPerPage + 10 records adds 10 to the count once, and the loop ends.
            if (records.size() == kMaxPerPage) {
                dropped += qsizetype(list.size()) - kMaxPerPage;
                break;
            }
            records.append(read(element, dropped));
        }
    }
    return result;
}

// The channel id of an event part, when it is the text `channelId`.
bool isEventOfChannel(const Json& holder, const QString& channelId) {
    const auto it = holder.find("channel_id");
    // An id that is missing, null or a number is no match and raises no error, so a malformed
    // event is simply ignored.
    return it != holder.end() && it->is_string() && jsonToQString(*it) == channelId;
}

// The event's "message", when it is an object of the channel.
const Json* messageOfChannelEvent(const Json& event, const QString& channelId) {
    const auto it = event.find("message");
    if (it == event.end() || !it->is_object() || !isEventOfChannel(*it, channelId))
        return nullptr;
    // The pointer leads into `event` and is valid only as long as that is; the subscribers use it
    // within the one callback.
    return &*it;
}

QCoro::Task<> noteChannelMessageSent() {
    co_await Analytics::noteMessageSent(QStringLiteral("channel"));
}

MessageService* installedMessageService = nullptr;

} // namespace

MessageService& MessageService::instance() {
    if (installedMessageService)
        return *installedMessageService;
    static MessageService process(ApiConfig::instance());
    return process;
}

void MessageService::setInstance(MessageService* service) {
    // The pointer is kept as given and not owned, so the installed service has to live until
    // another one, or null, is set.
    installedMessageService = service;
}

MessageService::MessageService(ApiConfig& endpoints) : _endpoints(endpoints) {}

std::shared_ptr<ApiClient> MessageService::api() const {
    // Asked for anew at each request, so a call uses whichever community client the endpoints give
    // at that moment.
    return _endpoints.communityApi();
}

QCoro::Task<SendResult> MessageService::sendMessageDetailed(QString channelId, QString content,
                                                            std::optional<QString> attachmentUrl,
                                                            std::optional<QString> replyToId, bool forwarded) {
    Json body = {{"content", content}};
    // Options the caller leaves unset stay out of the body; they are not sent as null or false.
    if (attachmentUrl)
        body["attachment_url"] = *attachmentUrl;
    if (replyToId)
        body["reply_to_id"] = *replyToId;
    if (forwarded)
        body["forwarded"] = true;
    try {
        auto sending = api()->post(messageChannelPath(channelId, QStringLiteral("/messages")), std::move(body));
        // The answer itself is not read: a request that ends without an exception counts as sent.
        co_await sending;
    } catch (const ApiException& error) {
        // A 404 is kept out of the log only; it still reaches the caller through the result built
        // below.
        if (error.status != 404)
            debugPrint(QStringLiteral("API error in sendMessage: %1 %2").arg(error.status).arg(error.error));
        co_return sendResultFromApiException(error);
    } catch (const NetworkException& error) {
        debugPrint(QStringLiteral("Network error in sendMessage: ") + error.toString());
        co_return SendFailed{};
    } catch (const std::exception& error) {
        debugPrint(QStringLiteral("Error in sendMessage: ") + errorText(error));
        co_return SendFailed{};
    }
    // Started only after a successful send and not awaited, so the caller gets its result without
    // waiting for the analytics.
    spawn(noteChannelMessageSent(), nullptr, QStringLiteral("noting a sent message"));
    co_return SendOk{};
}

QCoro::Task<bool> MessageService::sendMessage(QString channelId, QString content, std::optional<QString> attachmentUrl) {
    // Every outcome other than SendOk becomes false here; a caller that needs the reason uses
    // sendMessageDetailed.
    auto sending = sendMessageDetailed(std::move(channelId), std::move(content), std::move(attachmentUrl));
    const SendResult result = co_await sending;
    co_return std::holds_alternative<SendOk>(result);
}

MessagePage MessageService::readPage(const Json& answer) {
    const JsonReader reader(answer);
    // One counter serves the whole page, but hasMore must be derived from it right after the
    // messages are read. Reactions, tips and reply targets add to it later, and counted in they
    // would announce older messages that do not exist.
    qsizetype dropped = 0;
    MessagePage page;
    page.messages = newestMessagesOf(answer, dropped);
    // Older messages left out stay reachable through the cursor of the oldest kept one.
    page.hasMore = reader.optBool("has_more").value_or(false) || dropped > 0;
    // Gathered from the messages already cut, so that records of the ones left out are dropped as
    // well.
    QSet<QString> pageIds;
    for (const Message& message : std::as_const(page.messages))
        pageIds.insert(message.id);
    page.reactions = recordsByMessageId<Reaction>(reader, "reactions", &boundedReaction, pageIds, dropped);
    page.tips = recordsByMessageId<Tipper>(reader, "tips", &tipper, pageIds, dropped);
    // Reply targets go into the service's own _replyTargets, not into the page, and replace an
    // earlier copy with the same id. Entries that are not objects are skipped and neither use up
    // the bound nor count as dropped.
    if (const std::optional<JsonReader> targets = reader.object("reply_targets")) {
        qsizetype taken = 0;
        for (const auto& [id, target] : targets->json().items()) {
            if (!target.is_object())
                continue;
            if (taken == kMaxPerPage) {
                ++dropped;
                continue;
            }
            ++taken;
            _replyTargets.insert(QString::fromStdString(id), Message::fromJson(target));
        }
    }
    // One line sums up all the kinds of item left out, so an oversized answer does not flood the
    // log.
    if (dropped > 0)
        debugPrint(QStringLiteral("[messages] a page carried more than a page may: %1 items left out").arg(dropped));
    return page;
}

QCoro::Task<MessagePage> MessageService::loadMessages(QString channelId, std::optional<QString> cursor) {
    QueryParams query{{QStringLiteral("limit"), QString::number(kPageSize)}};
    // An empty cursor is treated like none and is not sent.
    if (cursor && !cursor->isEmpty())
        query.append({QStringLiteral("cursor"), *cursor});
    // The fallback is marked as failed, so the caller can tell a failed load from a channel
    // without messages.
    MessagePage failedPage;
    failedPage.failed = true;
    // The list cut is applied while the answer is read and readPage trims the rest. The reader
    // captures `this`, so the service must outlive the request.
    auto loading =
        guardedRequest(QStringLiteral("loadMessages"), std::move(failedPage),
                       api()->getWithListCut(messageChannelPath(channelId, QStringLiteral("/messages")),
                                             query, kMessagesCut),
                       [this](const Json& answer) { return readPage(answer); });
    co_return co_await loading;
}

QCoro::Task<std::optional<Message>> MessageService::fetchMessage(QString channelId, QString messageId) {
    auto fetching = guardedRequest(
        QStringLiteral("fetchMessage"), std::optional<Message>(),
        api()->get(messageChannelPath(channelId, QStringLiteral("/messages/") + pathSegment(messageId))),
        [this](const Json& answer) -> std::optional<Message> {
            // An answer without an "id" describes no message and yields nothing, before fromJson
            // gets to see it.
            if (!answer.contains("id"))
                return std::nullopt;
            Message message = Message::fromJson(answer);
            // Kept under the id the server gave, in the same store that readPage fills.
            _replyTargets.insert(message.id, message);
            return message;
        });
    co_return co_await fetching;
}

QCoro::Task<std::optional<Message>> MessageService::editMessage(QString messageId, QString content) {
    // A failure yields nothing and no reason; editMessageExplained makes the same request and
    // keeps the server's refusal.
    auto editing = guardedRequest(QStringLiteral("editMessage"), std::optional<Message>(),
                                  api()->patch(messageRoutePath(messageId), Json{{"content", content}}),
                                  [](const Json& answer) { return std::optional(Message::fromJson(answer)); });
    co_return co_await editing;
}

QCoro::Task<bool> MessageService::accepted(QString label, QCoro::Task<Json> request) {
    // False stands both for a request that failed and for an answer that acceptedAnswer turns
    // down.
    auto waiting = guardedRequest(std::move(label), false, std::move(request), &acceptedAnswer);
    co_return co_await waiting;
}

QCoro::Task<bool> MessageService::deleteMessage(QString messageId) {
    return accepted(QStringLiteral("deleteMessage"), api()->remove(messageRoutePath(messageId)));
}

namespace {

// A change the server answered: its refusal keeps the server's reason, any other failure is logged.
QCoro::Task<MessageChange> explainedChange(QString label, QCoro::Task<Json> request, bool readsMessage) {
    MessageChange change;
    try {
        const Json answer = co_await std::move(request);
        // The message is read before `ok` is set, so an answer that cannot be read as a message
        // ends in a catch below and does not count as a success.
        if (readsMessage)
            change.message = Message::fromJson(answer);
        change.ok = true;
    } catch (const ApiException& refused) {
        detail::logApiCallFailure(label, std::current_exception(), false);
        // Only an answer of the server fills in the refusal. A network or format failure leaves it
        // untouched, which lets the caller tell the two apart.
        change.refusal = refused.error;
    } catch (...) {
        detail::logApiCallFailure(label, std::current_exception(), false);
    }
    co_return change;
}

} // namespace

QCoro::Task<MessageChange> MessageService::editMessageExplained(QString messageId, QString content) {
    auto editing =
        explainedChange(QStringLiteral("editMessage"),
                        api()->patch(messageRoutePath(messageId), Json{{"content", content}}), true);
    co_return co_await editing;
}

QCoro::Task<MessageChange> MessageService::deleteMessageExplained(QString messageId) {
    // With `readsMessage` false the answer's content is ignored: a deletion counts as done when
    // the request does not throw.
    auto deleting =
        explainedChange(QStringLiteral("deleteMessage"), api()->remove(messageRoutePath(messageId)), false);
    co_return co_await deleting;
}

QCoro::Task<QList<Json>> MessageService::getEditHistory(QString messageId) {
    // The edits stay raw JSON for the caller to read. A failed request gives the same empty list
    // as a message without edits.
    auto loading = guardedRequest(QStringLiteral("getEditHistory"), QList<Json>(),
                                  api()->get(messageRoutePath(messageId, QStringLiteral("/edits"))),
                                  [](const Json& answer) {
                                      QList<Json> edits;
                                      for (const Json& edit : JsonReader(answer).array("edits"))
                                          edits.append(edit);
                                      return edits;
                                  });
    co_return co_await loading;
}

QCoro::Task<bool> MessageService::pinMessage(QString messageId) {
    return accepted(QStringLiteral("pinMessage"), api()->put(messageRoutePath(messageId, QStringLiteral("/pin")), Json::object()));
}

QCoro::Task<bool> MessageService::unpinMessage(QString messageId) {
    return accepted(QStringLiteral("unpinMessage"), api()->remove(messageRoutePath(messageId, QStringLiteral("/pin"))));
}

QCoro::Task<bool> MessageService::pinMessageForMe(QString messageId) {
    // "/pin/me" is a route of its own beside "/pin", so this pin and the one of pinMessage are set
    // and removed separately.
    return accepted(QStringLiteral("pinMessageForMe"),
                    api()->put(messageRoutePath(messageId, QStringLiteral("/pin/me")), Json::object()));
}

QCoro::Task<bool> MessageService::unpinMessageForMe(QString messageId) {
    return accepted(QStringLiteral("unpinMessageForMe"), api()->remove(messageRoutePath(messageId, QStringLiteral("/pin/me"))));
}

QCoro::Task<QList<Message>> MessageService::messageList(QString label, QCoro::Task<Json> request) {
    // The list is read whole, without the bounds of readPage. A failure looks the same as an empty
    // list.
    auto loading = guardedRequest(std::move(label), QList<Message>(), std::move(request), &messagesOfAnswer);
    co_return co_await loading;
}

QCoro::Task<QList<Message>> MessageService::getPinnedMessages(QString channelId) {
    return messageList(QStringLiteral("getPinnedMessages"), api()->get(messageChannelPath(channelId, QStringLiteral("/pinned"))));
}

QCoro::Task<QList<Message>> MessageService::getMyPinnedMessages(QString channelId) {
    return messageList(QStringLiteral("getMyPinnedMessages"),
                       api()->get(messageChannelPath(channelId, QStringLiteral("/pinned/me"))));
}

QCoro::Task<QList<Message>> MessageService::searchMessages(QString channelId, QString query) {
    const QueryParams params{{QStringLiteral("q"), query}, {QStringLiteral("limit"), QString::number(kSearchLimit)}};
    return messageList(QStringLiteral("searchMessages"),
                       api()->get(messageChannelPath(channelId, QStringLiteral("/messages/search")), params));
}

QCoro::Task<QList<ChannelSearchHits>> MessageService::searchServerMessages(QStringList channelIds, QString query) {
    QList<ChannelSearchHits> result;
    // Without a channel or with a blank query no request is made.
    if (channelIds.isEmpty() || query.trimmed().isEmpty())
        co_return result;
    // Every search is under way before the first is awaited.
    std::vector<QCoro::Task<QList<Message>>> searches;
    searches.reserve(channelIds.size());
    for (const QString& channelId : channelIds)
        searches.push_back(searchMessages(channelId, query));
    // Awaiting in the order of `channelIds` keeps the result in that order, whichever search ends
    // first. The total wait follows the slowest search rather than the sum. A failed search gives
    // an empty list and drops out like a channel without hits.
    for (qsizetype i = 0; i < channelIds.size(); ++i) {
        QList<Message> hits = co_await std::move(searches[size_t(i)]);
        if (!hits.isEmpty())
            result.append({channelIds[i], std::move(hits)});
    }
    co_return result;
}

void MessageService::sendTypingIndicator(const QString& channelId) {
    try {
        // Without a socket nothing is sent, and the caller is not told.
        if (WsClient* socket = _endpoints.communityWs())
            socket->send(Json{{"type", "typing"}, {"channel_id", channelId}});
    } catch (...) {
        // Typing is advisory: a socket that is not connected drops it.
    }
}

StreamSubscription MessageService::subscribeToTyping(const QString& channelId, QObject* context,
                                                     std::function<void(const Json& event)> onTyping) {
    WsClient* socket = _endpoints.communityWs();
    // The empty subscription does not attach itself once a socket appears; the caller has to
    // subscribe again.
    if (!socket)
        return {};
    // The socket reports typing for its channels through one event, so the handler filters. It
    // outlives this call and therefore owns copies of the channel id and the callback.
    return listen(socket->on(QStringLiteral("typing")), &WsEventChannel::event, context,
                  [channelId, onTyping = std::move(onTyping)](const Json& event) {
                      if (isEventOfChannel(event, channelId))
                          onTyping(event);
                  });
}

CompositeStreamSubscription MessageService::subscribeToMessages(const QString& channelId, QObject* context,
                                                                MessageEventCallbacks callbacks) {
    WsClient* socket = _endpoints.communityWs();
    if (!socket)
        return CompositeStreamSubscription();
    // This helper captures by reference and is used only during this call; the handlers passed to
    // it are the ones that stay, and they capture by value.
    const auto on = [&](const char* type, std::function<void(const Json&)> handle) {
        return listen(socket->on(QString::fromLatin1(type)), &WsEventChannel::event, context, std::move(handle));
    };
    // The handlers share one set of callbacks, which lives until the last of them is gone.
    const auto handlers = std::make_shared<MessageEventCallbacks>(std::move(callbacks));
    // Only the kinds of event a callback is given for: the channel column watches every channel
    // of the server for new messages alone, hundreds of subscriptions on a large server.
    QList<StreamSubscription> subscriptions;
    if (handlers->onNew)
        subscriptions << on("new_message", [channelId, handlers](const Json& event) {
            if (const Json* message = messageOfChannelEvent(event, channelId))
                handlers->onNew(*message);
        });
    if (handlers->onUpdated)
        subscriptions << on("message_updated", [channelId, handlers](const Json& event) {
            if (const Json* message = messageOfChannelEvent(event, channelId))
                handlers->onUpdated(*message);
        });
    if (handlers->onDeleted)
        subscriptions << on("message_deleted", [channelId, handlers](const Json& event) {
            // `event` is const, and reading a missing key of a const JSON object with [] is
            // undefined, so contains must come first. A null id passes that test and needs the
            // check of its own below.
            if (!isEventOfChannel(event, channelId) || !event.contains("message_id"))
                return;
            const Json& id = event["message_id"];
            if (id.is_null())
                return;
            handlers->onDeleted(jsonTextForm(id), channelId);
        });
    if (handlers->onPurged)
        subscriptions << on("messages_purged", [channelId, handlers](const Json& event) {
            // The channel is tested before the ids are gathered, so a large purge elsewhere costs
            // little.
            if (!isEventOfChannel(event, channelId))
                return;
            QStringList ids;
            const auto list = event.find("message_ids");
            if (list != event.end() && list->is_array())
                for (const Json& id : *list)
                    if (const QString text = jsonTextForm(id); !text.isEmpty())
                        ids << text;
            // Ids with an empty text form are skipped above, and a list that is missing or of a
            // wrong type leaves `ids` empty, so onPurged never gets an empty list.
            if (!ids.isEmpty())
                handlers->onPurged(ids);
        });
    return CompositeStreamSubscription(subscriptions);
}

} // namespace belmiq
