#include "core/utils/platform/plain_http.h"

#include "core/utils/clock.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <QHostInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>

#include <QCoro/QCoroNetworkReply>

#include <memory>

namespace belmiq {

namespace {

QPointer<QNetworkAccessManager>& sharedManager() {
    static QPointer<QNetworkAccessManager> manager;
    return manager;
}

// Deleted first thing in the application's destructor: once that destructor is past its post
// routines, the manager's network thread can no longer delete what it holds, and the
// connections and replies it kept would be abandoned.
void deleteSharedManager() {
    delete sharedManager().data();
}

QNetworkAccessManager& network() {
    QPointer<QNetworkAccessManager>& manager = sharedManager();
    if (!manager) {
        manager = new QNetworkAccessManager(QCoreApplication::instance());
        qAddPostRoutine(deleteSharedManager);
    }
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

// The redirect rule of third-party answers: only to the web, and never to a less safe scheme.
bool isAllowedPlainRedirect(const QUrl& from, const QUrl& to) {
    const QString scheme = to.scheme().toLower();
    if (scheme == QLatin1String("https"))
        return true;
    return scheme == QLatin1String("http") && from.scheme().toLower() != QLatin1String("https");
}

bool isSameOrigin(const QUrl& a, const QUrl& b) {
    return a.scheme().compare(b.scheme(), Qt::CaseInsensitive) == 0 &&
           a.host().compare(b.host(), Qt::CaseInsensitive) == 0 && a.port() == b.port();
}

bool namesThisMachine(const QString& host) {
    return host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0 ||
           host.endsWith(QLatin1String(".localhost"), Qt::CaseInsensitive);
}

struct PlainGetLimits {
    qint64 maxBytes = 0;
    qint64 timeoutMs = 0; // for the whole exchange
    bool verifyRedirects = false;
};

struct PlainGetWatch {
    bool tooLarge = false;
    bool timedOut = false;
    bool refusedRedirect = false;
    QUrl current; // the address asked last, redirects included
    int redirects = 0;
};

QCoro::Task<PlainHttpResponse> limitedPlainGet(QUrl url, PlainGetLimits limits) {
    requireWebUrl(url);

    QNetworkRequest request(url);
    const bool verifyRedirects = limits.verifyRedirects;
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         verifyRedirects ? QNetworkRequest::UserVerifiedRedirectPolicy
                                         : QNetworkRequest::NoLessSafeRedirectPolicy);
    if (verifyRedirects)
        request.setMaximumRedirectsAllowed(2 * kMaxPlainRedirects);
    const ReplyHandle reply = handleFor(network().get(request));
    QNetworkReply* raw = reply.get();
    auto watch = std::make_shared<PlainGetWatch>();
    watch->current = url;
    const qint64 maxBytes = limits.maxBytes;
    QObject::connect(raw, &QNetworkReply::downloadProgress, raw, [raw, watch, maxBytes](qint64 received, qint64 total) {
        if (received > maxBytes || total > maxBytes) {
            watch->tooLarge = true;
            raw->abort();
        }
    });
    if (verifyRedirects) {
        const auto refuse = [raw, watch] {
            watch->refusedRedirect = true;
            raw->abort();
        };
        const auto allow = [raw, watch](const QUrl& target) {
            watch->current = target;
            emit raw->redirectAllowed();
        };
        QObject::connect(raw, &QNetworkReply::redirected, raw, [raw, watch, url, refuse, allow](const QUrl& target) {
            // Counted here, below Qt's own limit.
            if (++watch->redirects > kMaxPlainRedirects || !isAllowedPlainRedirect(watch->current, target))
                return refuse();
            // The address asked is trusted as configured; an answer may not send the app on to
            // this machine or a private network, whose services may trust whoever asks.
            if (isSameOrigin(target, url))
                return allow(target);
            const QHostAddress literal(target.host());
            if (!literal.isNull())
                return isInternalNetworkAddress(literal) ? refuse() : allow(target);
            if (namesThisMachine(target.host()))
                return refuse();
            QHostInfo::lookupHost(target.host(), raw, [target, refuse, allow](const QHostInfo& found) {
                if (found.error() != QHostInfo::NoError || found.addresses().isEmpty())
                    return refuse();
                for (const QHostAddress& address : found.addresses())
                    if (isInternalNetworkAddress(address))
                        return refuse();
                allow(target);
            });
        });
    }
    const int deadline = Clock::instance().singleShot(limits.timeoutMs, raw, [raw, watch] {
        watch->timedOut = true;
        raw->abort();
    });
    const bool stalled = co_await finishedOrStalled(raw);
    Clock::instance().cancel(deadline);
    throwIfStalled(stalled);
    const QVariant status = raw->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // Qt stops by itself at a redirect to another scheme, and past its own limit it ends with
    // an interim status; neither is an answer.
    const int code = status.toInt();
    if (verifyRedirects && code >= 100 && code < 400 && !(code >= 200 && code < 300))
        watch->refusedRedirect = true;
    if (watch->timedOut)
        throw PlainHttpError("no answer within " + std::to_string(limits.timeoutMs / 1000) + " s");
    if (watch->refusedRedirect)
        throw PlainHttpError("refused a redirect (only http and https, at most " + std::to_string(kMaxPlainRedirects) + ")");
    if (watch->tooLarge)
        throw PlainHttpError("the file is larger than " + std::to_string(maxBytes) + " bytes");
    if (raw->error() != QNetworkReply::NoError && !status.isValid())
        throw PlainHttpError(raw->errorString().toStdString());
    co_return PlainHttpResponse{code, raw->readAll(), raw->rawHeader("content-type")};
}

} // namespace

bool isInternalNetworkAddress(const QHostAddress& address) {
    static const QList<std::pair<QHostAddress, int>> ranges = {
        {QHostAddress(QStringLiteral("0.0.0.0")), 8},     {QHostAddress(QStringLiteral("10.0.0.0")), 8},
        {QHostAddress(QStringLiteral("100.64.0.0")), 10}, {QHostAddress(QStringLiteral("127.0.0.0")), 8},
        {QHostAddress(QStringLiteral("169.254.0.0")), 16}, {QHostAddress(QStringLiteral("172.16.0.0")), 12},
        {QHostAddress(QStringLiteral("192.168.0.0")), 16}, {QHostAddress(QStringLiteral("::")), 128},
        {QHostAddress(QStringLiteral("::1")), 128},        {QHostAddress(QStringLiteral("fc00::")), 7},
        {QHostAddress(QStringLiteral("fe80::")), 10},
    };
    bool isV4 = false;
    const quint32 v4 = address.toIPv4Address(&isV4); // IPv4-mapped IPv6 addresses too
    const QHostAddress plain = isV4 ? QHostAddress(v4) : address;
    for (const auto& [network, prefix] : ranges)
        if (plain.isInSubnet(network, prefix))
            return true;
    return false;
}

QCoro::Task<PlainHttpResponse> plainHttpGet(QUrl url, qint64 maxBytes, qint64 deadlineMs) {
    return limitedPlainGet(std::move(url), PlainGetLimits{maxBytes, deadlineMs, false});
}

QCoro::Task<PlainHttpResponse> plainHttpGetWithin(QUrl url, qint64 maxBytes, qint64 timeoutMs) {
    return limitedPlainGet(std::move(url), PlainGetLimits{maxBytes, timeoutMs, true});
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
