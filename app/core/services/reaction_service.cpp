#include "core/services/reaction_service.h"

#include "core/api/api_client.h"
#include "core/api/api_config.h"
#include "core/api/ws_client.h"
#include "core/services/guarded_request.h"
#include "core/services/request_path.h"

namespace belmiq {

namespace {
ReactionService* installedReactionService = nullptr;
} // namespace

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
            return std::optional(JsonReader(answer).list<Reaction>("reactions", &Reaction::fromJson));
        });
    co_return co_await toggling;
}

CompositeStreamSubscription ReactionService::subscribeToReactions(
    const QString& channelId, QObject* context,
    std::function<void(const QString& messageId, const QList<Json>& reactions)> onChange) {
    return subscribeToMessageListEvents(_endpoints, channelId, context,
                                        {QStringLiteral("reaction_added"), QStringLiteral("reaction_removed")},
                                        "reactions", std::move(onChange));
}

CompositeStreamSubscription subscribeToMessageListEvents(
    ApiConfig& endpoints, const QString& channelId, QObject* context, const QStringList& types, const char* listKey,
    std::function<void(const QString& messageId, const QList<Json>& list)> onEvent) {
    WsClient* socket = endpoints.communityWs();
    if (!socket)
        return CompositeStreamSubscription();
    const std::string key = listKey;
    QList<StreamSubscription> subscriptions;
    for (const QString& type : types)
        subscriptions << listen(socket->on(type), &WsEventChannel::event, context,
                                [channelId, key, onEvent](const Json& event) {
                                    const auto channel = event.find("channel_id");
                                    if (channel == event.end() || !channel->is_string() ||
                                        jsonToQString(*channel) != channelId)
                                        return;
                                    const auto messageId = event.find("message_id");
                                    if (messageId == event.end() || messageId->is_null())
                                        return;
                                    QList<Json> list;
                                    const auto elements = event.find(key);
                                    if (elements != event.end() && elements->is_array())
                                        for (const Json& element : *elements)
                                            list.append(element);
                                    onEvent(jsonTextForm(*messageId), list);
                                });
    return CompositeStreamSubscription(subscriptions);
}

} // namespace belmiq
