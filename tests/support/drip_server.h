#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QPointer>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

namespace belmiq::testing {

// A hostile HTTP server on loopback: it answers every request with the headers of a large
// body and then sends one byte of it at each drip(), so a transfer always seems to progress
// and never ends.
class DripServer {
public:
    DripServer() {
        _tcp.listen(QHostAddress::LocalHost);
        QObject::connect(&_tcp, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* socket = _tcp.nextPendingConnection())
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { answer(socket); });
        });
    }

    QString url(const QString& path = QStringLiteral("/file")) const {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(_tcp.serverPort()).arg(path);
    }
    int answered() const { return int(_answered.size()); }

    // One more byte to every client, given time to arrive and count as progress: Qt reports a
    // download's progress at most every 150 ms of real time.
    void drip() {
        for (QTcpSocket* socket : std::as_const(_answered))
            if (socket)
                socket->write("x");
        QTest::qWait(200);
    }

private:
    void answer(QTcpSocket* socket) {
        if (_answered.contains(socket) || !socket->readAll().contains("\r\n\r\n"))
            return;
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nContent-Length: 100000\r\n\r\nx");
        _answered.append(socket);
    }

    QTcpServer _tcp;
    QList<QPointer<QTcpSocket>> _answered;
};

} // namespace belmiq::testing
