#pragma once

#include "core/api/shared_result.h"
#include "core/api/http_client.h"
#include "core/models/billing.h"
#include "core/utils/json.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace belmiq {

// Query parameters in order; a list value is the same key given several times.
using QueryParams = QList<std::pair<QString, QString>>;

// JSON over HTTP to one server: bearer tokens from the session store, time-outs, one token
// refresh after a 401, the wait while a hosted server is still starting, and sharing of a
// few hot reads. Results are JSON objects (a non-object answer comes wrapped under "data");
// failures are ApiException (an error status) or NetworkException (no usable answer).
// Made with std::make_shared: a request keeps its client alive until it ends.
class ApiClient : public std::enable_shared_from_this<ApiClient> {
public:
    using StartingDelay = std::function<QCoro::Task<>(std::chrono::microseconds)>;

    // `authBaseUrl`: take the session of that server instead of the main session.
    explicit ApiClient(const QString& baseUrl, std::optional<QString> authBaseUrl = std::nullopt);
    ~ApiClient();

    QString baseUrl() const { return _baseUrl; }
    std::optional<QString> authBaseUrl() const { return _authBaseUrl; }

    // Without `timeout`: 30 s, and a starting server is waited for up to 120 s; with one,
    // no such wait. Reads of the own profile, servers and membership are shared for a second.
    QCoro::Task<Json> get(QString path, QueryParams queryParams = {},
                          std::optional<std::chrono::milliseconds> timeout = std::nullopt);
    // A read whose answer keeps only the last elements of one list (see JsonListCut), for lists
    // a server may make longer than the caller reads. With the default time-out; never shared.
    QCoro::Task<Json> getWithListCut(QString path, QueryParams queryParams, JsonListCut cut);
    // A null body sends none.
    QCoro::Task<Json> post(QString path, Json body = nullptr);
    QCoro::Task<Json> put(QString path, Json body = nullptr);
    QCoro::Task<Json> patch(QString path, Json body = nullptr);
    // HTTP DELETE.
    QCoro::Task<Json> remove(QString path, std::chrono::milliseconds timeout = std::chrono::seconds(30));
    // A multipart POST with the file part "file" and a text part per field. An empty or
    // unparsable content type becomes "application/octet-stream".
    QCoro::Task<Json> uploadFile(QString path, QByteArray bytes, QList<std::pair<QString, QString>> fields,
                                 QString fileName, std::optional<QString> contentType = std::nullopt);

    // Billing, on the core client (api_client_billing.cpp). None when the server has no
    // subscription (404); every other failure propagates.
    QCoro::Task<std::optional<SubscriptionInfo>> getSubscription(QString serverId);
    QCoro::Task<CheckoutResult> createCheckout(QString interval, QString serverId, QString tier);
    QCoro::Task<QString> getPortalUrl(std::optional<QString> flow = std::nullopt,
                                      std::optional<QString> serverId = std::nullopt);

    // Final: later requests fail with "Request failed: ...".
    void close();
    bool isClosed() const { return _closed; }
    // While disabled every request fails at once with a NetworkException carrying `reason`.
    void setDisabled(bool disabled, QString reason = {});
    bool isDisabled() const { return _disabled; }
    int requestsInFlight() const { return _inFlight; }
    // The last request in flight closes the client.
    void setCloseWhenIdle(bool close) { _closeWhenIdle = close; }

    // Advanced by every write of any client and every event of any socket; a shared read
    // from before is never handed out again.
    static qint64 sharedReadEpoch();
    static void advanceSharedReadEpoch();
    // Every wait for a starting server goes through it; nullptr restores the app's clock.
    static void setStartingDelay(StartingDelay delay);

private:
    struct Request {
        Request(QByteArray method, QUrl url, Json body = nullptr)
            : method(std::move(method)), url(std::move(url)), body(std::move(body)) {}

        QByteArray method;
        QUrl url;
        Json body = nullptr;
        std::optional<MultipartForm> form;
        qint64 timeoutMs = 30000;
        qint64 startingWindowMs = 120000;
        std::optional<JsonListCut> listCut;
    };
    struct SharedRead {
        qint64 epoch;
        std::shared_ptr<SharedResult<Json>> result;
        qint64 startedAtMs;
    };

    QUrl uriOf(const QString& path, const QueryParams& queryParams) const;
    QCoro::Task<Json> write(QByteArray method, QString path, Json body);
    void forgetSharedGets();

    QCoro::Task<Json> requestWithRetry(Request request);
    QCoro::Task<HttpResponse> sendWithRefresh(const Request& request);
    QCoro::Task<HttpResponse> sendOnce(const Request& request);
    QCoro::Task<HttpResponse> exchange(const Request& request);
    QCoro::Task<std::optional<QString>> accessToken();
    void requestEnded();

    QString _baseUrl;
    std::unique_ptr<HttpClient> _http;
    std::optional<QString> _authBaseUrl;
    bool _disabled = false;
    QString _disabledReason;
    bool _closed = false;
    int _inFlight = 0;
    bool _closeWhenIdle = false;
    QHash<QString, SharedRead> _sharedReads;
};

} // namespace belmiq
