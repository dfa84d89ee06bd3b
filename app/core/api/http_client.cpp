#include "core/api/http_client.h"

#include "core/api/completion.h"
#include "core/utils/clock.h"

#include <QHttpMultiPart>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>


namespace belmiq {

namespace {

constexpr int kIdleConnectionSeconds = 5;
constexpr qint64 kConnectTimeoutMs = 10000;

// What the timers and the reply's signals learned about one exchange.
struct ExchangeWatch {
    bool connected = false;
    bool timedOut = false;
    bool connectTimedOut = false;
};

// Quotes and line breaks would end a multipart header early.
QByteArray headerSafe(const QString& text) {
    QByteArray bytes = text.toUtf8();
    bytes.replace('"', "%22").replace('\r', "").replace('\n', "");
    return bytes;
}

QHttpMultiPart* buildMultipart(const MultipartForm& form) {
    auto* multipart = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    for (const auto& [name, value] : form.fields) {
        QHttpPart part;
        part.setHeader(QNetworkRequest::ContentDispositionHeader,
                       QByteArray("form-data; name=\"") + headerSafe(name) + '"');
        part.setBody(value.toUtf8());
        multipart->append(part);
    }
    QHttpPart file;
    file.setHeader(QNetworkRequest::ContentDispositionHeader,
                   QByteArray("form-data; name=\"file\"; filename=\"") + headerSafe(form.fileName) + '"');
    file.setHeader(QNetworkRequest::ContentTypeHeader, form.contentType.toUtf8());
    file.setBody(form.fileBytes);
    multipart->append(file);
    return multipart;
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

std::optional<QByteArray> HttpResponse::header(const QByteArray& name) const {
    for (const auto& [key, value] : headers)
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    return std::nullopt;
}

HttpClient::HttpClient(QObject* parent) : QObject(parent) {}

void HttpClient::close() {
    if (_closed)
        return;
    _closed = true;
    _manager.clearConnectionCache();
}

QNetworkReply* HttpClient::start(const HttpRequest& request) {
    QNetworkRequest networkRequest(request.url);
    for (const auto& [name, value] : request.headers)
        networkRequest.setRawHeader(name, value);
    networkRequest.setAttribute(QNetworkRequest::ConnectionCacheExpiryTimeoutSecondsAttribute, kIdleConnectionSeconds);
    if (request.form) {
        QHttpMultiPart* multipart = buildMultipart(*request.form);
        QNetworkReply* reply = _manager.sendCustomRequest(networkRequest, request.method, multipart);
        multipart->setParent(reply);
        return reply;
    }
    if (request.body)
        return _manager.sendCustomRequest(networkRequest, request.method, *request.body);
    return _manager.sendCustomRequest(networkRequest, request.method);
}

QCoro::Task<HttpResponse> HttpClient::send(HttpRequest request, qint64 timeoutMs) {
    if (_closed)
        throw HttpClientError(NetworkFailureKind::unknown, false, QStringLiteral("Client is already closed"));

    QPointer<QNetworkReply> reply = start(request);
    auto watch = std::make_shared<ExchangeWatch>();
    auto finished = std::make_shared<Completion<Done>>();
    QNetworkReply* raw = reply.data();
    Completion<Done>* done = finished.get();
    const auto settle = [done] { done->complete({}); };
    QObject::connect(raw, &QNetworkReply::finished, done, settle);
    // The manager takes its replies along when it goes.
    QObject::connect(raw, &QObject::destroyed, done, settle);
    const auto markConnected = [watch] { watch->connected = true; };
    QObject::connect(raw, &QNetworkReply::requestSent, done, markConnected);
    QObject::connect(raw, &QNetworkReply::encrypted, done, markConnected);
    QObject::connect(raw, &QNetworkReply::metaDataChanged, done, markConnected);
    QObject::connect(raw, &QNetworkReply::uploadProgress, done, [watch](qint64 sent, qint64) {
        if (sent > 0)
            watch->connected = true;
    });

    Clock& clock = Clock::instance();
    const int deadline = clock.singleShot(timeoutMs, raw, [raw, watch] {
        watch->timedOut = true;
        raw->abort();
    });
    const int connectDeadline = clock.singleShot(kConnectTimeoutMs, raw, [raw, watch] {
        if (watch->connected)
            return;
        watch->connectTimedOut = true;
        raw->abort();
    });

    co_await Completion<Done>::wait(finished);
    // Nothing of this client is touched from here on: it may have gone meanwhile.
    clock.cancel(deadline);
    clock.cancel(connectDeadline);
    if (!reply)
        throw HttpClientError(NetworkFailureKind::unknown, false, QStringLiteral("Client is already closed"));
    reply->deleteLater();

    if (watch->timedOut)
        throw HttpTimeoutError();
    if (watch->connectTimedOut)
        throw HttpClientError(NetworkFailureKind::timeout, false, QStringLiteral("Connection timed out"));
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (status.isValid() && status.toInt() > 0)
        co_return responseOf(*reply, status.toInt());

    const QNetworkReply::NetworkError error = reply->error();
    if (error == QNetworkReply::SslHandshakeFailedError)
        throw TlsError(NetworkFailureKind::tlsHandshake, reply->errorString());
    throw HttpClientError(classifyNetworkFailure(error), error == QNetworkReply::RemoteHostClosedError,
                          reply->errorString());
}

std::unique_ptr<HttpClient> createHttpClient() {
    return std::make_unique<HttpClient>();
}

} // namespace belmiq
