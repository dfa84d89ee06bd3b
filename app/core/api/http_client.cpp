#include "core/api/http_client.h"

#include "core/api/certificate_pinning.h"
#include "core/api/shared_result.h"
#include "core/api/one_shot_body.h"
#include "core/utils/clock.h"
#include "core/utils/pending_network_work.h"

#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QRandomGenerator>


namespace belmiq {

namespace {

constexpr int kIdleConnectionSeconds = 5;
constexpr qint64 kConnectTimeoutMs = 10000;

// What the timers and the reply's signals learned about one exchange.
struct ExchangeWatch {
    bool finished = false;
    bool connected = false;
    bool timedOut = false;
    bool connectTimedOut = false;
    bool tooLarge = false;
    bool closed = false;
};

// Quotes and line breaks would end a multipart header early.
QByteArray headerSafe(const QString& text) {
    QByteArray bytes = text.toUtf8();
    bytes.replace('"', "%22").replace('\r', "").replace('\n', "");
    return bytes;
}

// multipart/form-data: the text fields, then the file part "file".
std::pair<QByteArray, QByteArray> encodeMultipart(const MultipartForm& form) {
    QByteArray random(16, Qt::Uninitialized);
    QRandomGenerator::system()->generate(random.begin(), random.end());
    const QByteArray boundary = "belmiq-" + random.toHex();
    QByteArray body;
    for (const auto& [name, value] : form.fields)
        body += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + headerSafe(name) + "\"\r\n\r\n" +
                value.toUtf8() + "\r\n";
    body += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"file\"; filename=\"" +
            headerSafe(form.fileName) + "\"\r\nContent-Type: " + headerSafe(form.contentType) + "\r\n\r\n" +
            form.fileBytes + "\r\n--" + boundary + "--\r\n";
    return {"multipart/form-data; boundary=" + boundary, body};
}

HttpResponse responseOf(QNetworkReply& reply, int status) {
    HttpResponse response;
    response.status = status;
    response.body = reply.readAll();
    for (const auto& [name, value] : reply.rawHeaderPairs())
        response.headers.append({name, value});
    return response;
}

} // namespace

bool isIdempotentMethod(const QByteArray& method) {
    return method == "GET" || method == "HEAD" || method == "PUT" || method == "DELETE";
}

std::optional<QByteArray> HttpResponse::header(const QByteArray& name) const {
    for (const auto& [key, value] : headers)
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    return std::nullopt;
}

HttpClient::HttpClient(QObject* parent) : QObject(parent) {
    attachCertificateHook(_manager);
}

void HttpClient::close() {
    if (_closed)
        return;
    _closed = true;
    // Clearing the cache takes down the connections under the replies still out, which then
    // never finish: they are ended first, so that their senders hear of it now.
    emit closing();
    _manager.clearConnectionCache();
}

QNetworkReply* HttpClient::start(const HttpRequest& request) {
    QNetworkRequest networkRequest(request.url);
    for (const auto& [name, value] : request.headers)
        networkRequest.setRawHeader(name, value);
    networkRequest.setAttribute(QNetworkRequest::ConnectionCacheExpiryTimeoutSecondsAttribute, kIdleConnectionSeconds);
    networkRequest.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    QByteArray body;
    if (request.form) {
        auto [contentType, encoded] = encodeMultipart(*request.form);
        networkRequest.setRawHeader("Content-Type", contentType);
        body = std::move(encoded);
    } else if (request.body) {
        body = *request.body;
    }
    if (isIdempotentMethod(request.method)) {
        if (!request.form && !request.body)
            return _manager.sendCustomRequest(networkRequest, request.method);
        return _manager.sendCustomRequest(networkRequest, request.method, body);
    }
    // Any other method is streamed from a body that can be read once (see OneShotBody).
    networkRequest.setHeader(QNetworkRequest::ContentLengthHeader, body.size());
    networkRequest.setAttribute(QNetworkRequest::DoNotBufferUploadDataAttribute, true);
    auto* oneShot = new OneShotBody(std::move(body));
    QNetworkReply* reply = _manager.sendCustomRequest(networkRequest, request.method, oneShot);
    oneShot->setParent(reply);
    return reply;
}

QCoro::Task<HttpResponse> HttpClient::send(HttpRequest request, qint64 timeoutMs) {
    if (_closed)
        throw HttpClientError(NetworkFailureKind::unknown, false, QStringLiteral("Client is already closed"));

    const PendingNetworkWork pending;
    QPointer<QNetworkReply> reply = start(request);
    auto watch = std::make_shared<ExchangeWatch>();
    auto finished = std::make_shared<SharedResult<Done>>();
    QNetworkReply* raw = reply.data();
    SharedResult<Done>* done = finished.get();
    // Marked at once: the waiting coroutine resumes only on a later turn, when a deadline
    // may already have passed.
    const auto settle = [done, watch] {
        watch->finished = true;
        done->complete({});
    };
    QObject::connect(raw, &QNetworkReply::finished, done, settle);
    // The manager takes its replies along when it goes.
    QObject::connect(raw, &QObject::destroyed, done, settle);
    QObject::connect(this, &HttpClient::closing, done, [raw, watch] {
        if (watch->finished)
            return;
        watch->closed = true;
        raw->abort();
    });
    const auto markConnected = [watch] { watch->connected = true; };
    QObject::connect(raw, &QNetworkReply::requestSent, done, markConnected);
    QObject::connect(raw, &QNetworkReply::encrypted, done, markConnected);
    QObject::connect(raw, &QNetworkReply::metaDataChanged, done, markConnected);
    QObject::connect(raw, &QNetworkReply::uploadProgress, done, [watch](qint64 sent, qint64) {
        if (sent > 0)
            watch->connected = true;
    });
    QObject::connect(raw, &QNetworkReply::downloadProgress, done, [raw, watch](qint64 received, qint64 total) {
        if (received <= kMaxResponseBytes && total <= kMaxResponseBytes)
            return;
        watch->tooLarge = true;
        raw->abort();
    });

    // Both deadlines go with the reply (their context) and do nothing once it has finished, so
    // nothing cancels them after the wait: the clock they were set on may be gone by then.
    Clock& clock = Clock::instance();
    clock.singleShot(timeoutMs, raw, [raw, watch] {
        if (watch->finished)
            return;
        watch->timedOut = true;
        raw->abort();
    });
    clock.singleShot(kConnectTimeoutMs, raw, [raw, watch] {
        if (watch->connected || watch->finished)
            return;
        watch->connectTimedOut = true;
        raw->abort();
    });

    co_await SharedResult<Done>::wait(finished);
    // Nothing of this client is touched from here on: it may have gone meanwhile.
    if (!reply)
        throw HttpClientError(NetworkFailureKind::unknown, false, QStringLiteral("Client is already closed"));
    reply->deleteLater();

    if (watch->closed)
        throw HttpClientError(NetworkFailureKind::unknown, false, QStringLiteral("Client is already closed"));
    if (watch->timedOut)
        throw HttpTimeoutError();
    if (watch->connectTimedOut)
        throw HttpClientError(NetworkFailureKind::timeout, false, QStringLiteral("Connection timed out"));
    if (watch->tooLarge)
        throw HttpClientError(NetworkFailureKind::unknown, false,
                              QStringLiteral("Response larger than %1 bytes").arg(kMaxResponseBytes));
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (status.isValid() && status.toInt() > 0)
        co_return responseOf(*reply, status.toInt());

    const QNetworkReply::NetworkError error = reply->error();
    if (error == QNetworkReply::SslHandshakeFailedError)
        throw TlsError(certificateRefused(*reply) ? NetworkFailureKind::tls : NetworkFailureKind::tlsHandshake,
                       reply->errorString());
    throw HttpClientError(classifyNetworkFailure(error), error == QNetworkReply::RemoteHostClosedError,
                          reply->errorString());
}

std::unique_ptr<HttpClient> createHttpClient() {
    return std::make_unique<HttpClient>();
}

} // namespace belmiq
