#include "core/utils/platform/plain_http.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>

#include <QCoro/QCoroNetworkReply>

#include <memory>

namespace belmiq {

namespace {

QNetworkAccessManager& network() {
    static QNetworkAccessManager manager;
    return manager;
}

// A server that accepts and never answers would otherwise hold the request (and its caller's
// coroutine) for good.
constexpr int kPlainHttpTimeoutMs = 30000;

void requireWebUrl(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        throw PlainHttpError("not an http or https URL");
}

using ReplyHandle = std::unique_ptr<QNetworkReply, void (*)(QNetworkReply*)>;

ReplyHandle handleFor(QNetworkReply* reply) {
    return ReplyHandle(reply, [](QNetworkReply* r) { r->deleteLater(); });
}

} // namespace

QCoro::Task<PlainHttpResponse> plainHttpGet(QUrl url, qint64 maxBytes) {
    requireWebUrl(url);

    QNetworkRequest request(url);
    request.setTransferTimeout(kPlainHttpTimeoutMs);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    const ReplyHandle reply = handleFor(network().get(request));
    QNetworkReply* raw = reply.get();
    auto tooLarge = std::make_shared<bool>(false);
    QObject::connect(raw, &QNetworkReply::downloadProgress, raw, [raw, tooLarge, maxBytes](qint64 received, qint64 total) {
        if (received > maxBytes || total > maxBytes) {
            *tooLarge = true;
            raw->abort();
        }
    });
    co_await qCoro(raw).waitForFinished();

    if (*tooLarge)
        throw PlainHttpError("the file is larger than " + std::to_string(maxBytes) + " bytes");
    const QVariant status = raw->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (raw->error() != QNetworkReply::NoError && !status.isValid())
        throw PlainHttpError(raw->errorString().toStdString());
    co_return PlainHttpResponse{status.toInt(), raw->readAll()};
}

QCoro::Task<int> plainHttpPost(QUrl url, QByteArray body, QByteArray contentType,
                               QList<std::pair<QByteArray, QByteArray>> headers) {
    requireWebUrl(url);
    QNetworkRequest request(url);
    request.setTransferTimeout(kPlainHttpTimeoutMs);
    request.setHeader(QNetworkRequest::ContentTypeHeader, contentType);
    for (const auto& [name, value] : headers)
        request.setRawHeader(name, value);
    const ReplyHandle reply = handleFor(network().post(request, body));
    co_await qCoro(reply.get()).waitForFinished();
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid())
        throw PlainHttpError(reply->errorString().toStdString());
    co_return status.toInt();
}

} // namespace belmiq
