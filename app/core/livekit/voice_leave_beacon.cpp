#include "core/livekit/voice_leave_beacon.h"

#include "core/api/clear_text_policy.h"
#include "core/api/http_client.h"
#include "core/utils/json.h"

namespace belmiq {

namespace {
constexpr qint64 kVoiceLeaveBeaconTimeoutMs = 10000;
} // namespace

QCoro::Task<> postVoiceLeave(QString baseUrl, QString accessToken) {
    std::unique_ptr<HttpClient> http = createHttpClient();
    HttpRequest request;
    request.method = "POST";
    request.url = QUrl(baseUrl + QStringLiteral("/voice/leave-beacon"));
    // The body carries the access token: never over plain text where credentials may not go.
    if (!ClearTextPolicy::instance().allowsCredentials(request.url))
        co_return;
    request.headers.append({QByteArray("Content-Type"), QByteArray("application/json")});
    request.body = serializeJson(Json{{"token", accessToken}});
    try {
        co_await http->send(std::move(request), kVoiceLeaveBeaconTimeoutMs);
    } catch (...) {
        // The server also drops a seat whose keep-alives stop.
    }
    http->close();
}

} // namespace belmiq
