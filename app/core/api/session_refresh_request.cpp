/*
 * Posts a refresh token to the server as JSON and sorts the reply into an outcome the caller can
 * branch on. The status code decides first and the body is read only for a 200; a reply that fits
 * no clear case ends as the default, transient answer.
 */
#include "core/api/session_refresh_request.h"

#include "core/api/clear_text_policy.h"
#include "core/api/http_client.h"
#include "core/utils/debug_print.h"
#include "core/utils/json.h"

#include <algorithm>

namespace belmiq {

namespace {

constexpr qint64 kRefreshTimeoutMs = 30000;

// Whole seconds, saturated: a value past any integer type is still a long wait.
std::optional<qint64> retryAfterOf(const HttpResponse& response) {
    const std::optional<QByteArray> header = response.header("Retry-After");
    if (!header)
        return std::nullopt;
    const QByteArray digits = header->trimmed();
    if (digits.isEmpty())
        return std::nullopt;
    constexpr qint64 kSaturated = 1'000'000'000'000'000; // seconds: far past any back-off cap
    qint64 seconds = 0;
    // "120" gives 120, while "-5", "1.5" or a date gives none.
    for (const char c : digits) {
        if (c < '0' || c > '9')
            return std::nullopt;
        // Capping at each digit keeps the next step in range: at most 10^15 * 10 + 9, which a
        // qint64 holds, so a header of fifty digits ends at kSaturated.
        seconds = std::min(seconds * 10 + (c - '0'), kSaturated);
    }
    if (seconds <= 0)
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
        // A 200 that lacks either token counts as transient, so the caller keeps the pair it has.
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
    // Checked before the token is put into the request, so a refused address is never contacted.
    if (!ClearTextPolicy::instance().allowsCredentials(request.url)) {
        debugPrint(QStringLiteral("[auth] ") + ClearTextPolicy::refusalText(request.url));
        co_return RefreshAnswer{};
    }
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
