/*
 * Sends JSON and multipart requests to one server and returns a JSON object or throws. The verbs
 * build a Request and pass it to requestWithRetry(), which waits out a starting server;
 * sendWithRefresh() renews the token once after a 401, sendOnce() repeats a request lost on a
 * stale connection, and exchange() adds headers and sends. Short-lived reads of a few paths are
 * shared between callers, and writes end that sharing for all clients through a common epoch.
 * Coroutines hold a shared_ptr to the client, so it must itself be owned by one.
 */
#include "core/api/api_client.h"

#include "core/api/api_exception.h"
#include "core/api/clear_text_policy.h"
#include "core/api/token_manager.h"
#include "core/utils/clock.h"
#include "core/utils/platform/server_origins.h"

#include <QRegularExpression>
#include <algorithm>

namespace belmiq {

namespace {

using std::chrono::microseconds;

constexpr qint64 kSharedReadWindowMs = 1000;
constexpr qint64 kUploadTimeoutMs = 120000;
constexpr qint64 kStartingWindowMs = 120000;
constexpr qint64 kDefaultTimeoutMs = 30000;
constexpr microseconds kLongestStartingWait = std::chrono::seconds(10);

// Shared by all clients: a write through one also makes the reads kept by the others stale.
qint64 sharedEpoch = 0;
ApiClient::StartingDelay installedStartingDelay;

QCoro::Task<> startingDelay(microseconds wait) {
    if (installedStartingDelay) {
        co_await installedStartingDelay(wait);
        co_return;
    }
    // Rounds up to whole milliseconds so that the wait is never shorter than asked: 1500
    // microseconds become 2 ms.
    co_await Clock::instance().delay((wait.count() + 999) / 1000);
}

// "/servers/42" matches, "/servers/42/channels" does not.
bool isShareablePath(const QString& path) {
    static const QRegularExpression shareable(QStringLiteral("^/(profiles/me|me/servers|servers/[^/]+|members/me)\\z"));
    return shareable.match(path).hasMatch();
}

// Whether a response says that the server is still starting, and how long to wait then.
std::optional<microseconds> startingRetryAfter(const HttpResponse& response) {
    if (response.status != 503)
        return std::nullopt;
    std::optional<qint64> headerSeconds;
    if (const auto header = response.header("retry-after")) {
        bool ok = false;
        const qint64 seconds = header->trimmed().toLongLong(&ok);
        // Retry-After may also be a date; that does not parse as a number and counts as no header.
        if (ok)
            headerSeconds = seconds;
    }
    std::optional<QString> code;
    std::optional<qint64> bodySeconds;
    try {
        const Json body = parseJson(response.body);
        if (body.is_object()) {
            if (body.contains("code") && !body["code"].is_null())
                code = jsonTextForm(body["code"]);
            if (body.contains("retry_after_seconds") && body["retry_after_seconds"].is_number())
                bodySeconds = jsonLooseInt(body["retry_after_seconds"]);
        }
    } catch (const JsonFormatError&) {
    }
    // A code in the body decides. With no code, a numeric Retry-After is enough; a 503 with
    // another code is final even if it has the header.
    const bool starting = code == QStringLiteral("TENANT_STARTING") || (!code && headerSeconds);
    if (!starting)
        return std::nullopt;
    // The header goes before the body's value, and 2 seconds is the fallback. The clamp turns 0
    // into 1 and 60 into 10, so a server can ask for neither a busy loop nor a very long pause.
    const qint64 seconds = std::clamp<qint64>(headerSeconds.value_or(bodySeconds.value_or(2)), 1, 10);
    return std::chrono::seconds(seconds);
}

// An explicit null counts as missing, so callers have one case to handle.
std::optional<QString> optionalText(const Json& object, const char* key) {
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return std::nullopt;
    return jsonTextForm(*it);
}

// Error texts and logs keep the start of a body that is not a JSON error object; a server can
// send a body of any size.
QString bodyExcerpt(const QByteArray& body) {
    constexpr qsizetype kExcerptBytes = 300;
    if (body.size() <= kExcerptBytes)
        return QString::fromUtf8(body);
    QString excerpt = QString::fromUtf8(body.left(kExcerptBytes));
    if (excerpt.endsWith(QChar::ReplacementCharacter)) // a character cut in two
        excerpt.chop(1);
    return excerpt + QStringLiteral("…");
}

[[noreturn]] void throwApiError(const HttpResponse& response) {
    const QString text = bodyExcerpt(response.body);
    // Starts as null, so a body that fails to parse takes the same branch as one that is not an
    // object.
    Json body;
    try {
        body = parseJson(response.body);
    } catch (const JsonFormatError&) {
    }
    if (!body.is_object())
        throw ApiException(response.status, text.isEmpty() ? QStringLiteral("Request failed") : text);
    throw ApiException(response.status, optionalText(body, "error").value_or(QStringLiteral("Request failed")),
                       optionalText(body, "code"), optionalText(body, "field"), body);
}

// Callers can rely on getting an object: 204 and an empty body give {}, and a list [1,2] comes
// back as {"data":[1,2]}. A success status with a body that is not JSON throws an ApiException, so
// its status can be 200.
Json resultOf(const HttpResponse& response, const std::optional<JsonListCut>& listCut) {
    if (response.status == 204)
        return Json::object();
    if (response.status < 200 || response.status >= 300)
        throwApiError(response);
    if (response.body.isEmpty())
        return Json::object();
    Json body;
    try {
        body = listCut ? parseJson(response.body, *listCut) : parseJson(response.body);
    } catch (const JsonFormatError&) {
        throw ApiException(response.status, bodyExcerpt(response.body));
    }
    if (body.is_object())
        return body;
    return Json{{"data", std::move(body)}};
}

// "image/png" and "text/plain; charset=utf-8" pass; a missing type or a bare "png" becomes
// "application/octet-stream".
QString mediaTypeOrDefault(const std::optional<QString>& contentType) {
    static const QRegularExpression mediaType(
        QStringLiteral("^[A-Za-z0-9!#$&^_.+-]+/[A-Za-z0-9!#$&^_.+-]+(\\s*;\\s*[A-Za-z0-9!#$&^_.+-]+=(\"[^\"]*\"|[^;\"\\s]+))*\\z"));
    const QString trimmed = contentType.value_or(QString()).trimmed();
    return mediaType.match(trimmed).hasMatch() ? trimmed : QStringLiteral("application/octet-stream");
}

NetworkException requestFailed(const QString& message, NetworkFailureKind kind) {
    return NetworkException(QStringLiteral("Request failed: ") + message, kind);
}

} // namespace

ApiClient::ApiClient(const QString& baseUrl, std::optional<QString> authBaseUrl)
    : _baseUrl(baseUrl.endsWith(QLatin1Char('/')) ? baseUrl.chopped(1) : baseUrl)
    , _http(createHttpClient())
    , _authBaseUrl(std::move(authBaseUrl)) {
    // The app's own servers may sit on this machine or the local network; their files too.
    server_origins::add(_baseUrl);
    if (_authBaseUrl)
        server_origins::add(*_authBaseUrl);
}

ApiClient::~ApiClient() = default;

qint64 ApiClient::sharedReadEpoch() {
    return sharedEpoch;
}

void ApiClient::advanceSharedReadEpoch() {
    ++sharedEpoch;
}

void ApiClient::setStartingDelay(StartingDelay delay) {
    installedStartingDelay = std::move(delay);
}

void ApiClient::close() {
    if (_closed)
        return;
    // Set first, as requestWithRetry() reads it after each wait to stop resending. A second
    // close() does nothing.
    _closed = true;
    _http->close();
}

void ApiClient::setDisabled(bool disabled, QString reason) {
    _disabled = disabled;
    _disabledReason = std::move(reason);
}

QUrl ApiClient::uriOf(const QString& path, const QueryParams& queryParams) const {
    QUrl url(_baseUrl + (path.startsWith(QLatin1Char('/')) ? QString() : QStringLiteral("/")) + path);
    if (!queryParams.isEmpty()) {
        QStringList pairs;
        // Keys and values are encoded before joining, so a "&" in a value becomes "%26" and does
        // not start a new pair. StrictMode makes QUrl take the text as already encoded.
        for (const auto& [key, value] : queryParams)
            pairs << QString::fromLatin1(QUrl::toPercentEncoding(key) + '=' + QUrl::toPercentEncoding(value));
        url.setQuery(pairs.join(QLatin1Char('&')), QUrl::StrictMode);
    }
    return url;
}

// Clearing covers this client's reads; the epoch covers those of the other clients.
void ApiClient::forgetSharedGets() {
    _sharedReads.clear();
    advanceSharedReadEpoch();
}

// Reads of shareable paths with the same address and timeout join one request if they come within
// a second of its start. A caller that sets its own timeout also gives up waiting for a starting
// server, since the window is then 0.
QCoro::Task<Json> ApiClient::get(QString path, QueryParams queryParams, std::optional<std::chrono::milliseconds> timeout) {
    const auto self = shared_from_this();
    Request request{"GET", uriOf(path, queryParams)};
    request.timeoutMs = timeout ? timeout->count() : kDefaultTimeoutMs;
    request.startingWindowMs = timeout ? 0 : kStartingWindowMs;
    if (!isShareablePath(path))
        co_return co_await requestWithRetry(std::move(request));

    // The timeout is part of the key, so a caller with a short limit does not join a request that
    // may run longer.
    const QString key = request.url.toString(QUrl::FullyEncoded) + QLatin1Char('|') +
                        (timeout ? QString::number(timeout->count()) : QString());
    const qint64 now = Clock::instance().monotonicMs();
    const auto shared = _sharedReads.constFind(key);
    // Age counts from the start of the request, not its end: one started at 5000 ms can be joined
    // up to 6000 ms, whether or not it has finished.
    if (shared != _sharedReads.constEnd() && shared->epoch == sharedEpoch && now - shared->startedAtMs <= kSharedReadWindowMs) {
        const auto pending = shared->result;
        co_return co_await SharedResult<Json>::wait(pending);
    }

    const auto pending = shareTask(requestWithRetry(std::move(request)));
    _sharedReads.insert(key, SharedRead{sharedEpoch, pending, now});
    // Drops old entries of other keys so the map does not grow; the new entry has age 0 and stays.
    _sharedReads.removeIf([now](const auto& entry) { return now - entry.value().startedAtMs > kSharedReadWindowMs; });
    std::exception_ptr failure;
    try {
        co_return co_await SharedResult<Json>::wait(pending);
    } catch (...) {
        failure = std::current_exception();
    }
    const auto entry = _sharedReads.constFind(key);
    // A failed read is removed so that the next caller sends again. During the wait another call
    // may have put a newer read under this key, hence the comparison.
    if (entry != _sharedReads.constEnd() && entry->result == pending)
        _sharedReads.erase(entry);
    std::rethrow_exception(failure);
}

// Does not use sharing, even for a shareable path, as the shared key says nothing about the cut.
QCoro::Task<Json> ApiClient::getWithListCut(QString path, QueryParams queryParams, JsonListCut cut) {
    const auto self = shared_from_this();
    Request request{"GET", uriOf(path, queryParams)};
    request.listCut = std::move(cut);
    co_return co_await requestWithRetry(std::move(request));
}

// Ends sharing before the request goes out, so a read started before the write is not handed to
// callers that come after it.
QCoro::Task<Json> ApiClient::write(QByteArray method, QString path, Json body) {
    const auto self = shared_from_this();
    forgetSharedGets();
    Request request{method, uriOf(path, {}), std::move(body)};
    co_return co_await requestWithRetry(std::move(request));
}

QCoro::Task<Json> ApiClient::post(QString path, Json body) {
    return write("POST", std::move(path), std::move(body));
}

QCoro::Task<Json> ApiClient::put(QString path, Json body) {
    return write("PUT", std::move(path), std::move(body));
}

QCoro::Task<Json> ApiClient::patch(QString path, Json body) {
    return write("PATCH", std::move(path), std::move(body));
}

QCoro::Task<Json> ApiClient::remove(QString path, std::chrono::milliseconds timeout) {
    const auto self = shared_from_this();
    forgetSharedGets();
    Request request{"DELETE", uriOf(path, {})};
    request.timeoutMs = timeout.count();
    co_return co_await requestWithRetry(std::move(request));
}

QCoro::Task<Json> ApiClient::uploadFile(QString path, QByteArray bytes, QList<std::pair<QString, QString>> fields,
                                        QString fileName, std::optional<QString> contentType) {
    const auto self = shared_from_this();
    Request request{"POST", uriOf(path, {})};
    // With a form set, exchange() leaves out the JSON content type.
    request.form = MultipartForm{std::move(fields), std::move(bytes), std::move(fileName), mediaTypeOrDefault(contentType)};
    request.timeoutMs = kUploadTimeoutMs;
    co_return co_await requestWithRetry(std::move(request));
}

// Repeats a request while the server reports that it is starting, within the request's window. The
// final response, even one that still says "starting", goes to resultOf(), which returns or
// throws.
QCoro::Task<Json> ApiClient::requestWithRetry(Request request) {
    const auto self = shared_from_this();
    if (_disabled)
        throw NetworkException(_disabledReason.isEmpty() ? QStringLiteral("core server is disabled in offgrid mode")
                                                         : _disabledReason);
    HttpResponse response = co_await sendWithRefresh(request);
    const microseconds window = std::chrono::milliseconds(request.startingWindowMs);
    microseconds waited{0};
    std::optional<microseconds> previous;
    while (window.count() > 0 && !_closed) {
        const std::optional<microseconds> serverWait = startingRetryAfter(response);
        if (!serverWait)
            break;
        // Each wait is 1.5 times the last, capped at 10 seconds, but not below what the server
        // asks. With a steady 2 seconds the waits are 2, 3, 4.5, 6.75 and then 10.
        const microseconds wait =
            previous ? std::max(*serverWait, std::min(*previous * 3 / 2, kLongestStartingWait)) : *serverWait;
        // The window counts waiting time, not the time of the requests. With those waits the sum
        // reaches 116.25 seconds, and another 10 would pass 120, so the loop stops there.
        if (waited + wait > window)
            break;
        co_await startingDelay(wait);
        waited += wait;
        previous = wait;
        if (_closed)
            break;
        response = co_await sendWithRefresh(request);
    }
    co_return resultOf(response, request.listCut);
}

// A 401 about a password in the body (a wrong current password) says nothing of the session:
// refreshing and resending would only repeat the refusal and count as another failed attempt.
static bool refusesBodyCredentials(const HttpResponse& response) {
    // A body that cannot be read as JSON counts as an ordinary 401, so the token is still
    // refreshed.
    try {
        const Json body = parseJson(response.body);
        return body.is_object() && body.value("code", Json()) == "INVALID_CREDENTIALS";
    } catch (const std::exception&) {
        return false;
    }
}

// Refreshes and resends at most once. If no token comes back the first 401 is returned, and a
// second 401 goes to the caller as it is.
QCoro::Task<HttpResponse> ApiClient::sendWithRefresh(const Request& request) {
    HttpResponse response = co_await sendOnce(request);
    if (response.status != 401 || refusesBodyCredentials(response))
        co_return response;
    TokenManager& tokens = TokenManager::instance();
    // Not a conditional expression: g++ 12 miscompiles one with co_await in both branches.
    std::optional<QString> token;
    if (_authBaseUrl)
        token = co_await tokens.accessTokenFor(*_authBaseUrl, true);
    else
        token = co_await tokens.refreshAccessToken();
    if (token)
        response = co_await sendOnce(request);
    co_return response;
}

QCoro::Task<std::optional<QString>> ApiClient::accessToken() {
    TokenManager& tokens = TokenManager::instance();
    if (_authBaseUrl)
        co_return co_await tokens.accessTokenFor(*_authBaseUrl);
    co_return co_await tokens.getValidAccessToken();
}

// One timeout covers both getting the token and the exchange: with 30000 ms, a token that takes
// 4000 leaves 26000 for sending.
QCoro::Task<HttpResponse> ApiClient::exchange(const Request& request) {
    Clock& clock = Clock::instance();
    const qint64 deadline = clock.monotonicMs() + request.timeoutMs;
    // Two optionals with different meanings: the outer one is empty when time ran out, the inner
    // one when there is no token and the request goes out without credentials.
    const std::optional<std::optional<QString>> token = co_await withinTime(accessToken(), request.timeoutMs);
    const qint64 remaining = deadline - clock.monotonicMs();
    if (!token || remaining <= 0)
        throw HttpTimeoutError();

    HttpRequest http;
    http.method = request.method;
    http.url = request.url;
    if (!request.form)
        http.headers.append({QByteArray("Content-Type"), QByteArray("application/json")});
    if (*token) {
        // Asked before the header is added, so a refused address gets neither the token nor the
        // request.
        if (!ClearTextPolicy::instance().allowsCredentials(request.url))
            throw requestFailed(ClearTextPolicy::refusalText(request.url), NetworkFailureKind::unknown);
        http.headers.append({QByteArray("Authorization"), "Bearer " + (*token)->toUtf8()});
    }
    if (!request.body.is_null())
        http.body = serializeJson(request.body);
    http.form = request.form;
    co_return co_await _http->send(std::move(http), remaining);
}

// Pairs with the increment in sendOnce(); the last request to end carries out a close that was put
// off until the client is idle.
void ApiClient::requestEnded() {
    --_inFlight;
    if (_inFlight == 0 && _closeWhenIdle)
        close();
}

// Makes one attempt, plus a second when the connection had gone stale and the method is
// idempotent. Both count as one request in flight, and failures leave as NetworkException where
// they are recognised.
QCoro::Task<HttpResponse> ApiClient::sendOnce(const Request& request) {
    ++_inFlight;
    std::optional<HttpResponse> response;
    std::exception_ptr failure;
    bool retry = false;
    try {
        response = co_await exchange(request);
    } catch (const HttpClientError& error) {
        // A request that may already have reached the server is not sent twice.
        retry = error.isStaleConnection() && isIdempotentMethod(request.method);
        failure = std::current_exception();
    } catch (...) {
        failure = std::current_exception();
    }
    // The second attempt is made here because co_await is not allowed inside a catch block. Its
    // failure replaces the first.
    if (retry) {
        failure = nullptr;
        try {
            response = co_await exchange(request);
        } catch (...) {
            failure = std::current_exception();
        }
    }
    // Reached on success and failure alike, before anything is thrown, so the count of requests in
    // flight stays balanced.
    requestEnded();
    if (response)
        co_return *response;
    try {
        std::rethrow_exception(failure);
    } catch (const HttpTimeoutError&) {
        throw NetworkException(QStringLiteral("Request timed out"), NetworkFailureKind::timeout);
    } catch (const HttpClientError& error) {
        throw requestFailed(error.message(), error.kind());
    } catch (const std::exception& error) {
        // Without a retry, other errors such as the clear-text refusal pass unchanged; after one
        // they are wrapped as a failed request.
        if (!retry)
            throw;
        throw requestFailed(QString::fromUtf8(error.what()), classifyNetworkFailure(error));
    }
}

} // namespace belmiq
