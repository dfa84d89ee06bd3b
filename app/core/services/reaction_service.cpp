/*
 * Toggles the user's emoji reactions on a message and delivers the live list events of one
 * channel. Server lists arrive by two routes, the PUT answer in toggleReaction and the socket
 * events in subscribeToMessageListEvents, and both pass through boundedList, so a list handed on
 * holds at most kListBound elements. For reactions the user ids inside each element are cut to the
 * same bound. A subscription belongs to the socket found at the moment of the call.
 */
#include "core/services/reaction_service.h"

#include "core/api/api_client.h"
#include "core/api/api_config.h"
#include "core/api/ws_client.h"
#include "core/services/guarded_request.h"
#include "core/services/message_service.h"
#include "core/services/request_path.h"
#include "core/utils/debug_print.h"

namespace belmiq {

namespace {
// Null makes instance() use its own static service. The pointer does not own, so an installed
// service must outlive its installation.
ReactionService* installedReactionService = nullptr;

// A message's live list carries at most what one page keeps for it.
constexpr qsizetype kListBound = MessageService::kPageSize;

// Fixes the limit, which gives reactionWithBoundedUsers the two-argument shape boundedList expects
// of `bound`.
Json reactionOfMessage(const Json& reaction, qsizetype& dropped) {
    return reactionWithBoundedUsers(reaction, kListBound, dropped);
}

// The list under `key` of a server's event or answer: at most kListBound of its elements, each
// through `bound` when given; what is left out is logged once, as `what`.
QList<Json> boundedList(const Json& holder, const std::string& key,
                        const std::function<Json(const Json&, qsizetype&)>& bound, const QString& what) {
    QList<Json> list;
    const auto elements = holder.find(key);
    // A missing key, a null and a value of another kind all give an empty list; a caller that must
    // tell them apart checks first, as toggleReaction does.
    if (elements == holder.end() || !elements->is_array())
        return list;
    qsizetype dropped = 0;
    for (const Json& element : *elements) {
        // Tested before appending, so a list of exactly kListBound elements does not enter this
        // branch. With a bound of 3 and 5 elements, the fourth finds 3 kept, adds 5 - 3 = 2 to
        // `dropped` and ends the loop.
        if (list.size() == kListBound) {
            dropped += qsizetype(elements->size()) - kListBound;
            break;
        }
        list.append(bound ? bound(element, dropped) : element);
    }
    // The sum mixes elements left out whole with user ids that `bound` cut from the kept ones.
    if (dropped > 0)
        debugPrint(QStringLiteral("[messages] %1 carried more than a message may: %2 items left out")
                       .arg(what)
                       .arg(dropped));
    return list;
}
} // namespace

// With a limit of 2 and 5 user ids, the first 2 stay and 3 are added to `dropped`. The counter is
// added to, not set, so one can serve a whole list.
Json reactionWithBoundedUsers(const Json& reaction, qsizetype limit, qsizetype& dropped) {
    const auto users = reaction.is_object() ? reaction.find("user_ids") : reaction.end();
    if (users == reaction.end() || !users->is_array() || qsizetype(users->size()) <= limit)
        return reaction;
    dropped += qsizetype(users->size()) - limit;
    Json kept = Json::object();
    for (const auto& [name, value] : reaction.items())
        kept[name] = name == "user_ids" ? Json(users->begin(), users->begin() + limit) : value;
    return kept;
}

ReactionService& ReactionService::instance() {
    if (installedReactionService)
        return *installedReactionService;
    static ReactionService process(ApiConfig::instance());
    return process;
}

void ReactionService::setInstance(ReactionService* service) {
    installedReactionService = service;
}

ReactionService::ReactionService(ApiConfig& endpoints) : _endpoints(endpoints) {}

QCoro::Task<std::optional<QList<Reaction>>> ReactionService::toggleReaction(QString emoji, QString messageId) {
    auto toggling = guardedRequest(
        QStringLiteral("toggleReaction"), std::optional<QList<Reaction>>(),
        _endpoints.communityApi()->put(QStringLiteral("/messages/") + pathSegment(messageId) + QStringLiteral("/reactions"),
                                       Json{{"emoji", emoji}}),
        [](const Json& answer) {
            // A missing or null list counts as no reactions left, while any other non-list is a
            // format error. Without this check boundedList would turn a malformed answer into an
            // empty list.
            const auto list = answer.find("reactions");
            if (list != answer.end() && !list->is_null() && !list->is_array())
                throw JsonFormatError("\"reactions\" is not a list");
            QList<Reaction> reactions;
            const QString what = QStringLiteral("a reaction answer");
            for (const Json& reaction : boundedList(answer, "reactions", &reactionOfMessage, what))
                reactions.append(Reaction::fromJson(reaction));
            return std::optional(reactions);
        });
    co_return co_await toggling;
}

CompositeStreamSubscription ReactionService::subscribeToReactions(
    const QString& channelId, QObject* context,
    std::function<void(const QString& messageId, const QList<Json>& reactions)> onChange) {
    return subscribeToMessageListEvents(_endpoints, channelId, context,
                                        {QStringLiteral("reaction_added"), QStringLiteral("reaction_removed")},
                                        "reactions", std::move(onChange), &reactionOfMessage);
}

CompositeStreamSubscription subscribeToMessageListEvents(
    ApiConfig& endpoints, const QString& channelId, QObject* context, const QStringList& types, const char* listKey,
    std::function<void(const QString& messageId, const QList<Json>& list)> onEvent,
    std::function<Json(const Json& element, qsizetype& dropped)> bound) {
    WsClient* socket = endpoints.communityWs();
    // Without a socket the caller gets an empty subscription, and nothing here connects it later.
    if (!socket)
        return CompositeStreamSubscription();
    // The handlers outlive this call, so they hold their own copy of the key instead of the
    // caller's pointer.
    const std::string key = listKey;
    QList<StreamSubscription> subscriptions;
    for (const QString& type : types)
        subscriptions << listen(socket->on(type), &WsEventChannel::event, context,
                                [channelId, key, onEvent, bound, type](const Json& event) {
                                    const auto channel = event.find("channel_id");
                                    if (channel == event.end() || !channel->is_string() ||
                                        jsonToQString(*channel) != channelId)
                                        return;
                                    const auto messageId = event.find("message_id");
                                    // An event without a message id is dropped, but one without a
                                    // list still reaches `onEvent`, with an empty list.
                                    if (messageId == event.end() || messageId->is_null())
                                        return;
                                    onEvent(jsonTextForm(*messageId),
                                            boundedList(event, key, bound, QStringLiteral("a %1 event").arg(type)));
                                });
    return CompositeStreamSubscription(subscriptions);
}

} // namespace belmiq
