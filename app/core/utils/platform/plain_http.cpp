#include "core/utils/platform/plain_http.h"

#include "core/utils/clock.h"
#include "core/utils/completion.h"
#include "core/utils/pending_network_work.h"
#include "core/utils/platform/server_origins.h"

#include <QCoreApplication>
#include <QCoro/QCoroNetworkReply>
#include <QHostAddress>
#include <QHostInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <algorithm>
#include <memory>
#include <optional>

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

HostLookup& installedHostLookup() {
    static HostLookup lookup;
    return lookup;
}

void systemHostLookup(const QString& host, QObject* context, std::function<void(QList<QHostAddress>)> found) {
    QHostInfo::lookupHost(host, context, [found = std::move(found)](const QHostInfo& info) {
        found(info.error() == QHostInfo::NoError ? info.addresses() : QList<QHostAddress>());
    });
}

using OwnerHandle = std::unique_ptr<QObject, void (*)(QObject*)>;

// The addresses of `host`, or nothing when `withinMs` passed first.
QCoro::Task<std::optional<QList<QHostAddress>>> addressesWithin(QString host, qint64 withinMs) {
    struct Lookup {
        Completion done;
        std::optional<QList<QHostAddress>> addresses;
    };
    auto lookup = std::make_shared<Lookup>();
    // Whichever of the answer and the time limit comes second finds the lookup over. Deleted
    // later: the one that comes first resumes this coroutine from inside its own call.
    const OwnerHandle owner(new QObject, [](QObject* o) { o->deleteLater(); });
    const HostLookup& installed = installedHostLookup();
    (installed ? installed : systemHostLookup)(host, owner.get(), [lookup](QList<QHostAddress> addresses) {
        lookup->addresses = std::move(addresses);
        lookup->done.complete();
    });
    Clock::instance().singleShot(std::max<qint64>(withinMs, 0), owner.get(), [lookup] { lookup->done.complete(); });
    co_await lookup->done.wait();
    co_return lookup->addresses;
}

struct PlainGetLimits {
    qint64 maxBytes = 0;
    qint64 timeoutMs = 0; // for the whole exchange, redirects and name lookups included
};

PlainHttpError timedOut(const PlainGetLimits& limits) {
    return PlainHttpError("no answer within " + std::to_string(limits.timeoutMs / 1000) + " s");
}

PlainHttpError refusedRedirect(const std::string& why) {
    return PlainHttpError("refused a redirect (" + why + ")");
}

// Where a name was looked up, the request goes to the address that was checked, under the
// name: in the Host header and, over TLS, in the server name and the certificate check.
void sendToAddress(QNetworkRequest& request, const QUrl& target, const QHostAddress& address) {
    const QString host = target.host(QUrl::FullyEncoded);
    QUrl pinned = target;
    pinned.setHost(address.toString());
    request.setUrl(pinned);
    QByteArray hostHeader = host.toLatin1();
    if (target.port() != -1)
        hostHeader += ':' + QByteArray::number(target.port());
    request.setRawHeader("Host", hostHeader);
    request.setPeerVerifyName(host);
    // HTTP/2 takes the authority from the URL and leaves a Host header out.
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
}

// The request for one step of an exchange. Its name is looked up once and the connection goes
// to the address that was checked, so a name that answers otherwise by the time of the
// connection (DNS rebinding) cannot take the fetch elsewhere. Unless `trusted`, the step may not
// reach this machine or a private network, whose services may trust whoever asks.
QCoro::Task<QNetworkRequest> requestToCheckedAddress(QUrl target, bool trusted, bool redirected,
                                                     PlainGetLimits limits, qint64 endsAtMs) {
    QNetworkRequest request(target);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    const auto refuse = [redirected] {
        return PlainHttpError(std::string(redirected ? "refused a redirect" : "refused a fetch") +
                              " (to an internal network address)");
    };
    const QHostAddress literal(target.host());
    if (!literal.isNull()) {
        if (!trusted && isInternalNetworkAddress(literal))
            throw refuse();
        co_return request;
    }
    const std::optional<QList<QHostAddress>> found =
        co_await addressesWithin(target.host(QUrl::FullyEncoded), endsAtMs - Clock::instance().monotonicMs());
    if (!found)
        throw timedOut(limits);
    if (found->isEmpty())
        throw PlainHttpError("no address for " + target.host().toStdString());
    if (!trusted && std::any_of(found->begin(), found->end(), isInternalNetworkAddress))
        throw refuse();
    sendToAddress(request, target, found->first());
    co_return request;
}

struct ExchangeWatch {
    bool tooLarge = false;
    bool timedOut = false;
};

struct Exchanged {
    PlainHttpResponse response;
    QUrl location; // a redirect's target as the answer wrote it
};

// Sends one request and reads its answer, giving up past `limits.maxBytes`, at `endsAtMs` on
// the app's clock and when nothing moved for kStallTimeoutMs.
QCoro::Task<Exchanged> exchange(QNetworkRequest request, PlainGetLimits limits, qint64 endsAtMs) {
    const PendingNetworkWork pending;
    const ReplyHandle reply = handleFor(network().get(request));
    QNetworkReply* raw = reply.get();
    auto watch = std::make_shared<ExchangeWatch>();
    const qint64 maxBytes = limits.maxBytes;
    QObject::connect(raw, &QNetworkReply::downloadProgress, raw, [raw, watch, maxBytes](qint64 received, qint64 total) {
        if (received > maxBytes || total > maxBytes) {
            watch->tooLarge = true;
            raw->abort();
        }
    });
    const int deadline = Clock::instance().singleShot(std::max<qint64>(endsAtMs - Clock::instance().monotonicMs(), 0),
                                                      raw, [raw, watch] {
                                                          watch->timedOut = true;
                                                          raw->abort();
                                                      });
    const bool stalled = co_await finishedOrStalled(raw);
    Clock::instance().cancel(deadline);
    throwIfStalled(stalled);
    if (watch->timedOut)
        throw timedOut(limits);
    if (watch->tooLarge)
        throw PlainHttpError("the file is larger than " + std::to_string(maxBytes) + " bytes");
    const QVariant status = raw->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (raw->error() != QNetworkReply::NoError && !status.isValid())
        throw PlainHttpError(raw->errorString().toStdString());
    co_return Exchanged{PlainHttpResponse{status.toInt(), raw->readAll(), raw->rawHeader("content-type")},
                        QUrl::fromEncoded(raw->rawHeader("location"))};
}

qint64 endOfExchange(const PlainGetLimits& limits) {
    return Clock::instance().monotonicMs() + limits.timeoutMs;
}

// Whether a step to `target` of an exchange that began at `asked` may reach an internal address.
using TrustRule = bool (*)(const QUrl& target, const QUrl& asked);

bool isServerOrigin(const QUrl& target, const QUrl&) {
    return server_origins::contains(target);
}

// Fetches `url`, following redirects by hand so that each step passes the address rule.
QCoro::Task<PlainHttpResponse> getUnderAddressRule(QUrl url, PlainGetLimits limits, TrustRule trusts) {
    requireWebUrl(url);
    const qint64 endsAtMs = endOfExchange(limits);
    QUrl target = url;
    for (int redirects = 0;; ++redirects) {
        const bool trusted = trusts(target, url);
        const QNetworkRequest request =
            co_await requestToCheckedAddress(target, trusted, redirects > 0, limits, endsAtMs);
        Exchanged answer = co_await exchange(request, limits, endsAtMs);
        const int status = answer.response.status;
        if (status < 300 || status >= 400)
            co_return std::move(answer.response);
        const QUrl next = target.resolved(answer.location);
        if (answer.location.isEmpty() || redirects == kMaxPlainRedirects ||
            !isAllowedPlainRedirect(target, next))
            throw refusedRedirect("only http and https, at most " + std::to_string(kMaxPlainRedirects));
        target = next;
    }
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

void setHostLookup(HostLookup lookup) {
    installedHostLookup() = std::move(lookup);
}

QCoro::Task<PlainHttpResponse> plainHttpGet(QUrl url, qint64 maxBytes, qint64 deadlineMs) {
    const PlainGetLimits limits{maxBytes, deadlineMs};
    co_return co_await getUnderAddressRule(url, limits, isServerOrigin);
}

QCoro::Task<PlainHttpResponse> plainHttpGetWithin(QUrl url, qint64 maxBytes, qint64 timeoutMs) {
    const PlainGetLimits limits{maxBytes, timeoutMs};
    co_return co_await getUnderAddressRule(url, limits, isSameOrigin);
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
