/*
 * Fetches an http or https URL into memory with one GET, up to a byte limit. The progress handler
 * only sets a shared flag and aborts; the error is thrown once the waiting coroutine resumes.
 */
#include "core/utils/platform/plain_http_get.h"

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

} // namespace

QCoro::Task<PlainHttpResponse> plainHttpGet(QUrl url, qint64 maxBytes) {
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        throw PlainHttpError("not an http or https URL");

    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply*)> reply(network().get(request),
                                                                  [](QNetworkReply* r) { r->deleteLater(); });
    QNetworkReply* raw = reply.get();
    auto tooLarge = std::make_shared<bool>(false);
    QObject::connect(raw, &QNetworkReply::downloadProgress, raw, [raw, tooLarge, maxBytes](qint64 received, qint64 total) {
        // Qt reports a total of -1 when the length is unknown, so the received count is tested
        // too. Exactly maxBytes still passes.
        if (received > maxBytes || total > maxBytes) {
            *tooLarge = true;
            raw->abort();
        }
    });
    co_await qCoro(raw).waitForFinished();

    // Comes first because an aborted reply may already have a status, and its partial body would
    // otherwise be returned as an answer.
    if (*tooLarge)
        throw PlainHttpError("the file is larger than " + std::to_string(maxBytes) + " bytes");
    const QVariant status = raw->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // A 404 sets error() too, but it has a status and goes back to the caller.
    if (raw->error() != QNetworkReply::NoError && !status.isValid())
        throw PlainHttpError(raw->errorString().toStdString());
    co_return PlainHttpResponse{status.toInt(), raw->readAll()};
}

} // namespace belmiq
