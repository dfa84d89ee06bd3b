#pragma once

#include "core/models/reaction.h"
#include "core/utils/composite_stream_subscription.h"
#include "core/utils/json.h"

#include <QList>
#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace belmiq {

class ApiConfig;

// The user's emoji reactions on messages of the selected community server. Subscriptions stay
// bound to the community socket of the moment: after ApiConfig::communityServerSwitched callers
// subscribe again.
class ReactionService {
public:
    // Over the process's endpoints unless a test installed another one.
    static ReactionService& instance();
    // Not owning; nullptr restores the process's service.
    static void setInstance(ReactionService* service);
    explicit ReactionService(ApiConfig& endpoints);

    // Adds the user's reaction, or removes it when present: the server decides. The message's
    // whole new list, or none on failure.
    QCoro::Task<std::optional<QList<Reaction>>> toggleReaction(QString emoji, QString messageId);
    // "reaction_added" and "reaction_removed" of the channel, while `context` lives; the
    // reactions come as the event's objects.
    CompositeStreamSubscription subscribeToReactions(
        const QString& channelId, QObject* context,
        std::function<void(const QString& messageId, const QList<Json>& reactions)> onChange);

private:
    ApiConfig& _endpoints;
};

// `reaction` with at most `limit` of its user ids, the first in the server's order; its count
// stays the server's. Adds what it left out to `dropped`.
Json reactionWithBoundedUsers(const Json& reaction, qsizetype limit, qsizetype& dropped);

// Listens to two event types of the community socket and hands each event of `channelId`
// with a message id to `onEvent` together with the event's list under `listKey`: at most a
// page size of its elements, each passed through `bound` when given, whatever the server sends.
CompositeStreamSubscription subscribeToMessageListEvents(
    ApiConfig& endpoints, const QString& channelId, QObject* context, const QStringList& types, const char* listKey,
    std::function<void(const QString& messageId, const QList<Json>& list)> onEvent,
    std::function<Json(const Json& element, qsizetype& dropped)> bound = {});

} // namespace belmiq
