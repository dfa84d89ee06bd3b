#include "runner/single_instance.h"

#include <QDataStream>
#include <QLocalSocket>

#include <unistd.h>

namespace belmiq::runner {

SingleInstance::SingleInstance(QString name, QObject* parent)
    : QObject(parent)
    , _name(std::move(name)) {
    // Only this user may hand over arguments.
    _server.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = _server.nextPendingConnection())
            readConnection(socket);
    });
}

QString SingleInstance::defaultName() {
    return QStringLiteral("belmiq-%1").arg(getuid());
}

bool SingleInstance::handOver(const QStringList& arguments, int timeoutMs) {
    QLocalSocket socket;
    socket.connectToServer(_name);
    if (!socket.waitForConnected(timeoutMs))
        return false;
    QByteArray payload;
    QDataStream stream(&payload, QIODevice::WriteOnly);
    stream << arguments;
    socket.write(payload);
    if (!socket.waitForBytesWritten(timeoutMs))
        return false;
    socket.disconnectFromServer();
    return true;
}

bool SingleInstance::listen() {
    if (_server.listen(_name))
        return true;
    // A server left behind by a crashed instance: nobody answered handOver, so remove it.
    QLocalServer::removeServer(_name);
    return _server.listen(_name);
}

void SingleInstance::readConnection(QLocalSocket* socket) {
    auto* buffer = new QByteArray;
    connect(socket, &QLocalSocket::readyRead, socket, [socket, buffer] { buffer->append(socket->readAll()); });
    connect(socket, &QLocalSocket::disconnected, this, [this, socket, buffer] {
        buffer->append(socket->readAll());
        QStringList arguments;
        QDataStream stream(*buffer);
        stream >> arguments;
        delete buffer;
        socket->deleteLater();
        if (stream.status() == QDataStream::Ok)
            emit argumentsReceived(arguments);
    });
}

} // namespace belmiq::runner
