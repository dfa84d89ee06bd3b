#include "core/utils/platform/plain_http.h"

#include "core/utils/clock.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>

#include <QCoro/QCoroNetworkReply>

#include <memory>

namespace belmiq {

namespace {

// Owned by the application, so it and its network thread go while Qt is still up rather than
// among the static destructors that run after the application has gone.
QNetworkAccessManager& network() {
    static QPointer<QNetworkAccessManager> manager;
    if (!manager)
        manager = new QNetworkAccessManager(QCoreApplication::instance());
    return *manager;
}

void requireWebUrl(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        throw PlainHttpError("not an http or https URL");
}

using ReplyHandle = std::unique_ptr<QNetworkReply, void (*)(QNetworkReply*)>;

ReplyHandle handleFor(QNetworkReply* reply) {
    return ReplyHandle(reply, [](QNetworkReply* r) { r->deleteLater(); });
}

// A server may accept a connection and then say nothing; Qt would wait for ever.
constexpr qint64 kStallTimeoutMs = 30000;

struct StallWatch {
    int timer = 0;
    bool stalled = false;
};

// Waits for the reply to finish, aborting it once nothing moved for kStallTimeoutMs. True when
// it stalled.
QCoro::Task<bool> finishedOrStalled(QNetworkReply* reply) {
    auto watch = std::make_shared<StallWatch>();
    const auto arm = [reply, watch] {
        Clock& clock = Clock::instance();
        clock.cancel(watch->timer);
        watch->timer = clock.singleShot(kStallTimeoutMs, reply, [reply, watch] {
            watch->stalled = true;
            reply->abort();
        });
    };
    arm();
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply, arm);
    QObject::connect(reply, &QNetworkReply::uploadProgress, reply, arm);
    co_await qCoro(reply).waitForFinished();
    Clock::instance().cancel(watch->timer);
    co_return watch->stalled;
}

void throwIfStalled(bool stalled) {
    if (stalled)
        throw PlainHttpError("no answer within " + std::to_string(kStallTimeoutMs / 1000) + " s");
}

} // namespace

QCoro::Task<PlainHttpResponse> plainHttpGet(QUrl url, qint64 maxBytes) {
    requireWebUrl(url);

    QNetworkRequest request(url);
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
    const bool stalled = co_await finishedOrStalled(raw);
    throwIfStalled(stalled);
    if (*tooLarge)
        throw PlainHttpError("the file is larger than " + std::to_string(maxBytes) + " bytes");
    const QVariant status = raw->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (raw->error() != QNetworkReply::NoError && !status.isValid())
        throw PlainHttpError(raw->errorString().toStdString());
    co_return PlainHttpResponse{status.toInt(), raw->readAll(), raw->rawHeader("content-type")};
}

QCoro::Task<int> plainHttpPost(QUrl url, QByteArray body, QByteArray contentType,
                               QList<std::pair<QByteArray, QByteArray>> headers) {
    requireWebUrl(url);
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, contentType);
    for (const auto& [name, value] : headers)
        request.setRawHeader(name, value);
    const ReplyHandle reply = handleFor(network().post(request, body));
    const bool stalled = co_await finishedOrStalled(reply.get());
    throwIfStalled(stalled);
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid())
        throw PlainHttpError(reply->errorString().toStdString());
    co_return status.toInt();
}

} // namespace belmiq
