/*
 * Each billing call sends one JSON request through get or post and turns the answer into a typed
 * result or a URL. Errors from the request pass through, except for one status that
 * getSubscription treats as an answer.
 */
#include "core/api/api_client.h"

#include "core/api/api_exception.h"

namespace belmiq {

QCoro::Task<std::optional<SubscriptionInfo>> ApiClient::getSubscription(QString serverId) {
    std::optional<Json> answer;
    try {
        // The id is percent-encoded so that it stays one path segment: "a/b" is sent as "a%2Fb".
        answer = co_await get(QStringLiteral("/billing/subscription/") + QString::fromLatin1(QUrl::toPercentEncoding(serverId)));
    } catch (const ApiException& refusal) {
        // A 404 leaves `answer` empty, which becomes nullopt below.
        if (refusal.status != 404)
            throw;
    }
    if (!answer)
        co_return std::nullopt;
    co_return SubscriptionInfo::fromJson(*answer);
}

QCoro::Task<CheckoutResult> ApiClient::createCheckout(QString interval, QString serverId, QString tier) {
    const Json body{{"server_id", serverId.toStdString()},
                    {"tier", tier.toStdString()},
                    {"interval", interval.toStdString()},
                    {"return_url", _baseUrl.toStdString()}};
    const Json answer = co_await post(QStringLiteral("/billing/checkout"), body);
    co_return CheckoutResult::fromJson(answer);
}

QCoro::Task<QString> ApiClient::getPortalUrl(std::optional<QString> flow, std::optional<QString> serverId) {
    Json body{{"return_url", _baseUrl.toStdString()}};
    // An unset option leaves its key out of the body instead of sending null.
    if (flow)
        body["flow"] = flow->toStdString();
    if (serverId)
        body["server_id"] = serverId->toStdString();
    const Json answer = co_await post(QStringLiteral("/billing/portal"), body);
    // The key is tested before it is indexed, because `answer` is const and a lookup cannot add a
    // missing key.
    if (!answer.contains("portal_url") || !answer["portal_url"].is_string())
        throw JsonFormatError("billing portal: portal_url is missing or not a text");
    co_return jsonToQString(answer["portal_url"]);
}

} // namespace belmiq
