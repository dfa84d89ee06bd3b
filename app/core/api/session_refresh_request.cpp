#include "core/api/session_refresh_request.h"

#include "core/api/http_client.h"
#include "core/utils/json.h"

namespace belmiq {

namespace {

constexpr qint64 kRefreshTimeoutMs = 30000;

std::optional<qint64> retryAfterOf(const HttpResponse& response) {
    const std::optional<QByteArray> header = response.header("Retry-After");
    if (!header)
        return std::nullopt;
    bool ok = false;
    const qint64 seconds = header->trimmed().toLongLong(&ok);
    if (!ok || seconds <= 0)
        return std::nullopt;
    return seconds;
}

RefreshAnswer answerOf(const HttpResponse& response) {
    using Outcome = RefreshAnswer::Outcome;
    if (response.status == 401)
        return {Outcome::authFailed, {}, {}, std::nullopt};
    if (response.status == 429)
        return {Outcome::throttled, {}, {}, retryAfterOf(response)};
    if (response.status != 200)
        return {};
    try {
        const Json body = parseJson(response.body);
        if (!body.is_object() || !body.contains("access_token") || !body.contains("refresh_token"))
            return {};
        return {Outcome::refreshed, jsonTextForm(body["access_token"]), jsonTextForm(body["refresh_token"]),
                std::nullopt};
    } catch (const JsonFormatError&) {
        return {};
    }
}

} // namespace

QCoro::Task<RefreshAnswer> requestSessionRefresh(HttpClient& client, QString baseUrl, QString refreshToken) {
    HttpRequest request;
    request.method = "POST";
    request.url = QUrl(baseUrl + QStringLiteral("/auth/refresh"));
    request.headers = {{"Content-Type", "application/json"}};
    request.body = serializeJson(Json{{"refresh_token", refreshToken}});
    try {
        const HttpResponse response = co_await client.send(std::move(request), kRefreshTimeoutMs);
        co_return answerOf(response);
    } catch (const std::exception&) {
        co_return RefreshAnswer{};
    }
}

} // namespace belmiq
