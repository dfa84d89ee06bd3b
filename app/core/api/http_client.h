#pragma once

#include "core/api/network_failure.h"

#include <QByteArray>
#include <QList>
#include <QNetworkAccessManager>
#include <QObject>
#include <QString>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>
#include <stdexcept>
#include <utility>

namespace belmiq {

using HttpHeaders = QList<std::pair<QByteArray, QByteArray>>;

// A multipart form: text fields and one file part named "file".
struct MultipartForm {
    QList<std::pair<QString, QString>> fields;
    QByteArray fileBytes;
    QString fileName;
    QString contentType;
};

struct HttpRequest {
    QByteArray method;
    QUrl url;
    HttpHeaders headers;
    std::optional<QByteArray> body;
    std::optional<MultipartForm> form;
};

// Far more than any page of records; uploads and downloads have limits of their own.
inline constexpr qint64 kMaxResponseBytes = 16 * 1024 * 1024;

// Methods whose repetition does no harm; others are sent at most once.
bool isIdempotentMethod(const QByteArray& method);

struct HttpResponse {
    int status = 0;
    QByteArray body;
    HttpHeaders headers;

    // Case-insensitive; none when absent.
    std::optional<QByteArray> header(const QByteArray& name) const;
};

// The HTTP client's own failure: the exchange did not complete.
class HttpClientError : public std::runtime_error {
public:
    HttpClientError(NetworkFailureKind kind, bool staleConnection, const QString& message)
        : std::runtime_error(message.toStdString()), _kind(kind), _stale(staleConnection) {}

    NetworkFailureKind kind() const { return _kind; }
    // The server dropped a connection before answering; for a pooled connection that is
    // usually one it had already closed while idle.
    bool isStaleConnection() const { return _stale; }
    QString message() const { return QString::fromStdString(what()); }

private:
    NetworkFailureKind _kind;
    bool _stale;
};

// The time given to send() ran out; the exchange was aborted.
class HttpTimeoutError : public std::runtime_error {
public:
    HttpTimeoutError() : std::runtime_error("timed out") {}
};

// The TLS handshake failed: tls when a certificate was refused, tlsHandshake otherwise.
class TlsError : public std::runtime_error {
public:
    TlsError(NetworkFailureKind kind, const QString& message)
        : std::runtime_error(message.toStdString()), _kind(kind) {}
    NetworkFailureKind kind() const { return _kind; }

private:
    NetworkFailureKind _kind;
};

// One connection pool (Qt keeps at most 6 connections per host; idle ones close after 5 s)
// with a connect time-out of 10 s and the certificate hook (certificate_pinning.h). Redirects
// are not followed: an API answer comes from the server asked, and a request's credentials
// never travel to another host. A body over kMaxResponseBytes aborts the exchange.
class HttpClient : public QObject {
    Q_OBJECT
public:
    explicit HttpClient(QObject* parent = nullptr);

    // Any status is a response (a 3xx included). Throws HttpTimeoutError when `timeoutMs` passes
    // on the app's clock, TlsError for a failed handshake and HttpClientError for every other
    // failure, including a send on a closed client and a body that is too large.
    QCoro::Task<HttpResponse> send(HttpRequest request, qint64 timeoutMs);

    // Final: ends the exchanges still out, as failures, and releases the pooled connections;
    // later sends fail.
    void close();
    bool isClosed() const { return _closed; }

signals:
    void closing();

private:
    QNetworkReply* start(const HttpRequest& request);

    QNetworkAccessManager _manager;
    bool _closed = false;
};

std::unique_ptr<HttpClient> createHttpClient();

} // namespace belmiq
