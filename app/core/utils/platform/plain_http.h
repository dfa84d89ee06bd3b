#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QUrl>

#include <QCoro/QCoroTask>

#include <functional>
#include <stdexcept>

namespace belmiq {

struct PlainHttpResponse {
    int status = 0;
    QByteArray body;
    QByteArray contentType; // empty when the server named none
};

struct PlainHttpError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A GET without credentials, for files that messages link to on any host. Only http and
// https URLs are fetched; a body over `maxBytes` is cut off and fails, and so does a transfer
// that makes no progress for 30 s or has not ended after `deadlineMs`, both on the app's
// clock (a server that drips a byte now and then is no progress enough). It follows at most
// kMaxPlainRedirects redirects, each to an http or https URL (never from https to http). No
// step may reach an internal network address unless it is on a server origin (see
// server_origins); each name is looked up once, by the host lookup, and the connection goes to
// the address that was checked. Throws PlainHttpError on any failure.
inline constexpr qint64 kPlainTransferDeadlineMs = 5 * 60 * 1000;
QCoro::Task<PlainHttpResponse> plainHttpGet(QUrl url, qint64 maxBytes, qint64 deadlineMs = kPlainTransferDeadlineMs);

// A GET for small answers of third-party services: the same rules, except that the steps on
// the origin of `url` (the service's configured endpoint) may reach an internal address and no
// other step may, and the whole exchange must end within `timeoutMs`.
QCoro::Task<PlainHttpResponse> plainHttpGetWithin(QUrl url, qint64 maxBytes, qint64 timeoutMs);
inline constexpr int kMaxPlainRedirects = 5;

// Looks a host name up: calls `found` once with its addresses (none when it has none), unless
// `context` is destroyed first.
using HostLookup =
    std::function<void(const QString& host, QObject* context, std::function<void(QList<QHostAddress>)> found)>;
// Replaces the system's resolver for the GETs above (tests name hosts of their own); an
// empty one restores it.
void setHostLookup(HostLookup lookup);

// A POST without credentials, for third-party endpoints (analytics, crash reports) that must
// never see the app's tokens. The response body is not read; the exchange fails when it makes
// no progress for 30 s. Throws PlainHttpError.
QCoro::Task<int> plainHttpPost(QUrl url, QByteArray body, QByteArray contentType,
                               QList<std::pair<QByteArray, QByteArray>> headers = {});

inline constexpr qint64 kMaxDownloadBytes = 100 * 1024 * 1024;

// This machine, a private or shared network, or a link-local address (IPv4-mapped included).
bool isInternalNetworkAddress(const QHostAddress& address);

} // namespace belmiq
