#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace belmiq {

class HttpClient;

// The server's answer to one POST of "/auth/refresh".
struct RefreshAnswer {
    enum class Outcome { refreshed, authFailed, transient, throttled };

    Outcome outcome = Outcome::transient;
    QString accessToken;
    QString refreshToken;
    // From a 429: the Retry-After header when it is a positive whole number of seconds.
    std::optional<qint64> retryAfterSeconds;
};

// One attempt, at most 30 s; every failure to get a clear answer is transient. Never throws.
QCoro::Task<RefreshAnswer> requestSessionRefresh(HttpClient& client, QString baseUrl, QString refreshToken);

} // namespace belmiq
