#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QUrl>

#include <QCoro/QCoroTask>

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
// clock (a server that drips a byte now and then is no progress enough). Throws
// PlainHttpError on any failure.
inline constexpr qint64 kPlainTransferDeadlineMs = 5 * 60 * 1000;
QCoro::Task<PlainHttpResponse> plainHttpGet(QUrl url, qint64 maxBytes, qint64 deadlineMs = kPlainTransferDeadlineMs);

// A GET for small answers of third-party services: the same rules, and besides the whole
// exchange must end within `timeoutMs` on the app's clock, and it follows at most
// kMaxPlainRedirects redirects, each to an http or https URL (never from https to http) and,
// unless it stays on the origin of `url`, never to an internal network address.
QCoro::Task<PlainHttpResponse> plainHttpGetWithin(QUrl url, qint64 maxBytes, qint64 timeoutMs);
inline constexpr int kMaxPlainRedirects = 5;

// A POST without credentials, for third-party endpoints (analytics, crash reports) that must
// never see the app's tokens. The response body is not read; the exchange fails when it makes
// no progress for 30 s. Throws PlainHttpError.
QCoro::Task<int> plainHttpPost(QUrl url, QByteArray body, QByteArray contentType,
                               QList<std::pair<QByteArray, QByteArray>> headers = {});

inline constexpr qint64 kMaxDownloadBytes = 100 * 1024 * 1024;

// This machine, a private or shared network, or a link-local address (IPv4-mapped included).
bool isInternalNetworkAddress(const QHostAddress& address);

} // namespace belmiq
