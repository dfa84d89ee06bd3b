/*
 * Catches the browser's redirect with a small one-shot HTTP server. The caller runs listen()
 * first, puts redirectUri() into its authorization address and then awaits waitForRedirect(),
 * which starts the timer and opens the browser. The first request is stored in _received, and
 * finish() completes _ended to wake the waiter; a timeout takes the same way with _received still
 * empty.
 */
#include "features/auth/services/loopback_redirect.h"

#include "core/utils/clock.h"
#include "core/utils/platform/open_link.h"

#include <QHostAddress>
#include <QPointer>
#include <QTcpSocket>

namespace belmiq {

namespace {

constexpr qsizetype kMaxRedirectRequestBytes = 16 * 1024;

const QByteArray& accessGrantedPage() {
    static const QByteArray page =
        "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Access Granted</title></head>"
        "<body onload=\"window.close()\"><p>This page should automatically close.</p>"
        "<p>You may also close this page manually now.</p></body></html>";
    return page;
}

} // namespace

LoopbackRedirect::LoopbackRedirect(QObject* parent) : QObject(parent) {
    connect(&_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* socket = _server.nextPendingConnection()) {
            socket->setParent(this);
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readRequest(socket); });
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
}

bool LoopbackRedirect::listen() {
    return _server.listen(QHostAddress::LocalHost, 0);
}

QString LoopbackRedirect::redirectUri() const {
    return QStringLiteral("http://127.0.0.1:") + QString::number(_server.serverPort());
}

void LoopbackRedirect::readRequest(QTcpSocket* socket) {
    if (_ended.isComplete() || _received)
        return;
    const QByteArray head = socket->peek(kMaxRedirectRequestBytes);
    // peek() leaves the bytes in the socket, so a request that arrives in pieces is looked at from
    // its start again on the next readyRead. Reaching the size limit ends the wait for the blank
    // line.
    if (!head.contains("\r\n\r\n") && head.size() < kMaxRedirectRequestBytes)
        return;
    const QList<QByteArray> requestLine = head.left(head.indexOf("\r\n")).split(' ');
    const QByteArray target = requestLine.size() >= 2 ? requestLine[1] : QByteArray("/");
    QByteArray response = "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nConnection: close\r\nContent-Length: " +
                          QByteArray::number(accessGrantedPage().size()) + "\r\n\r\n" + accessGrantedPage();
    socket->write(response);
    socket->disconnectFromHost();
    _received = QUrl::fromEncoded(redirectUri().toLatin1() + (target.startsWith('/') ? target : "/" + target));
    _server.close();
    // The waiter resumes at once and may destroy this listener with its sockets: not from
    // inside the socket's own signal.
    QMetaObject::invokeMethod(this, &LoopbackRedirect::finish, Qt::QueuedConnection);
}

void LoopbackRedirect::finish() {
    if (_timer)
        Clock::instance().cancel(_timer);
    _timer = 0;
    _server.close();
    _ended.complete();
}

QCoro::Task<QUrl> LoopbackRedirect::waitForRedirect(QUrl authorizationUrl) {
    // This object may be destroyed during either await below. The guarded pointer and the local
    // copy of _ended let the coroutine resume without touching members that are gone.
    QPointer<LoopbackRedirect> self(this);
    const Completion ended = _ended;
    _timer = Clock::instance().singleShot(kWaitMs, this, [this] { finish(); });
    const bool opened = co_await openExternalLink(nullptr, authorizationUrl.toString(QUrl::FullyEncoded));
    if (!self)
        throw BrowserHandOffError(QStringLiteral("CANCELED"));
    if (!opened) {
        finish();
        throw BrowserHandOffError(QStringLiteral("BROWSER"));
    }
    co_await ended.wait();
    if (!self || !_received)
        throw BrowserHandOffError(QStringLiteral("CANCELED"));
    co_return *_received;
}

} // namespace belmiq
