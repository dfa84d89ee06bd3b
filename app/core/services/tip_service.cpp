/*
 * Toggles a hat tip with one PUT request and reports tip events of a channel. Both paths deliver
 * the message's tippers as a whole list, so callers replace what they hold instead of adding to
 * it. Subscribing relies on the same message-list helper that the reaction service provides.
 */
#include "core/services/tip_service.h"

#include "core/api/api_client.h"
#include "core/api/api_config.h"
#include "core/services/guarded_request.h"
#include "core/services/reaction_service.h"
#include "core/services/request_path.h"

namespace belmiq {

namespace {
TipService* installedTipService = nullptr;
} // namespace

TipService& TipService::instance() {
    if (installedTipService)
        return *installedTipService;
    static TipService process(ApiConfig::instance());
    return process;
}

void TipService::setInstance(TipService* service) {
    installedTipService = service;
}

TipService::TipService(ApiConfig& endpoints) : _endpoints(endpoints) {}

QCoro::Task<std::optional<QList<Tipper>>> TipService::toggleTip(std::optional<QString> hatId, QString messageId) {
    Json body = Json::object();
    // Without a hat the field is left out of the body rather than sent as null.
    if (hatId)
        body["hat_id"] = *hatId;
    // The empty optional is the result on failure, which keeps it distinct from a successful
    // answer with no tippers left.
    auto toggling = guardedRequest(
        QStringLiteral("toggleTip"), std::optional<QList<Tipper>>(),
        _endpoints.communityApi()->put(QStringLiteral("/messages/") + pathSegment(messageId) + QStringLiteral("/tips"),
                                       std::move(body)),
        [](const Json& answer) { return std::optional(JsonReader(answer).list<Tipper>("tippers", &Tipper::fromJson)); });
    co_return co_await toggling;
}

CompositeStreamSubscription TipService::subscribeToTips(
    const QString& channelId, QObject* context,
    std::function<void(const QString& messageId, const QList<Tipper>& tippers)> onChange) {
    return subscribeToMessageListEvents(
        _endpoints, channelId, context, {QStringLiteral("tip_added"), QStringLiteral("tip_removed")}, "tippers",
        [onChange = std::move(onChange)](const QString& messageId, const QList<Json>& list) {
            QList<Tipper> tippers;
            for (const Json& element : list)
                if (element.is_object())
                    tippers.append(Tipper::fromJson(element));
            onChange(messageId, tippers);
        });
}

} // namespace belmiq
